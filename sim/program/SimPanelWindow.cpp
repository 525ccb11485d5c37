/*
 * Mirrors the panel's snapshot as simulated windows, one per depth of the chain, and carries their
 * mouse and key events back to the panel. A change in the panel runs `sync`, which closes, moves
 * or adds windows and then settles which of them is key. Input goes the other way: a window hook
 * queues a copy of the event, and `input` later turns it into a panel call. `shown` links one sync
 * to the next, telling it how many depths the previous one left.
 */
#include "sim/program/SimPanelWindow.h"

#include <string>

#include "panel/HeadlessPanel.h"
#include "platform/KeyCodes.h"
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
    // Input tasks still waiting in the queue hold a plain `this`, so their guard ends before the
    // teardown starts.
    lifetime.end();
    panel.onChange = nullptr;
    for (std::size_t depth = 0; depth < shown; ++depth)
        if (const auto id = windowId(depth); world.windows().windowSetup(id))
            world.windows().closeWindow(id);
}

std::string SimPanelWindow::windowId(std::size_t depth)
{
    if (depth == 0)
        return std::string(rootId);
    if (depth == 1)
        return std::string(submenuId);
    // Numbering starts at the second sub-panel: depth 2 gives "panel-submenu-2".
    return std::string(submenuId) + "-" + std::to_string(depth);
}

void SimPanelWindow::sync()
{
    const auto& panels = panel.snapshot().panels;
    // With three windows shown and one panel left, this closes depths 1 and 2. An id that has no
    // window any more is skipped.
    for (std::size_t depth = panels.size(); depth < shown; ++depth)
        if (const auto id = windowId(depth); world.windows().windowSetup(id))
            world.windows().closeWindow(id);
    shown = panels.size();
    for (std::size_t depth = 0; depth < panels.size(); ++depth) {
        const auto& view = panels[depth];
        const auto id = windowId(depth);
        // Asks the world, not `shown`, so a window that vanished in between is created again.
        if (world.windows().windowSetup(id)) {
            world.windows().setWindowFrame(id, view.frame);
            continue;
        }
        auto& window = world.windows().addProgramWindow(id, view.frame, "AXWindow", "AXFloatingWindow");
        // Hooks run under the world's lock: the panel acts in a task of its own.
        auto& queue = world.runtime().mainQueue();
        auto forward = [this, &queue](ElementNode&, const InputEvent& event) {
            queue.async(lifetime.guard([this, event] { input(event); }));
            return true;
        };
        window.onMouse = forward;
        window.onKey = forward;
    }
    // The panel that takes the keys is the key window while the clicked application stays in front.
    std::string key;
    for (std::size_t depth = 0; depth < panels.size(); ++depth)
        if (panels[depth].isKey)
            key = windowId(depth);
    if (!key.empty()) {
        world.windows().setKeyPanel(key);
        return;
    }
    // No panel takes the keys: a key window of the chain gives them up, another one (the icon picker) keeps them.
    bool isOurs = false;
    {
        // The lock covers just the read of the record; the block releases it before `setKeyPanel`
        // is called.
        auto guard = world.lock();
        if (const auto current = world.windows().keyPanelRecord())
            isOurs = current->id == rootId || current->id.starts_with(submenuId);
    }
    if (isOurs)
        world.windows().setKeyPanel({});
}

void SimPanelWindow::input(const InputEvent& event)
{
    switch (event.type) {
    case EventType::leftMouseDown:
        panel.leftMouseDown(event.location);
        break;
    case EventType::leftMouseDragged:
        panel.leftMouseDragged(event.location);
        break;
    case EventType::leftMouseUp:
        panel.leftMouseUp(event.location);
        break;
    case EventType::rightMouseDown:
        panel.rightMouseDown(event);
        break;
    case EventType::keyDown:
        if (event.keyCode == keyCode::returnKey || event.keyCode == keyCode::keypadEnter)
            panel.returnPressed();
        else if (event.keyCode == keyCode::escape)
            panel.escapePressed();
        break;
    default:
        break;
    }
}

} // namespace quarrow::sim
