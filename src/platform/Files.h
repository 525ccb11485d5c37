#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Duration.h"
#include "platform/Result.h"

namespace quarrow {

/// The outcome of a file operation: success, or the error's description.
using FileResult = Result<void, std::string>;

/// The bytes of a file, or the error's description.
using FileRead = Result<std::vector<std::uint8_t>, std::string>;

/** The file system, addressed by absolute POSIX paths. */
class Files {
public:
    virtual ~Files() = default;
    virtual bool exists(const std::string& path) const = 0;
    virtual bool isDirectory(const std::string& path) const = 0;
    /// The content-modification date at full precision; absent when the file is missing or unreadable.
    virtual std::optional<WallTime> modificationDate(const std::string& path) const = 0;
    /// The size in bytes; absent when the file is missing or unreadable.
    virtual std::optional<std::uint64_t> fileSize(const std::string& path) const = 0;
    virtual FileRead read(const std::string& path) const = 0;
    /** Replaces the file whole: writes a temporary file in the same folder, flushes it to disk, then renames it over
        the old one. The new file gets the permissions of the file it replaces, or read and write for its owner and
        read for others when there was none. A symbolic link at `path` is replaced by the file, as the system's
        rename does: to write where a link leads, resolve it first (`destinationOfSymbolicLink`). On failure the old
        file is untouched and no temporary file is left behind. */
    virtual FileResult writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) = 0;
    /// The destination a symbolic link at `path` holds, as written in it (relative to the link's folder, or
    /// absolute); absent when there is no link at `path`. Follows nothing.
    virtual std::optional<std::string> destinationOfSymbolicLink(const std::string& path) const = 0;
    /// Creates the folder and any missing parents; success when it already exists.
    virtual FileResult createDirectories(const std::string& path) = 0;
    /// Moves a file or folder; fails when the destination exists.
    virtual FileResult move(const std::string& from, const std::string& to) = 0;
    /// The names of the entries of a folder, hidden ones included, in no particular order; absent when it cannot be
    /// read.
    virtual std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) const = 0;
    /// Deletes a file (not a folder); fails when it is missing.
    virtual FileResult remove(const std::string& path) = 0;
};

} // namespace quarrow
