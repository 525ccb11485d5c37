#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppShell.h"
#include "platform/Geometry.h"
#include "platform/Lifetime.h"

namespace quarrow::sim {

class World;

/** The program's own windows on the simulated Mac: each one it shows becomes a standard window of the program's
    process at the normal level, centered on the main screen and raised in front of the program's other windows (the
    program activates itself). The setup window (id `setupId`) is `setupSize`; the tour (id `tourId`) is `tourSize`,
    centered again each time it is shown, and takes Return for its default button when it is the focused window; the
    settings window and the system's About panel (titled "About " and the application's name) are empty stand-ins of
    their titles, until their content is drawn here. Clicks on the windows stay in them. Terminating calls
    `onTerminate`. Main queue only. */
class SimAppShell final : public AppShell {
public:
    static constexpr std::string_view setupId = "setup-window";
    static constexpr std::string_view settingsId = "settings-window";
    static constexpr std::string_view specialFoldersId = "special-folders-window";
    static constexpr std::string_view tourId = "tour-window";
    static constexpr std::string_view aboutId = "about-panel";
    static constexpr Size setupSize{528, 400};
    static constexpr Size tourSize{480, 460};
    static constexpr Size settingsSize{760, 620};
    static constexpr Size specialFoldersSize{320, 520};

    explicit SimAppShell(World& world);
    ~SimAppShell() override;
    SimAppShell(const SimAppShell&) = delete;
    SimAppShell& operator=(const SimAppShell&) = delete;

    void showSetupWindow(SetupView& view) override;
    void closeSetupWindow() override;
    bool isSetupWindowShown() const override;
    void showSettingsWindow(SettingsView& view) override;
    bool isSettingsWindowShown() const override;
    void showSpecialFoldersWindow(SpecialFoldersView& view) override;
    bool isSpecialFoldersWindowShown() const override;
    void showTourWindow(std::unique_ptr<TourView> view) override;
    void showAboutPanel(const std::string& applicationName) override;
    void terminate() override;

    // Control surface.
    /// The setup window's content while it shows; null otherwise.
    SetupView* setupView() const { return isSetupWindowShown() ? shownSetup : nullptr; }
    /// The tour's content while it shows; null otherwise. A window drawing it keeps it while it does, since showing the
    /// tour again puts a fresh view in its place.
    std::shared_ptr<TourView> tourView() const;
    /// The settings window's content while it shows; null otherwise.
    SettingsView* settingsView() const { return isSettingsWindowShown() ? shownSettings : nullptr; }
    /// The special-folders window's content while it shows; null otherwise.
    SpecialFoldersView* specialFoldersView() const { return isSpecialFoldersWindowShown() ? shownSpecial : nullptr; }
    /// Closes one of its windows, as its close button does; false when it is not shown.
    bool closeWindow(std::string_view id);
    /// Whether a window of the program titled `title` is open.
    bool isWindowShown(std::string_view title) const;
    /// Closes every window it opened.
    void closeAll();
    /// Called when the program asks to end.
    std::function<void()> onTerminate;

private:
    void show(std::string_view id, const std::string& title, Size size);

    World& world;
    SetupView* shownSetup = nullptr;
    SettingsView* shownSettings = nullptr;
    SpecialFoldersView* shownSpecial = nullptr;
    std::shared_ptr<TourView> tour;
    /// What the tour's key presses reach it through; ends first.
    Lifetime lifetime;
};

} // namespace quarrow::sim
