#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppShell.h"
#include "platform/Geometry.h"

namespace quarrow::sim {

class World;

/** The program's own windows on the simulated Mac: each one it shows becomes a standard window of the program's
    process at the normal level, centered on the main screen and raised in front of the program's other windows (the
    program activates itself). The setup window (id `setupId`) is `setupSize`; the settings window, the tour and the
    system's About panel (titled "About " and the application's name) are empty stand-ins of their titles, until their
    content is drawn here. Clicks on the windows stay in them. Terminating calls `onTerminate`. Main queue only. */
class SimAppShell final : public AppShell {
public:
    static constexpr std::string_view setupId = "setup-window";
    static constexpr std::string_view settingsId = "settings-window";
    static constexpr std::string_view tourId = "tour-window";
    static constexpr std::string_view aboutId = "about-panel";
    static constexpr Size setupSize{528, 400};

    explicit SimAppShell(World& world);
    ~SimAppShell() override;
    SimAppShell(const SimAppShell&) = delete;
    SimAppShell& operator=(const SimAppShell&) = delete;

    void showSetupWindow(SetupView& view) override;
    void closeSetupWindow() override;
    bool isSetupWindowShown() const override;
    void showSettingsWindow(const std::string& title) override;
    void showTourWindow(const std::string& title) override;
    void showAboutPanel(const std::string& applicationName) override;
    void terminate() override;

    // Control surface.
    /// The setup window's content while it shows; null otherwise.
    SetupView* setupView() const { return isSetupWindowShown() ? shownSetup : nullptr; }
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
};

} // namespace quarrow::sim
