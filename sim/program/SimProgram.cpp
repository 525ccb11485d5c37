/*
 * Wires the program to the simulated Mac, forwards the calls that drive it, and takes it apart
 * again. The strategy, menus and shell come first because `ProgramParts` is built from them; the
 * panel and picker windows come last because they wrap objects the parts provide. A quit request
 * from the shell becomes a queued task that ends the application and closes its windows.
 */
#include "sim/program/SimProgram.h"

#include "app/AppDelegate.h"
#include "app/ProgramParts.h"
#include "app/QuarrowApp.h"
#include "mac/MacStrategy.h"
#include "panel/HeadlessPanel.h"
#include "platform/Runtime.h"
#include "sim/World.h"
#include "sim/program/SimAppShell.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimPanelWindow.h"
#include "sim/program/SimPickerWindow.h"
#include "storage/HostFiles.h"
#include "storage/StoredDefaults.h"

namespace quarrow::sim {

SimProgram::SimProgram(World& world)
    : SimProgram(world, Options())
{
}

SimProgram::SimProgram(World& world, Options options)
    : world(world)
{
    const auto platform = world.platform();
    strategy = std::make_unique<MacStrategy>(MacStrategy::portsOf(platform));
    contextMenus = std::make_unique<SimContextMenus>(world);
    appShell = std::make_unique<SimAppShell>(world);
    parts = std::make_unique<ProgramParts>(platform, *strategy,
        ProgramParts::FrontEnd{.measurer = options.measurer ? *options.measurer : HeadlessPanel::fixedWidthMeasurer(),
            .menus = *contextMenus,
            .shell = appShell.get(),
            .makePanel = [this](PanelModel::Dependencies dependencies) {
                auto made = std::make_unique<HeadlessPanel>(dependencies);
                headlessPanel = made.get();
                return made;
            }});
    panelWindow = std::make_unique<SimPanelWindow>(world, *headlessPanel);
    pickerWindow = std::make_unique<SimPickerWindow>(world, parts->picker());
    // The application ends a task after it was asked to, out of the call that asked.
    appShell->onTerminate = [this, &queue = platform.runtime.mainQueue()] {
        queue.async(lifetime.guard([this] {
            contextMenus->cancelTracking();
            parts->endApplication();
            appShell->closeAll();
        }));
    };
}

SimProgram::~SimProgram()
{
    // A quit task still in the queue would use the members reset below, so its guard ends first.
    lifetime.end();
    parts->endApplication();
    appShell.reset();
    pickerWindow.reset();
    // Its destructor clears the panel's `onChange`, so it must go while `parts` still keeps the
    // panel alive.
    panelWindow.reset();
    parts.reset();
    contextMenus.reset();
    strategy.reset();
}

bool SimProgram::isRunning() const
{
    return parts->isRunning();
}

AppDelegate& SimProgram::app()
{
    return parts->delegate();
}

QuarrowApp& SimProgram::quarrowApp()
{
    return parts->app();
}

IconPickerPanel& SimProgram::picker()
{
    return parts->picker();
}

ConfigStore& SimProgram::favorites()
{
    return parts->favorites();
}

void SimProgram::launch()
{
    parts->launch();
}

void SimProgram::reopen()
{
    app().applicationShouldHandleReopen(false);
}

Point SimProgram::menuBarIconLocation() const
{
    const auto bar = world.windows().menuBarFrame();
    // For a bar reaching x 1440 with its lower edge at y 24, this gives (1280, 24).
    return {bar.maxX() - 160, bar.maxY()};
}

void SimProgram::openMenuBarMenu()
{
    InputEvent event;
    event.type = EventType::leftMouseDown;
    event.location = menuBarIconLocation();
    contextMenus->popUp(parts->app().menu(), event, nullptr);
}

} // namespace quarrow::sim
