#include "sim/program/SimProgram.h"

#include "app/AppDelegate.h"
#include "app/QuarrowApp.h"
#include "favorites/ConfigStore.h"
#include "mac/MacStrategy.h"
#include "panel/HeadlessPanel.h"
#include "panel/IconPickerPanel.h"
#include "panel/SymbolCatalogue.h"
#include "platform/Runtime.h"
#include "runtime/NotificationHub.h"
#include "sim/SimKnownFolders.h"
#include "sim/SimScripting.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimUuidGenerator.h"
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
    store = std::make_unique<ConfigStore>(
        ConfigStore::Ports{platform.files, platform.defaults, platform.notifications, platform.runtime.mainQueue(),
            platform.system, *platform.knownFolders, platform.uuids, platform.localizer, platform.logs});
    strategy = std::make_unique<MacStrategy>(MacStrategy::portsOf(platform));
    headlessPanel = std::make_unique<HeadlessPanel>(
        PanelModel::Dependencies{options.measurer ? *options.measurer : HeadlessPanel::fixedWidthMeasurer(),
            &platform.screens, &platform.defaults.standard(), &platform.localizer});
    panelWindow = std::make_unique<SimPanelWindow>(world, *headlessPanel);
    contextMenus = std::make_unique<SimContextMenus>(world);
    catalogue = std::make_unique<SymbolCatalogue>(platform.files);
    iconPicker = std::make_unique<IconPickerPanel>(
        IconPickerPanel::Dependencies{*catalogue, &platform.screens, &platform.localizer});
    pickerWindow = std::make_unique<SimPickerWindow>(world, *iconPicker);
    appShell = std::make_unique<SimAppShell>(world);
    // The application ends a task after it was asked to, out of the call that asked.
    appShell->onTerminate = [this, &queue = platform.runtime.mainQueue()] {
        queue.async(lifetime.guard([this] {
            contextMenus->cancelTracking();
            scene.reset();
            appShell->closeAll();
        }));
    };
    scene = std::make_unique<QuarrowApp>(AppDelegate::Dependencies{
        platform, *strategy, *store, *headlessPanel, *contextMenus, iconPicker.get(), appShell.get(), catalogue.get()});
}

SimProgram::~SimProgram()
{
    lifetime.end();
    scene.reset();
    appShell.reset();
    pickerWindow.reset();
    iconPicker.reset();
    catalogue.reset();
    contextMenus.reset();
    panelWindow.reset();
    headlessPanel.reset();
    strategy.reset();
    store.reset();
}

AppDelegate& SimProgram::app()
{
    return scene->delegate();
}

void SimProgram::launch()
{
    app().applicationWillFinishLaunching();
    app().applicationDidFinishLaunching();
}

void SimProgram::reopen()
{
    app().applicationShouldHandleReopen(false);
}

Point SimProgram::menuBarIconLocation() const
{
    const auto bar = world.windows().menuBarFrame();
    return {bar.maxX() - 160, bar.maxY()};
}

void SimProgram::openMenuBarMenu()
{
    InputEvent event;
    event.type = EventType::leftMouseDown;
    event.location = menuBarIconLocation();
    contextMenus->popUp(scene->menu(), event, nullptr);
}

} // namespace quarrow::sim
