#pragma once

#include <memory>
#include <string>

namespace quarrow {

class SettingsView;
class SetupView;
class SpecialFoldersView;
class TourView;

/** What the program asks of its own application object: its windows and its end. The front end (or the simulated
    Mac) draws the windows from the core's models. Main queue only.

    Activation is the program's business (through the workspace); a window shown here comes to the front of the
    program's windows as key window. */
class AppShell {
public:
    virtual ~AppShell() = default;

    /** Shows the setup window with `view` as its content: made the first time (titled `view.windowTitle()`, sized to
        its content, centered on the main screen) and reused afterwards. The view outlives the window's use of it. */
    virtual void showSetupWindow(SetupView& view) = 0;
    /// Closes the setup window; nothing when it is not shown. It can be shown again.
    virtual void closeSetupWindow() = 0;
    virtual bool isSetupWindowShown() const = 0;

    /** Shows the settings window with `view` as its content, titled `view.windowTitle()`: made the first time
        (sized to its content, centered on the main screen) and reused afterwards; a new view replaces the one it
        showed. The view outlives the window's use of it. */
    virtual void showSettingsWindow(SettingsView& view) = 0;
    virtual bool isSettingsWindowShown() const = 0;
    /// The special-folders window, likewise.
    virtual void showSpecialFoldersWindow(SpecialFoldersView& view) = 0;
    virtual bool isSpecialFoldersWindowShown() const = 0;
    /** Shows the quick tour with `view` as its content: made the first time (titled `view->windowTitle()`, sized to
        its content) and reused afterwards, the fresh view taking the place of the one before, so the tour starts
        again at its first card. Centered on the main screen each time. The window keeps the view and closes when
        the view asks it to. */
    virtual void showTourWindow(std::unique_ptr<TourView> view) = 0;
    /// The system's standard About panel, with `applicationName` as the application's name.
    virtual void showAboutPanel(const std::string& applicationName) = 0;

    /// Ends the program after the current task; nothing is saved, since every change was saved when made.
    virtual void terminate() = 0;
};

} // namespace quarrow
