#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quarrow {

class Localizer;
class Lock;
class SystemInfo;
class Volumes;

namespace FolderInfo {
enum class DriveKind;
}

/** What folder names and icons are read from: the ports, and the caches that keep their answers for the run.

    The owner creates one per run and hands it to the `FolderInfo` functions. The special-folder table is built at
    construction; the startup disk's name is computed on first use and kept; drive kinds are kept per device. Both
    caches sit behind one lock, so any queue may use the same object. The ports must outlive it. */
class FolderInfoContext final {
public:
    /// `unnamedRoot`: what the startup disk is called while the volume at "/" has no name of its own.
    FolderInfoContext(const SystemInfo& system, const Volumes& volumes, const Localizer& localizer,
        std::unique_ptr<Lock> lock, std::string unnamedRoot = "Macintosh HD");
    ~FolderInfoContext();
    FolderInfoContext(const FolderInfoContext&) = delete;
    FolderInfoContext& operator=(const FolderInfoContext&) = delete;

    const SystemInfo& system() const { return systemInfo; }
    const Volumes& volumes() const { return volumeTable; }
    const Localizer& localizer() const { return texts; }
    /// The user's home directory, without a trailing "/" (except for "/" itself).
    const std::string& home() const { return homePath; }
    /// `FolderInfo::specialFolderSymbols` of the home directory.
    const std::map<std::string, std::string, std::less<>>& specialFolderSymbols() const { return specialSymbols; }

    /** The kind kept for `device`; otherwise `compute()`'s answer, kept for the rest of the run. `compute` runs
        under the lock, so it runs at most once per device. */
    FolderInfo::DriveKind driveKind(const std::string& device, const std::function<FolderInfo::DriveKind()>& compute);
    /// The startup disk's name: `compute()` runs on the first call only, under the lock.
    std::string startupDiskName(const std::function<std::string()>& compute);
    /// What the startup disk is called while its volume has no name.
    const std::string& unnamedRootName() const { return unnamedRoot; }

private:
    const SystemInfo& systemInfo;
    const Volumes& volumeTable;
    const Localizer& texts;
    std::string homePath;
    std::map<std::string, std::string, std::less<>> specialSymbols;
    std::unique_ptr<Lock> lock;
    std::string unnamedRoot;
    std::map<std::string, FolderInfo::DriveKind> driveKinds;
    std::optional<std::string> startupName;
};

} // namespace quarrow
