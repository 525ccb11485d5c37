#pragma once

#include <memory>

#include "platform/Geometry.h"
#include "platform/Lifetime.h"

namespace quarrow {
class AppDelegate;
class ConfigStore;
class HeadlessPanel;
class IconPickerPanel;
class MacStrategy;
class QuarrowApp;
class SymbolCatalogue;
class TextMeasurer;
} // namespace quarrow

namespace quarrow::sim {

class SimAppShell;
class SimContextMenus;
class SimPanelWindow;
class SimPickerWindow;
class World;

/** The program running on a simulated Mac: its application scene and delegate on the world's ports, with a headless
    panel shown as windows of the program's own process, the simulated context menus and the icon picker, and its own
   windows (setup, About...) as windows of its process; it moves the simulated windows as it would move real ones.
   Scripts go to the world's scripting model, which must run before the program is built. The menu-bar icon sits at
    `menuBarIconLocation` in the menu bar; its menu opens as a context menu there.

    Quitting (from a menu or the setup window) ends the application a task later: `isRunning` turns false and the
    program's parts that need the application (`app`, `scene`) must no longer be used. Main queue only; build it after
    the world and the models and drop it before them. */
class SimProgram final {
public:
    struct Options {
        /// What the panel measures its labels with; null: 7 points a character.
        const TextMeasurer* measurer = nullptr;
    };

    explicit SimProgram(World& world);
    SimProgram(World& world, Options options);
    ~SimProgram();
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    /// Runs the launch sequence: the tool-tip defaults, the services, the grants and the taps, the setup window.
    void launch();
    /// The user opens the program again while it runs.
    void reopen();
    /// Opens the menu-bar icon's menu (as it stands now) below the icon.
    void openMenuBarMenu();
    /// Where the icon's menu opens: below the icon, at the right of the main screen's menu bar.
    Point menuBarIconLocation() const;
    /// Whether the application still runs (it has not quit).
    bool isRunning() const { return scene != nullptr; }

    AppDelegate& app();
    QuarrowApp& quarrowApp() { return *scene; }
    HeadlessPanel& panel() { return *headlessPanel; }
    SimContextMenus& menus() { return *contextMenus; }
    IconPickerPanel& picker() { return *iconPicker; }
    SimAppShell& shell() { return *appShell; }
    ConfigStore& favorites() { return *store; }

private:
    World& world;
    std::unique_ptr<ConfigStore> store;
    std::unique_ptr<MacStrategy> strategy;
    std::unique_ptr<HeadlessPanel> headlessPanel;
    std::unique_ptr<SimPanelWindow> panelWindow;
    std::unique_ptr<SimContextMenus> contextMenus;
    std::unique_ptr<SymbolCatalogue> catalogue;
    std::unique_ptr<IconPickerPanel> iconPicker;
    std::unique_ptr<SimPickerWindow> pickerWindow;
    std::unique_ptr<SimAppShell> appShell;
    std::unique_ptr<QuarrowApp> scene;
    Lifetime lifetime;
};

} // namespace quarrow::sim
