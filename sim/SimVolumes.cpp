/*
 * Keeps mounts in a list and disk descriptions in a map by BSD name, two tables that are changed
 * separately. `volumeName` joins them through the mount's device, so it needs an entry in both.
 */
#include "sim/SimVolumes.h"

#include <algorithm>

#include "platform/Runtime.h"

namespace quarrow::sim {

std::vector<Mount> SimVolumes::mountTable() const
{
    // The stored mounts are kept while failing and reappear once the flag is cleared.
    return tableFails ? std::vector<Mount>{} : mounts;
}

std::optional<DiskDescription> SimVolumes::diskDescription(const std::string& bsdName) const
{
    // Counted before the wait and for unknown disks too.
    ++lookups;
    if (latencyClock)
        latencyClock->sleepFor(latency);
    auto it = disks.find(bsdName);
    return it == disks.end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::string> SimVolumes::volumeName(std::string_view mountPoint) const
{
    constexpr std::string_view devices = "/dev/";
    // The first mount on the path decides, even when a later one there has a name.
    for (const auto& mount : mounts) {
        if (mount.mountPoint != mountPoint)
            continue;
        if (!mount.device.starts_with(devices))
            return std::nullopt;
        // "/dev/disk3s1" is looked up as "disk3s1", the form `addDisk` takes.
        auto disk = disks.find(mount.device.substr(devices.size()));
        if (disk == disks.end() || !disk->second.volumeName || disk->second.volumeName->empty())
            return std::nullopt;
        return disk->second.volumeName;
    }
    return std::nullopt;
}

void SimVolumes::addMount(Mount mount)
{
    mounts.push_back(std::move(mount));
}

bool SimVolumes::removeMount(const std::string& mountPoint)
{
    return std::erase_if(mounts, [&](const Mount& m) { return m.mountPoint == mountPoint; }) > 0;
}

void SimVolumes::addDisk(const std::string& bsdName, DiskDescription description)
{
    disks[bsdName] = std::move(description);
}

bool SimVolumes::removeDisk(const std::string& bsdName)
{
    return disks.erase(bsdName) > 0;
}

void SimVolumes::setDescriptionLatency(Clock& clock, Duration d)
{
    // Only the address is kept, so the clock must outlive its use in `diskDescription`.
    latencyClock = &clock;
    latency = d;
}

void SimVolumes::setMountTableFails(bool fails)
{
    tableFails = fails;
}

} // namespace quarrow::sim
