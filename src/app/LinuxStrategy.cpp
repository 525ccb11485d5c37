/*
 * Turns the platform's ports into the two services a Linux desktop offers: the ports click
 * detection reads through, and a navigator built from those same ports.
 */
#include "app/LinuxStrategy.h"

#include "context/LinuxDetector.h"
#include "navigation/LinuxNavigator.h"
#include "platform/Platform.h"
#include "platform/Runtime.h"

namespace quarrow {

// Members initialise in declaration order: ports takes folderInfo and systemWide, and mover takes
// ports.
LinuxStrategy::LinuxStrategy(const Platform& platform)
    : folderInfo(platform.system, platform.volumes, platform.localizer, platform.runtime.makeLock())
    , systemWide(platform.accessibility, platform.runtime)
    , ports{platform.accessibility, platform.workspace, nullptr, folderInfo, platform.logs, systemWide, &reader}
    , mover(std::make_unique<LinuxNavigator>(ports, platform.eventTaps, platform.runtime.clock()))
{
}

LinuxStrategy::~LinuxStrategy() = default;

Navigator& LinuxStrategy::navigator()
{
    return *mover;
}

} // namespace quarrow
