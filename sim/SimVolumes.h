#pragma once

#include <atomic>
#include <map>
#include <string_view>

#include "platform/Duration.h"
#include "platform/Volumes.h"

namespace quarrow {
class Clock;
}

namespace quarrow::sim {

/** The simulated mount table and disk descriptions, with a control surface to mount, unmount and describe disks.
    Counts the disk-description look-ups, so tests can see what is cached. */
class SimVolumes final : public Volumes {
public:
    std::vector<Mount> mountTable() const override;
    std::optional<DiskDescription> diskDescription(const std::string& bsdName) const override;

    // Control surface.
    /// Appends a mount to the table, after the ones already there.
    void addMount(Mount mount);
    /// Removes every mount on `mountPoint`; false when there was none.
    bool removeMount(const std::string& mountPoint);
    /// Describes the disk with a BSD name such as "disk3s1"; replaces an earlier description.
    void addDisk(const std::string& bsdName, DiskDescription description);
    /// Forgets a disk's description; false when it had none.
    bool removeDisk(const std::string& bsdName);
    /// While set, the mount table reads as empty, as after a failed read.
    void setMountTableFails(bool fails);
    /// Makes every `diskDescription` sleep for `latency` on `clock` first, as a slow disk arbitration service does.
    void setDescriptionLatency(Clock& clock, Duration latency);
    /// How many times `diskDescription` was asked, over all disks.
    std::size_t diskDescriptionLookups() const { return lookups; }

    /** The name of the volume mounted on `mountPoint`, as Finder reads it for itself: its disk's described name,
        never counted as a look-up nor slowed down. Absent for a path nothing is mounted on, a mount that is no
        "/dev/" disk, or a disk described without a name. */
    std::optional<std::string> volumeName(std::string_view mountPoint) const;

private:
    std::vector<Mount> mounts;
    std::map<std::string, DiskDescription> disks;
    bool tableFails = false;
    Clock* latencyClock = nullptr;
    Duration latency{};
    mutable std::atomic<std::size_t> lookups{0};
};

} // namespace quarrow::sim
