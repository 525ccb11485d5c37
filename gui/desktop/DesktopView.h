#pragma once

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/desktop/ScreenCanvas.h"
#include "platform/Events.h"
#include "platform/Geometry.h"
#include "sim/SimDialogs.h"

namespace quarrow::gui {

class QtPanel;
class SimulatedMac;

/** The screen of a simulated Mac that a person uses: it draws the screen with the program's real panel
    (`ScreenCanvas`) and turns every mouse and key event it receives into the simulated Mac's input. The events pass the
   Mac's event taps, and only what they let pass reaches the simulated windows or the program's own: the panel, its
   menus, the menu-bar extra.

    As the Mac's window manager it moves a window dragged by its title bar, closes a window whose close button is
    clicked and raises one clicked (the window server does that), all from what the windows received. The
    setup window's controls take the presses it received. The menu-bar extra, while it is in the menu bar, opens
   `statusMenu` below it, a real menu: while it shows it takes the pointer and the keys itself, around the taps.
   Events are mapped through the screen's scale, so a click lands on the point of the world drawn under the pointer. The
   password dialog of a share takes its clicks and typing directly. Main thread only; the Mac must outlive it. */
class DesktopView final : public ScreenCanvas {
public:
    explicit DesktopView(SimulatedMac& mac, QWidget* parent = nullptr);
    ~DesktopView() override;
    DesktopView(const DesktopView&) = delete;
    DesktopView& operator=(const DesktopView&) = delete;

    /// The program's panel.
    QtPanel& panel() { return *ScreenCanvas::panel(); }
    /// The menu of the program's menu-bar extra: the program's own, built afresh whenever it opens; a chosen item's
    /// action runs as a task of the main queue.
    QMenu& statusMenu() { return menu; }
    /// Called once the program has quit.
    std::function<void()> onProgramQuit;
    /// Acts on what the windows received so far (the view does so every few milliseconds on its own).
    void followDeliveries();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Move {
        std::string window;
        Point grab;
        Rect frame;
    };

    /// Hands a press, drag or release one of the program's own windows (setup, tour, settings, special folders)
    /// received to its control under the pointer.
    void pressInProgramWindow(const std::string& id, const std::string& name, QPointF local);
    void fillStatusMenu();
    void openStatusMenu();
    void closeWindow(const std::string& id);
    /// The rectangle of a window that moves it when dragged; empty when it has none.
    Rect dragZone(const std::string& id);
    void followPointer(Point p);
    bool passwordInput(QMouseEvent* event);
    /** Hands the keys and clicks a window of the system's alerts, panels and lists received to its dialog; false
        for any other window. */
    bool dialogInput(const std::string& id, const InputEvent& event, const std::string& name);
    /// The part of the dialog drawn in window `id` under the point `at`; none where the drawing shows no part.
    std::optional<sim::SimDialogs::Spot> dialogSpot(const std::string& id, Point at);
    /// A press or release that passed the password dialog, into the simulated Mac's input.
    void sendButton(QMouseEvent* event, bool isDown);
    std::optional<std::uint16_t> keyCodeOf(const QKeyEvent& event) const;

    SimulatedMac& mac;
    QMenu menu;
    QTimer tick;
    std::optional<Move> moving;
    std::optional<std::string> closing;
    bool isOverPanel = false;
    /// The control of the program's window a press went to; the release goes there too.
    QPointer<QWidget> pressed;
};

} // namespace quarrow::gui
