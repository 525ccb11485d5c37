/*
 * Turns the window server's stack into the platform's window list, keeping its order and adding
 * names from the application registry, all under the shared lock so that the list is one
 * consistent moment.
 */
#include "sim/SimDisplays.h"

#include "sim/AppRegistry.h"
#include "sim/WindowServer.h"

namespace quarrow::sim {

SimDisplays::SimDisplays(std::recursive_mutex& mutex, const WindowServer& windows, const AppRegistry& apps)
    : mutex(mutex)
    , windows(windows)
    , apps(apps)
{
}

std::vector<Screen> SimDisplays::screens() const
{
    return windows.screens();
}

std::optional<std::vector<WindowInfo>> SimDisplays::onScreenWindows() const
{
    std::lock_guard guard(mutex);
    // A failed list is absent, which callers can tell from a list without windows.
    if (windows.windowListFails())
        return std::nullopt;
    std::vector<WindowInfo> out;
    for (const auto& window : windows.stack()) {
        if (!window->isOnScreen)
            continue;
        WindowInfo info;
        info.number = window->number;
        info.ownerPid = window->pid;
        info.layer = window->layer;
        info.alpha = window->alpha;
        // The menu bar gets fixed names and its own frame instead of reading its root element.
        if (window->kind == WindowServer::WindowKind::menuBar) {
            info.ownerName = "Window Server";
            info.name = "Menubar";
            info.bounds = windows.menuBarFrame();
        } else {
            if (auto app = apps.app(window->pid))
                info.ownerName = app->name;
            // Windows of other kinds, such as the desktop, keep an empty title.
            if (window->kind == WindowServer::WindowKind::window)
                info.name = window->root->text("AXTitle");
            info.bounds = window->root->frame();
        }
        out.push_back(std::move(info));
    }
    return out;
}

} // namespace quarrow::sim
