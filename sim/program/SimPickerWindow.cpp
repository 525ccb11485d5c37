/*
 * Keeps at most one simulated window in step with the picker. Each change runs `sync`, which
 * closes, moves or adds the window depending on the picker's visibility and on whether the window
 * exists. The window's hooks queue `input` on the main queue, and that hands the event to the
 * picker.
 */
#include "sim/program/SimPickerWindow.h"

#include <string>

#include "panel/IconPickerPanel.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "sim/ElementNode.h"
#include "sim/World.h"

namespace quarrow::sim {

SimPickerWindow::SimPickerWindow(World& world, IconPickerPanel& picker)
    : world(world)
    , picker(picker)
{
    picker.onChange = lifetime.guard([this] { sync(); });
    // Shows a picker that was already visible before `onChange` was set.
    sync();
}

SimPickerWindow::~SimPickerWindow()
{
    // Must come first: queued input tasks hold `this` and rely on the lifetime's guard.
    lifetime.end();
    picker.onChange = nullptr;
    if (world.windows().windowSetup(windowId))
        world.windows().closeWindow(windowId);
}

void SimPickerWindow::sync()
{
    auto& windows = world.windows();
    const bool exists = windows.windowSetup(windowId).has_value();
    if (!picker.isVisible()) {
        // A hidden picker may report changes with no window open, so closing depends on `exists`.
        if (exists)
            windows.closeWindow(windowId);
        return;
    }
    const auto frame = picker.snapshot().frame;
    if (exists) {
        windows.setWindowFrame(windowId, frame);
        return;
    }
    auto& window = windows.addProgramWindow(std::string(windowId), frame, "AXWindow", "AXFloatingWindow");
    // Hooks run under the world's lock: the picker acts in a task of its own.
    auto& queue = world.runtime().mainQueue();
    auto forward = [this, &queue](ElementNode&, const InputEvent& event) {
        queue.async(lifetime.guard([this, event] { input(event); }));
        return true;
    };
    window.onMouse = forward;
    window.onKey = forward;
    // Reached only when the window has just been added; a later move returns earlier and leaves
    // the key panel as it is.
    windows.setKeyPanel(windowId);
}

void SimPickerWindow::input(const InputEvent& event)
{
    switch (event.type) {
    case EventType::mouseMoved:
        picker.pointerMoved(event.location);
        break;
    case EventType::leftMouseDown:
        picker.mouseDown(event.location);
        break;
    case EventType::leftMouseUp:
        picker.mouseUp(event.location);
        break;
    case EventType::keyDown:
        if (event.keyCode == keyCode::returnKey || event.keyCode == keyCode::keypadEnter)
            picker.returnPressed();
        break;
    default:
        break;
    }
}

} // namespace quarrow::sim
