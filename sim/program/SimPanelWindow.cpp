#include "sim/program/SimPanelWindow.h"

#include <string>

#include "panel/HeadlessPanel.h"
#include "platform/Runtime.h"
#include "sim/ElementNode.h"
#include "sim/World.h"

namespace quarrow::sim {

SimPanelWindow::SimPanelWindow(World& world, HeadlessPanel& panel)
    : world(world)
    , panel(panel)
{
    panel.onChange = lifetime.guard([this] { sync(); });
    sync();
}

SimPanelWindow::~SimPanelWindow()
{
    lifetime.end();
    panel.onChange = nullptr;
    for (auto id : {rootId, submenuId})
        if (world.windows().windowSetup(id))
            world.windows().closeWindow(id);
}

void SimPanelWindow::sync()
{
    const HeadlessPanel::View* views[] = {&panel.rootView(), &panel.submenuView()};
    const std::string_view ids[] = {rootId, submenuId};
    for (int i = 0; i < 2; ++i) {
        const auto& view = *views[i];
        const auto id = ids[i];
        const bool exists = world.windows().windowSetup(id).has_value();
        if (!view.isVisible) {
            if (exists)
                world.windows().closeWindow(id);
            continue;
        }
        if (exists) {
            world.windows().setWindowFrame(id, view.frame);
            continue;
        }
        auto& window = world.windows().addProgramWindow(std::string(id), view.frame, "AXWindow", "AXFloatingWindow");
        // Hooks run under the world's lock: the panel acts in a task of its own.
        auto& queue = world.runtime().mainQueue();
        window.onMouse = [this, &queue](ElementNode&, const InputEvent& event) {
            if (event.type != EventType::leftMouseUp && event.type != EventType::rightMouseDown)
                return true;
            queue.async(lifetime.guard([this, event] {
                if (event.type == EventType::leftMouseUp)
                    panel.clickAt(event.location);
                else
                    panel.rightClickAt(event);
            }));
            return true;
        };
    }
}

} // namespace quarrow::sim
