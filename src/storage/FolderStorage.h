#pragma once

#include <filesystem>
#include <functional>
#include <system_error>

#include "storage/DomainStorage.h"

namespace quarrow {

/** Keeps each domain as `<folder>/<domain>.plist`, the way a Mac keeps `~/Library/Preferences`.

    A save writes a temporary file in the same folder, flushes it to disk and renames it over the old file, so a
    reader sees the old bytes or the new ones, never a mix; when any step fails the old file stays as it was and no
    temporary file is left behind. The folder is created on the first save. */
class FolderStorage final : public DomainStorage {
public:
    /// Moves a finished temporary file over a domain's file; returns the error, if any.
    using RenameStep
        = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;

    /** `renameStep` replaces the final rename, for tests of a disk that fails at that moment. Without `flushes` the
        bytes are not forced to the disk before the rename (for a folder that does not outlive the process, where a
        flush buys nothing); the rename still makes each save whole. */
    explicit FolderStorage(std::filesystem::path folder, RenameStep renameStep = {}, bool flushes = true);

    /// The largest domain file `load` takes; a larger one is refused as unreadable, without being read.
    static constexpr std::uint64_t maxDomainSize = std::uint64_t(64) << 20;

    /// The preferences folder of a home folder: `<home>/Library/Preferences`.
    static std::filesystem::path preferencesFolder(const std::filesystem::path& home);

    const std::filesystem::path& folder() const { return root; }
    std::filesystem::path fileOf(const std::string& domain) const;

    StoredDomain load(const std::string& domain) const override;
    std::optional<std::string> save(const std::string& domain, std::span<const std::uint8_t> bytes) override;
    std::optional<std::string> erase(const std::string& domain) override;

private:
    std::filesystem::path root;
    RenameStep renameStep;
    bool flushes;
};

} // namespace quarrow
