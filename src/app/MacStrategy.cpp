/*
 * Builds the macOS detection ports and, from them, the navigator, so clicks are read and windows
 * moved through the same set of ports.
 */
#include "app/MacStrategy.h"

#include "navigation/MacNavigator.h"
#include "platform/Platform.h"
#include "platform/Runtime.h"

namespace quarrow {

MacStrategy::MacStrategy(const Platform& platform)
    : folderInfo(platform.system, platform.volumes, platform.localizer, platform.runtime.makeLock())
    , systemWide(platform.accessibility, platform.runtime)
    , ports{platform.accessibility, platform.workspace, platform.scripting, folderInfo, platform.logs, systemWide,
          nullptr}
    , mover(std::make_unique<MacNavigator>(ports, platform.eventTaps, platform.runtime.clock()))
{
}

// Defined here because destroying the `unique_ptr` needs the complete `MacNavigator`, which the
// header only forward-declares.
MacStrategy::~MacStrategy() = default;

Navigator& MacStrategy::navigator()
{
    return *mover;
}

} // namespace quarrow
