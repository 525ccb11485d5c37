#pragma once

#include <memory>
#include <string_view>

#include "platform/Volumes.h"

namespace quarrow {

/** The mount table of this Linux system ("/proc/self/mounts") and what sysfs and "/dev/disk/by-label" tell about
    its disks. Linux has no local flag: network and remote file-system types count as not local. Disks are never
    described as internal or not, except that a disk on a USB bus is external. */
std::unique_ptr<Volumes> makeRealVolumes();

/** The mounts of a text in the format of "/proc/self/mounts", in order: octal escapes such as "\040" in names are
    decoded; lines with fewer than three fields are skipped. */
std::vector<Mount> parseMountTable(std::string_view text);

} // namespace quarrow
