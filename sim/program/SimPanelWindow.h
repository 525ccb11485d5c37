#pragma once

#include <string_view>

#include "platform/Lifetime.h"

namespace quarrow {
class HeadlessPanel;
}

namespace quarrow::sim {

class World;

/** Shows a headless favorites panel on the simulated Mac: the root panel and its open sub-panel become windows of
    the program's own process at the pop-up-menu level (ids `rootId` and `submenuId`), non-activating, following
    the panel's frames and visibility. A left click in one (at its release) clicks the row under it; a right press
    asks for its menu. Main queue only; build it after the world and the panel and drop it before them. */
class SimPanelWindow final {
public:
    static constexpr std::string_view rootId = "panel";
    static constexpr std::string_view submenuId = "panel-submenu";

    SimPanelWindow(World& world, HeadlessPanel& panel);
    ~SimPanelWindow();
    SimPanelWindow(const SimPanelWindow&) = delete;
    SimPanelWindow& operator=(const SimPanelWindow&) = delete;

private:
    void sync();

    World& world;
    HeadlessPanel& panel;
    Lifetime lifetime;
};

} // namespace quarrow::sim
