/*
 * Shows and hides a simulated floating toolbar window; its entry in the world's window list is the
 * only on/off state, so there is no flag to keep in step.
 */
#include "sim/ScreenshotTool.h"

#include "sim/ElementNode.h"
#include "sim/World.h"

namespace quarrow::sim {

ScreenshotTool::ScreenshotTool(World& world)
    : world(world)
{
}

void ScreenshotTool::setOn(bool on)
{
    auto guard = world.lock();
    // `isOn` takes the world's lock again on this thread, so that lock must be re-entrant.
    if (on == isOn())
        return;
    if (!on) {
        world.windows().closeWindow(windowId);
        return;
    }
    auto pid = world.apps().launchApp({std::string(bundleId), std::string(appName), std::nullopt});
    auto screens = world.windows().screens();
    Rect screen = screens.empty() ? Rect{0, 0, 1440, 900} : screens.front().visibleFrame;
    // Centred, with its top 90 above the bottom edge: the 1440 by 900 fallback gives x 440 and y
    // 810.
    Rect frame{screen.minX() + (screen.size.width - 560) / 2, screen.maxY() - 90, 560, 56};
    auto& window = world.windows().addWindow({.id = std::string(windowId),
        .pid = pid,
        .frame = frame,
        .title = "Screenshot",
        .subrole = "AXSystemFloatingWindow",
        .layer = windowLevel::statusBar,
        .isNonActivating = true});
    window.addChild("AXToolbar", frame);
}

bool ScreenshotTool::isOn() const
{
    auto guard = world.lock();
    return world.windows().windowSetup(windowId).has_value();
}

} // namespace quarrow::sim
