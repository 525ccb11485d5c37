/*
 * Builds the long-lived objects of the program in dependency order and takes them down in reverse.
 * The models come first and the scene last, because the scene's delegate is handed the store, the
 * panel, the picker and the catalogue. Launching then runs through that delegate, and the scene
 * may be ended on its own while the models stay.
 */
#include "app/ProgramParts.h"

#include "app/AppDelegate.h"
#include "app/QuarrowApp.h"
#include "favorites/ConfigStore.h"
#include "panel/IconPickerPanel.h"
#include "platform/BuildSettings.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"

namespace quarrow {

ProgramParts::ProgramParts(Platform platform, PlatformStrategy& strategy, FrontEnd frontEnd)
{
    store = std::make_unique<ConfigStore>(
        ConfigStore::Ports{platform.files, platform.defaults, platform.notifications, platform.runtime.mainQueue(),
            platform.system, *platform.knownFolders, platform.uuids, platform.localizer, platform.logs});
    const PanelModel::Dependencies panelDependencies{
        frontEnd.measurer, &platform.screens, &platform.defaults.standard(), &platform.localizer};
    panelModel
        = frontEnd.makePanel ? frontEnd.makePanel(panelDependencies) : std::make_unique<PanelModel>(panelDependencies);
    const Log symbolLog(platform.logs, build::bundleIdentifier, "Symbols");
    // Only one branch of the conditional runs, so drawsSymbol is moved from once although both
    // name it.
    catalogue = frontEnd.symbolFolder.empty()
        ? std::make_unique<SymbolCatalogue>(platform.files, std::move(frontEnd.drawsSymbol))
        : std::make_unique<SymbolCatalogue>(
            platform.files, std::move(frontEnd.drawsSymbol), &symbolLog, frontEnd.symbolFolder);
    iconPicker = std::make_unique<IconPickerPanel>(
        IconPickerPanel::Dependencies{*catalogue, &platform.screens, &platform.localizer});
    scene = std::make_unique<QuarrowApp>(AppDelegate::Dependencies{
        platform, strategy, *store, *panelModel, frontEnd.menus, iconPicker.get(), frontEnd.shell, catalogue.get()});
}

ProgramParts::~ProgramParts()
{
    // The scene goes first because it was given references to everything below; after
    // endApplication this reset does nothing.
    scene.reset();
    iconPicker.reset();
    catalogue.reset();
    panelModel.reset();
    store.reset();
}

AppDelegate& ProgramParts::delegate()
{
    return scene->delegate();
}

void ProgramParts::launch(const std::function<void()>& onDefaultsRegistered)
{
    delegate().applicationWillFinishLaunching();
    if (onDefaultsRegistered)
        onDefaultsRegistered();
    delegate().applicationDidFinishLaunching();
}

void ProgramParts::endApplication()
{
    // The pointer is emptied before the scene is destroyed, so isRunning already answers false
    // during the teardown, and delegate() must not be called from here on.
    scene.reset();
}

} // namespace quarrow
