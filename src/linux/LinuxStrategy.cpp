/*
 * Assembles the Linux desktop's detector, navigator, places and wording from one set of ports. The
 * detector and the navigator read windows through the same `Detection::Ports`, and the navigator
 * gets its own copy of the places.
 */
#include "linux/LinuxStrategy.h"

#include "linux/LinuxDetector.h"
#include "linux/LinuxNavigator.h"
#include "platform/Localization.h"
#include "platform/Platform.h"
#include "platform/Runtime.h"

namespace quarrow {

namespace {

LinuxPlaces placesOf(const LinuxStrategy::Ports& platform)
{
    // Default places have no mounts, which makes `unavailableReason` give a reason for servers.
    if (!platform.networkMounts)
        return {};
    return LinuxPlaces(*platform.networkMounts, platform.runtime.globalQueue(QueuePriority::utility));
}

} // namespace

// The fields are filled by position, so this list must keep the order in which `Ports` declares
// them.
LinuxStrategy::Ports LinuxStrategy::portsOf(const Platform& platform)
{
    return {platform.runtime, platform.localizer, platform.logs, platform.system, platform.volumes,
        platform.accessibility, platform.workspace, platform.eventTaps, platform.windowList, platform.networkMounts,
        platform.fileManager, platform.windowActions};
}

// Members are initialised in the order the class declares them, and that order matters:
// `folderInfo` reads `linuxWords`, `ports` refers to `folderInfo` and `systemWide`, and `reader`
// and `mover` take `ports`.
LinuxStrategy::LinuxStrategy(Ports platform, std::string fileManagerName)
    : localizer(platform.localizer)
    , linuxWords(DesktopWords::linuxDesktop(std::move(fileManagerName)))
    , places(placesOf(platform))
    , folderInfo(
          platform.system, platform.volumes, platform.localizer, platform.runtime.makeLock(), linuxWords.rootFolder)
    , systemWide(platform.accessibility, platform.runtime)
    , ports{platform.accessibility, platform.workspace, nullptr, folderInfo, platform.logs, systemWide}
    , reader(ports, &platform.windowList)
    , mover(std::make_unique<LinuxNavigator>(
          ports, platform.eventTaps, platform.runtime.clock(), places, platform.fileManager, platform.windowActions))
{
}

// Defined here because the header only declares `LinuxNavigator`, and destroying the `unique_ptr`
// needs the complete type.
LinuxStrategy::~LinuxStrategy() = default;

Navigator& LinuxStrategy::navigator()
{
    return *mover;
}

std::optional<std::string> LinuxStrategy::placeUnavailableReason(const Place& place) const
{
    return places.unavailableReason(place, localizer);
}

std::string LinuxStrategy::unsavedFavoritesText(const std::string& fileName) const
{
    return withText(
        localizer.text(
            "They\u2019re kept on this computer and will be written to \u201c%s\u201d as soon as it can be saved."),
        fileName);
}

} // namespace quarrow
