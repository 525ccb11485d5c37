#include "sim/program/SimProgram.h"

#include "app/AppDelegate.h"
#include "app/MacStrategy.h"
#include "favorites/ConfigStore.h"
#include "host/HostFiles.h"
#include "panel/HeadlessPanel.h"
#include "panel/IconPickerPanel.h"
#include "panel/SymbolCatalogue.h"
#include "runtime/NotificationHub.h"
#include "sim/SimDefaults.h"
#include "sim/SimKnownFolders.h"
#include "sim/SimScripting.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimUuidGenerator.h"
#include "sim/World.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimPanelWindow.h"
#include "sim/program/SimPickerWindow.h"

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
    strategy = std::make_unique<MacStrategy>(platform);
    headlessPanel = std::make_unique<HeadlessPanel>(
        PanelModel::Dependencies{options.measurer ? *options.measurer : HeadlessPanel::fixedWidthMeasurer(),
            &platform.screens, &platform.defaults.standard(), &platform.localizer});
    panelWindow = std::make_unique<SimPanelWindow>(world, *headlessPanel);
    contextMenus = std::make_unique<SimContextMenus>(world);
    catalogue = std::make_unique<SymbolCatalogue>(platform.files);
    iconPicker = std::make_unique<IconPickerPanel>(
        IconPickerPanel::Dependencies{*catalogue, &platform.screens, &platform.localizer});
    pickerWindow = std::make_unique<SimPickerWindow>(world, *iconPicker);
    delegate = std::make_unique<AppDelegate>(
        AppDelegate::Dependencies{platform, *strategy, *store, *headlessPanel, *contextMenus, iconPicker.get()});
}

SimProgram::~SimProgram()
{
    delegate.reset();
    pickerWindow.reset();
    iconPicker.reset();
    catalogue.reset();
    contextMenus.reset();
    panelWindow.reset();
    headlessPanel.reset();
    strategy.reset();
    store.reset();
}

void SimProgram::launch()
{
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
}

} // namespace quarrow::sim
