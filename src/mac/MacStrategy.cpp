/*
 * Builds the macOS detector and navigator over one shared set of detection ports. Members
 * initialize in the order the header declares them, which matters: `ports` refers to `folderInfo`
 * and `systemWide`, and `reader` and `mover` are made from `ports`.
 */
#include "mac/MacStrategy.h"

#include "mac/MacNavigator.h"
#include "platform/Localization.h"
#include "platform/Platform.h"
#include "platform/Runtime.h"

namespace quarrow {

MacStrategy::Ports MacStrategy::portsOf(const Platform& platform)
{
    return {platform.runtime, platform.localizer, platform.logs, platform.system, platform.volumes,
        platform.accessibility, platform.workspace, platform.eventTaps, platform.scripting};
}

MacStrategy::MacStrategy(Ports platform)
    : localizer(platform.localizer)
    , folderInfo(platform.system, platform.volumes, platform.localizer, platform.runtime.makeLock())
    , systemWide(platform.accessibility, platform.runtime)
    , ports{platform.accessibility, platform.workspace, platform.scripting, folderInfo, platform.logs, systemWide}
    , reader(ports)
    , mover(std::make_unique<MacNavigator>(ports, platform.eventTaps, platform.runtime.clock()))
{
}

// Defined here because the header only forward-declares `MacNavigator`, and deleting it through
// the `unique_ptr` needs the complete type.
MacStrategy::~MacStrategy() = default;

Navigator& MacStrategy::navigator()
{
    return *mover;
}

std::string MacStrategy::unsavedFavoritesText(const std::string& fileName) const
{
    // Looked up with `%s` still in it, so one translation serves every file name.
    return withText(
        localizer.text(
            "They\u2019re kept on this Mac and will be written to \u201c%s\u201d as soon as it can be saved."),
        fileName);
}

} // namespace quarrow
