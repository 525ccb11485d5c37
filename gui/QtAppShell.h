#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "app/AppShell.h"

class QMessageBox;
class QWidget;

namespace quarrow::gui {

class SettingsWindow;
class SetupWindow;
class SpecialFoldersWindow;
class TourWindow;

/** The program's windows on a real desktop: the setup, settings, special-folders and tour windows as top-level Qt
    windows drawn from the core's views, and the About box. A window is made the first time its view is shown and
    reused while the same view is shown again; a new view gets a new window. Each is sized to its content and centered
    on the primary screen when made. A window the user closed is hidden, not destroyed, and reads as not shown.
    Terminating runs `onTerminate` as a later task of the event loop (quitting the application when none is set).
    Main thread only; the views outlive the windows drawn from them. */
class QtAppShell final : public AppShell {
public:
    QtAppShell();
    ~QtAppShell() override;
    QtAppShell(const QtAppShell&) = delete;
    QtAppShell& operator=(const QtAppShell&) = delete;

    void showSetupWindow(SetupView& view) override;
    void closeSetupWindow() override;
    bool isSetupWindowShown() const override;
    void showSettingsWindow(SettingsView& view) override;
    bool isSettingsWindowShown() const override;
    void showSpecialFoldersWindow(SpecialFoldersView& view) override;
    bool isSpecialFoldersWindowShown() const override;
    void showTourWindow(std::unique_ptr<TourView> view) override;
    /// A message box with the name, the version and the copyright line, not modal.
    void showAboutPanel(const std::string& applicationName) override;
    void terminate() override;

    /// Closes every window; the views may go afterwards.
    void closeAll();

    /// Runs a task after `terminate` was asked for.
    std::function<void()> onTerminate;

    // The windows, for tests and pictures; null before first shown.
    SetupWindow* setupWindow() const { return setup.get(); }
    SettingsWindow* settingsWindow() const { return settings.get(); }
    SpecialFoldersWindow* specialFoldersWindow() const { return special.get(); }
    TourWindow* tourWindow() const { return tour.get(); }

private:
    std::unique_ptr<SetupWindow> setup;
    SetupView* setupShown = nullptr;
    std::unique_ptr<SettingsWindow> settings;
    SettingsView* settingsShown = nullptr;
    std::unique_ptr<SpecialFoldersWindow> special;
    SpecialFoldersView* specialShown = nullptr;
    /// The tour's window goes before its view.
    std::unique_ptr<TourView> tourView;
    std::unique_ptr<TourWindow> tour;
    QPointer<QMessageBox> about;
    /// Whether the shell is still there when a task it queued runs.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace quarrow::gui
