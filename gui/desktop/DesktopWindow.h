#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>

class QPlainTextEdit;
class QSystemTrayIcon;

namespace quarrow::gui {

class DesktopView;
class SimulatedMac;

/** The simulated Mac on this machine's screen: its screen (`DesktopView`), a control drawer that scripts the Mac as
    a tester would (the program's two permissions as the privacy settings show them, the file servers, how slow
    accessibility answers, the screenshot tool, dialogs of other applications, the slow-Mac profile, light or dark)
    and a console with the program's log, live. The screen fills the room they leave, scaled to fit it. Where the
    system has a tray, an icon there offers the menu of the program's menu-bar extra while the extra is in the
    simulated menu bar; where it has none, nothing is missing but the icon. Main thread only. */
class DesktopWindow final : public QMainWindow {
public:
    explicit DesktopWindow(SimulatedMac& mac);
    ~DesktopWindow() override;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    DesktopView& view() { return *screen; }
    /// Draws the window and everything in it now, into an image.
    QImage snapshot();
    /// Whether the tray icon is meant to show (whether or not the system has a tray for it).
    bool isTrayIconShown() const;

private:
    QWidget* makeDrawer();
    void followConsole();
    /// Shows the tray icon while the program's extra is in the menu bar, and hides it otherwise.
    void followTray();

    SimulatedMac& mac;
    DesktopView* screen;
    QPlainTextEdit* console;
    QSystemTrayIcon* tray = nullptr;
    QTimer consoleTimer;
    std::size_t consoleShown = 0;
    std::string consoleLast;
};

} // namespace quarrow::gui
