#include "sim/SimDisplays.h"

#include "sim/World.h"

#include <mutex>

namespace quarrow::sim {

SimDisplays::SimDisplays(World& world)
    : world(world)
{
}

std::vector<Screen> SimDisplays::screens() const
{
    return world.screens();
}

std::optional<std::vector<WindowInfo>> SimDisplays::onScreenWindows() const
{
    std::lock_guard guard(world.mutex);
    if (world.windowListFails)
        return std::nullopt;
    std::vector<WindowInfo> out;
    for (const auto& window : world.zOrder) {
        if (!window->isOnScreen)
            continue;
        WindowInfo info;
        info.number = window->number;
        info.ownerPid = window->pid;
        info.layer = window->layer;
        info.alpha = window->alpha;
        if (window->kind == World::WindowKind::menuBar) {
            info.ownerName = "Window Server";
            info.name = "Menubar";
            info.bounds = world.menuBarFrame();
        } else {
            if (auto app = world.appWithPid(window->pid))
                info.ownerName = app->name;
            if (window->kind == World::WindowKind::window)
                info.name = window->root->text("AXTitle");
            info.bounds = window->root->frame();
        }
        out.push_back(std::move(info));
    }
    return out;
}

} // namespace quarrow::sim
