#pragma once

#include "platform/Screens.h"

namespace quarrow::sim {

class World;

/** The screens and the on-screen window list of a simulated world. The list holds every window on screen, front to
    back, transparent ones included as on the platform, with the menu bar and Finder's desktop. */
class SimDisplays final : public Screens, public WindowList {
public:
    explicit SimDisplays(World& world);

    std::vector<Screen> screens() const override;
    std::optional<std::vector<WindowInfo>> onScreenWindows() const override;

private:
    World& world;
};

} // namespace quarrow::sim
