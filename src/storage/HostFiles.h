#pragma once

#include <functional>
#include <mutex>

#include "platform/Files.h"

namespace quarrow {

/// The steps of a file operation where a failure can be injected.
enum class FileStep { createDirectory, open, write, flush, rename, move, list, remove };

/** The file system of the host. With a root folder, every absolute path is taken inside that folder (the simulated
    Mac keeps its "/" there); ".." never climbs above the root.

    A fault hook lets tests fail any step of an operation: it is asked before each step and answers an error text
    to fail it. `FileFault::crash` makes a write stop dead at that step as if the process had died, leaving its
    temporary file behind. */
class HostFiles final : public Files {
public:
    struct Fault {
        std::string message;
        bool isCrash = false;
    };
    using FaultHook = std::function<std::optional<Fault>(FileStep step, const std::string& path)>;

    /// The largest file `read` takes: far beyond any file the program keeps, small enough to hold in memory.
    static constexpr std::uint64_t maxReadSize = std::uint64_t(64) << 20;

    explicit HostFiles(std::string root = {});

    bool exists(const std::string& path) const override;
    bool isDirectory(const std::string& path) const override;
    std::optional<WallTime> modificationDate(const std::string& path) const override;
    std::optional<std::uint64_t> fileSize(const std::string& path) const override;
    /// Refuses a file larger than `maxReadSize` without reading it.
    FileRead read(const std::string& path) const override;
    FileResult writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    /// With a root folder, a destination inside the root reads as the path inside it; one outside reads as written.
    std::optional<std::string> destinationOfSymbolicLink(const std::string& path) const override;
    FileResult createDirectories(const std::string& path) override;
    FileResult move(const std::string& from, const std::string& to) override;
    std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) const override;
    FileResult remove(const std::string& path) override;

    /** Makes a symbolic link at `path` to `destination` (relative to the link's folder, or absolute). With a root
        folder an absolute destination is taken inside the root, as every other path. */
    FileResult createSymbolicLink(const std::string& path, const std::string& destination);

    void setFaultHook(FaultHook hook);
    /// Where `path` lies on the host.
    std::string hostPath(const std::string& path) const;
    const std::string& root() const { return rootFolder; }

private:
    std::optional<Fault> fault(FileStep step, const std::string& path) const;

    std::string rootFolder;
    mutable std::mutex hookMutex;
    FaultHook faultHook;
};

} // namespace quarrow
