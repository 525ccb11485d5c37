#pragma once

#include <memory>

namespace quarrow {
class AppDelegate;
class ConfigStore;
class HeadlessPanel;
class IconPickerPanel;
class MacStrategy;
class SymbolCatalogue;
class TextMeasurer;
} // namespace quarrow

namespace quarrow::sim {

class SimContextMenus;
class SimPanelWindow;
class SimPickerWindow;
class World;

/** The program running on a simulated Mac: its application object on the world's ports, with a headless panel shown
    as windows of the program's own process, the simulated context menus and the icon picker; it moves the simulated
   windows as it would move real ones. Scripts go to the world's scripting model, which must run before the program is
   built. Main queue only; build it after the world and the models and drop it before them. */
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

    /// Runs the launch sequence: the tool-tip defaults, the favorites, and the taps when both grants are there.
    void launch();

    AppDelegate& app() { return *delegate; }
    HeadlessPanel& panel() { return *headlessPanel; }
    SimContextMenus& menus() { return *contextMenus; }
    IconPickerPanel& picker() { return *iconPicker; }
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
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace quarrow::sim
