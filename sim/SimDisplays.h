#pragma once

#include <mutex>

#include "platform/Screens.h"

namespace quarrow::sim {

class AppRegistry;
class WindowServer;

/** The screens and the on-screen window list of the simulated Mac's window server. The list holds every window on
    screen, front to back, transparent ones included as on the platform, with the menu bar and Finder's desktop. */
class SimDisplays final : public Screens, public WindowList {
public:
    SimDisplays(std::recursive_mutex& mutex, const WindowServer& windows, const AppRegistry& apps);

    std::vector<Screen> screens() const override;
    std::optional<std::vector<WindowInfo>> onScreenWindows() const override;

private:
    std::recursive_mutex& mutex;
    const WindowServer& windows;
    const AppRegistry& apps;
};

} // namespace quarrow::sim
