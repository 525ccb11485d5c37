#pragma once

#include <functional>
#include <memory>
#include <string>

#include "panel/PanelModel.h"
#include "panel/SymbolCatalogue.h"
#include "platform/Platform.h"

namespace quarrow {

class AppDelegate;
class AppShell;
class ConfigStore;
class ContextMenus;
class IconPickerPanel;
class PlatformStrategy;
class QuarrowApp;
class TextMeasurer;

/** The program built on one platform: whoever assembles it (the executable on a desktop, the simulated Mac for
    tests, scenarios and the simulated desktop) builds the platform's ports, its strategy and the front end's
    adapters, and hands them here; everything else is built here, the same way on every platform: the favorites in
    their config file, the panel's model, the symbol catalogue, the icon picker's model and the application scene
    with its delegate.

    The application can end before the rest (`endApplication`), so that windows drawing the panel or the picker can be
    dropped after it and before their models. Main queue only; the ports, the strategy and the adapters must outlive
    it. */
class ProgramParts final {
public:
    /// What the front end brings: how it measures, the menus and windows it shows, which symbols it draws.
    struct FrontEnd {
        /// What the panel measures its labels with.
        const TextMeasurer& measurer;
        /// The context menus the panel and the menu-bar icon open.
        ContextMenus& menus;
        /// Shows the program's windows and ends it; null where the program shows none.
        AppShell* shell = nullptr;
        /// Which of the curated symbol names the front end can draw; empty: those the system's symbol order lists.
        SymbolCatalogue::SymbolExists drawsSymbol = nullptr;
        /// Makes the panel's model from what it depends on; empty: a plain `PanelModel`.
        std::function<std::unique_ptr<PanelModel>(PanelModel::Dependencies)> makePanel = nullptr;
        /// The folder of the symbol set's catalogue files the front end brings; empty: the system's own.
        std::string symbolFolder = {};
    };

    /// Builds every part; `platform` must name known folders (the config file's default place is one of them).
    ProgramParts(Platform platform, PlatformStrategy& strategy, FrontEnd frontEnd);
    /// Ends the application first, then drops the models.
    ~ProgramParts();
    ProgramParts(const ProgramParts&) = delete;
    ProgramParts& operator=(const ProgramParts&) = delete;

    /** Runs the launch sequence: the tool-tip defaults are registered, then `onDefaultsRegistered` runs (where the
        front end builds what reads them), then the services, the grants and the taps start and the setup window
        shows. */
    void launch(const std::function<void()>& onDefaultsRegistered = nullptr);
    /// Drops the application scene and its delegate; the models stay. Nothing when it has ended already.
    void endApplication();
    /// Whether the application scene is there (it has not ended).
    bool isRunning() const { return scene != nullptr; }

    /// The scene and its delegate; only while `isRunning`.
    QuarrowApp& app() { return *scene; }
    AppDelegate& delegate();
    ConfigStore& favorites() { return *store; }
    PanelModel& panel() { return *panelModel; }
    SymbolCatalogue& symbols() { return *catalogue; }
    IconPickerPanel& picker() { return *iconPicker; }

private:
    std::unique_ptr<ConfigStore> store;
    std::unique_ptr<PanelModel> panelModel;
    std::unique_ptr<SymbolCatalogue> catalogue;
    std::unique_ptr<IconPickerPanel> iconPicker;
    std::unique_ptr<QuarrowApp> scene;
};

} // namespace quarrow
