/*
 * Shows the program's windows as windows of the simulated window server, each under a fixed id.
 * The server holds the record of what is open, so the visibility checks ask it rather than keep
 * flags here. Keys reach the settings and tour windows through hooks, which post guarded tasks to
 * the main queue instead of calling the views directly.
 */
#include "sim/program/SimAppShell.h"

#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "sim/ElementNode.h"
#include "sim/World.h"
#include "ui/SettingsView.h"
#include "ui/SetupView.h"
#include "ui/SpecialFoldersView.h"
#include "ui/TourView.h"

namespace quarrow::sim {

SimAppShell::SimAppShell(World& world)
    : world(world)
{
}

// Queued tasks and the tour's close callback capture this object, so their guard is ended before
// the windows close and the members go.
SimAppShell::~SimAppShell()
{
    lifetime.end();
    closeAll();
}

void SimAppShell::show(std::string_view id, const std::string& title, Size size)
{
    auto& windows = world.windows();
    // An id that already has a window is only raised; the title and size passed in are then not
    // applied.
    if (!windows.windowSetup(id)) {
        const auto screens = windows.screens();
        const Rect area = screens.empty() ? Rect{0, 0, 1440, 900} : screens.front().visibleFrame;
        WindowServer::WindowSetup setup;
        setup.id = std::string(id);
        setup.pid = world.apps().ownPid();
        // Centres the window: in the fallback area, a 284×220 panel gets x = 720 − 142 = 578 and y
        // = 450 − 110 = 340.
        setup.frame = {area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height};
        setup.title = title;
        windows.addWindow(setup);
    }
    windows.raiseWindow(id);
}

void SimAppShell::showSetupWindow(SetupView& view)
{
    shownSetup = &view;
    show(setupId, view.windowTitle(), setupSize);
}

void SimAppShell::closeSetupWindow()
{
    world.windows().closeWindow(setupId);
}

bool SimAppShell::isSetupWindowShown() const
{
    return world.windows().windowSetup(setupId).has_value();
}

void SimAppShell::showSettingsWindow(SettingsView& view)
{
    // The shell doesn't own the view. The key hook reads this pointer at each key, so a later call
    // with another view redirects the keys.
    shownSettings = &view;
    show(settingsId, view.windowTitle(), settingsSize);
    // While its recorder records, the window's keys go to the recorder. Hooks run under the world's lock: the view
    // takes the key in a task of its own.
    if (auto* root = world.windows().window(settingsId)) {
        auto& queue = world.runtime().mainQueue();
        root->onKey = [this, &queue](ElementNode&, const InputEvent& event) {
            // While recording, the hook answers true for key releases too, though only presses are
            // passed on to the recorder.
            if (!shownSettings || !shownSettings->isRecordingShortcut())
                return false;
            if (event.type == EventType::keyDown)
                queue.async(lifetime.guard([this, code = event.keyCode, flags = event.flags] {
                    // Checked again because the window may have closed between the key press and
                    // this task.
                    if (shownSettings && isSettingsWindowShown())
                        shownSettings->recordKey(code, flags);
                }));
            return true;
        };
    }
}

bool SimAppShell::isSettingsWindowShown() const
{
    return world.windows().windowSetup(settingsId).has_value();
}

void SimAppShell::showSpecialFoldersWindow(SpecialFoldersView& view)
{
    shownSpecial = &view;
    show(specialFoldersId, view.windowTitle(), specialFoldersSize);
}

bool SimAppShell::isSpecialFoldersWindowShown() const
{
    return world.windows().windowSetup(specialFoldersId).has_value();
}

bool SimAppShell::closeWindow(std::string_view id)
{
    if (!world.windows().windowSetup(id))
        return false;
    world.windows().closeWindow(id);
    return true;
}

void SimAppShell::showTourWindow(std::unique_ptr<TourView> view)
{
    auto& windows = world.windows();
    // Must be read before show(), after which the window exists either way.
    const bool isMade = windows.windowSetup(tourId).has_value();
    tour = std::move(view);
    tour->onClose = lifetime.guard([this] { world.windows().closeWindow(tourId); });
    show(tourId, tour->windowTitle(), tourSize);
    // A reused window is centred again at its current size. Its key hook is already in place and
    // looks the view up through tourView(), so it serves the new tour as well.
    if (isMade) {
        const auto screens = windows.screens();
        const Rect area = screens.empty() ? Rect{0, 0, 1440, 900} : screens.front().visibleFrame;
        const Size size = windows.windowSetup(tourId)->frame.size;
        windows.setWindowFrame(
            tourId, {area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height});
        return;
    }
    // Return presses the default button. Hooks run under the world's lock: the tour acts in a task of its own.
    if (auto* root = windows.window(tourId)) {
        auto& queue = world.runtime().mainQueue();
        root->onKey = [this, &queue](ElementNode&, const InputEvent& event) {
            if (event.type != EventType::keyDown
                || (event.keyCode != keyCode::returnKey && event.keyCode != keyCode::keypadEnter))
                return false;
            queue.async(lifetime.guard([this] {
                // The local shared pointer keeps the view alive during the call, even if pressing
                // the button closes the window or a new tour replaces this one.
                if (auto view = tourView())
                    view->pressDefault();
            }));
            return true;
        };
    }
}

std::shared_ptr<TourView> SimAppShell::tourView() const
{
    // Closing the window doesn't release the tour held here, so the window decides whether there
    // is a current one.
    return world.windows().windowSetup(tourId) ? tour : nullptr;
}

void SimAppShell::showAboutPanel(const std::string& applicationName)
{
    show(aboutId, "About " + applicationName, {284, 220});
}

void SimAppShell::terminate()
{
    if (onTerminate)
        onTerminate();
}

bool SimAppShell::isWindowShown(std::string_view title) const
{
    auto& windows = world.windows();
    // Only this program's windows are searched, so another application's window with the same
    // title doesn't count.
    for (const auto& id : windows.windowIds(world.apps().ownPid()))
        if (auto setup = windows.windowSetup(id); setup && setup->title == title)
            return true;
    return false;
}

void SimAppShell::closeAll()
{
    for (auto id : {setupId, settingsId, specialFoldersId, tourId, aboutId})
        world.windows().closeWindow(id);
}

} // namespace quarrow::sim
