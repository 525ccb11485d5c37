#pragma once

#include <string_view>

#include "platform/Lifetime.h"

namespace quarrow {
class IconPickerPanel;
struct InputEvent;
} // namespace quarrow

namespace quarrow::sim {

class World;

/** Shows the icon picker on the simulated Mac: while it is visible, a window of the program's own process at the
    pop-up-menu level (id `windowId`) at the picker's frame, the key panel (its search field takes typing). Pointer
    moves, presses and releases in it go to the picker. Main queue only; build it after the world and the picker and
    drop it before them. */
class SimPickerWindow final {
public:
    static constexpr std::string_view windowId = "icon-picker";

    SimPickerWindow(World& world, IconPickerPanel& picker);
    ~SimPickerWindow();
    SimPickerWindow(const SimPickerWindow&) = delete;
    SimPickerWindow& operator=(const SimPickerWindow&) = delete;

private:
    void sync();
    void input(const InputEvent& event);

    World& world;
    IconPickerPanel& picker;
    Lifetime lifetime;
};

} // namespace quarrow::sim
