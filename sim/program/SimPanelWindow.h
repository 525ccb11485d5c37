#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Lifetime.h"

namespace quarrow {
class HeadlessPanel;
struct InputEvent;
} // namespace quarrow

namespace quarrow::sim {

class World;

/** Shows a headless favorites panel on the simulated Mac: the root panel and each open sub-panel become windows of
    the program's own process at the pop-up-menu level (ids `rootId`, `submenuId` for the first sub-panel and
    `submenuId` followed by "-2", "-3"... for deeper ones), non-activating, following the panel's frames and
    visibility. Left presses, drags and releases and right presses in them go to the panel as its input. Main queue
    only; build it after the world and the panel and drop it before them. */
class SimPanelWindow final {
public:
    static constexpr std::string_view rootId = "panel";
    static constexpr std::string_view submenuId = "panel-submenu";

    SimPanelWindow(World& world, HeadlessPanel& panel);
    ~SimPanelWindow();
    SimPanelWindow(const SimPanelWindow&) = delete;
    SimPanelWindow& operator=(const SimPanelWindow&) = delete;

    /// The window id of the panel at `depth` of the chain (0: the root panel).
    static std::string windowId(std::size_t depth);

private:
    void sync();
    void input(const InputEvent& event);

    World& world;
    HeadlessPanel& panel;
    /// How many windows of the chain exist.
    std::size_t shown = 0;
    Lifetime lifetime;
};

} // namespace quarrow::sim
