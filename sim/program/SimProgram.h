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
class ProgramParts;
class QuarrowApp;
class TextMeasurer;
} // namespace quarrow

namespace quarrow::sim {

class SimAppShell;
class SimContextMenus;
class SimPanelWindow;
class SimPickerWindow;
class World;

/** The program running on a simulated Mac: the world's ports, the macOS strategy and the simulated Mac's adapters (a
    headless panel shown as windows of the program's own process, the simulated context menus and icon picker, and
    the program's own windows, setup, About..., as windows of its process) handed to `ProgramParts`, which builds the
    rest; it moves the simulated windows as it would move real ones. Scripts go to the world's scripting model, which
    must run before the program is built. The menu-bar icon sits at `menuBarIconLocation` in the menu bar; its menu
    opens as a context menu there.

    Quitting (from a menu or the setup window) ends the application a task later: `isRunning` turns false and the
    program's parts that need the application (`app`, `quarrowApp`) must no longer be used. Main queue only; build it
    after the world and the models and drop it before them. */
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
    bool isRunning() const;

    AppDelegate& app();
    QuarrowApp& quarrowApp();
    HeadlessPanel& panel() { return *headlessPanel; }
    SimContextMenus& menus() { return *contextMenus; }
    IconPickerPanel& picker();
    SimAppShell& shell() { return *appShell; }
    ConfigStore& favorites();

private:
    World& world;
    std::unique_ptr<MacStrategy> strategy;
    std::unique_ptr<SimContextMenus> contextMenus;
    std::unique_ptr<SimAppShell> appShell;
    std::unique_ptr<ProgramParts> parts;
    /// The panel model `parts` made.
    HeadlessPanel* headlessPanel = nullptr;
    std::unique_ptr<SimPanelWindow> panelWindow;
    std::unique_ptr<SimPickerWindow> pickerWindow;
    Lifetime lifetime;
};

} // namespace quarrow::sim
