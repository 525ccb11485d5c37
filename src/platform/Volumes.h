#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarrow {

/// One mounted file system, as the mount table lists it.
struct Mount {
    /// The path the file system is mounted on.
    std::string mountPoint;
    /// The mounted-from name: a "/dev/" device for disks, a source such as "//server/share" for network shares.
    std::string device;
    /// The file system's local flag.
    bool isLocal = true;
    /// The file-system type name, such as "apfs" or "smbfs".
    std::string type;

    friend bool operator==(const Mount&, const Mount&) = default;
};

/// What the disk arbitration service knows about a disk; each fact may be missing.
struct DiskDescription {
    std::optional<bool> isInternal;
    std::optional<bool> isRemovable;
    std::optional<std::string> volumeName;

    friend bool operator==(const DiskDescription&, const DiskDescription&) = default;
};

/** The mount table and the descriptions of disks. Safe to use from any queue. */
class Volumes {
public:
    virtual ~Volumes() = default;
    /** Every mounted file system, in the system's order, read without waiting for remote file systems to answer.
        A failed read gives an empty list. */
    virtual std::vector<Mount> mountTable() const = 0;
    /** The description of the disk with a BSD name such as "disk3s1" (the device path without "/dev/"); absent
        when there is no such disk or it cannot be described. */
    virtual std::optional<DiskDescription> diskDescription(const std::string& bsdName) const = 0;
};

} // namespace quarrow
