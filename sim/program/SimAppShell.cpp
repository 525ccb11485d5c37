#include "sim/program/SimAppShell.h"

#include "sim/World.h"
#include "ui/SetupView.h"

namespace quarrow::sim {

namespace {
constexpr Size standInSize{480, 360};
} // namespace

SimAppShell::SimAppShell(World& world)
    : world(world)
{
}

SimAppShell::~SimAppShell()
{
    closeAll();
}

void SimAppShell::show(std::string_view id, const std::string& title, Size size)
{
    auto& windows = world.windows();
    if (!windows.windowSetup(id)) {
        const auto screens = windows.screens();
        const Rect area = screens.empty() ? Rect{0, 0, 1440, 900} : screens.front().visibleFrame;
        WindowServer::WindowSetup setup;
        setup.id = std::string(id);
        setup.pid = world.apps().ownPid();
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

void SimAppShell::showSettingsWindow(const std::string& title)
{
    show(settingsId, title, standInSize);
}

void SimAppShell::showTourWindow(const std::string& title)
{
    show(tourId, title, standInSize);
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
    for (const auto& id : windows.windowIds(world.apps().ownPid()))
        if (auto setup = windows.windowSetup(id); setup && setup->title == title)
            return true;
    return false;
}

void SimAppShell::closeAll()
{
    for (auto id : {setupId, settingsId, tourId, aboutId})
        world.windows().closeWindow(id);
}

} // namespace quarrow::sim
