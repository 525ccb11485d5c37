/*
 * Builds a browser window as a tree of accessibility elements: a toolbar with the address field
 * above a web area holding the title as text.
 */
#include "sim/Browser.h"

#include <algorithm>

#include "sim/ElementNode.h"
#include "sim/World.h"

namespace quarrow::sim {

Browser::Browser(World& world)
    : world(world)
{
}

ElementNode& Browser::openWindow(BrowserWindowSetup setup)
{
    auto guard = world.lock();
    // A running browser answers its existing pid, so further windows join the same process.
    auto pid = world.apps().launchApp({std::string(bundleId), std::string(appName), std::nullopt});
    auto frame = setup.frame;
    double x = frame.minX(), y = frame.minY(), w = frame.size.width, h = frame.size.height;
    auto& window = world.windows().addWindow({.id = setup.id, .pid = pid, .frame = frame, .title = setup.title});
    auto& toolbar = window.addChild("AXToolbar", {x, y + 28, w, 38});
    auto& address = toolbar.addChild("AXTextField", {x + w / 4, y + 34, w / 2, 26});
    address.setDescription("smart search field");
    address.setValue(setup.address);
    // The content starts below 28 points of title bar and 38 of toolbar: a window 600 high leaves
    // 534, and one under 66 leaves zero.
    Rect content{x, y + 66, w, std::max(0.0, h - 66)};
    auto& area = window.addChild("AXGroup", content).addChild("AXScrollArea", content);
    auto& web = area.addChild("AXWebArea", content);
    web.setDescription(setup.title);
    web.addChild("AXStaticText", {x + 20, y + 90, std::max(0.0, w - 40), 20}).setValue(setup.title);
    return window;
}

} // namespace quarrow::sim
