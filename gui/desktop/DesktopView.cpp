/*
 * Feeds Qt's mouse and key events into the simulated world and acts on what the world's windows
 * receive in return. The handlers map widget positions to world points and post them to
 * `events()`, but the share's password dialog gets first refusal while it shows. A 30 ms tick
 * collects the deliveries in followDeliveries(), which passes them to a text field, a dialog or a
 * Qt control, or uses them to move and close windows. A press and its release may arrive in
 * different ticks, so `pressed`, `moving` and `closing` carry the gesture between calls.
 */
#include "gui/desktop/DesktopView.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cctype>

#include "app/QuarrowApp.h"
#include "gui/IconPickerWindow.h"
#include "gui/PanelAppearance.h"
#include "gui/QtKeys.h"
#include "gui/QtMenuFill.h"
#include "gui/QtPanel.h"
#include "gui/SettingsWindow.h"
#include "gui/SetupWindow.h"
#include "gui/TourWindow.h"
#include "gui/desktop/AlertPainter.h"
#include "gui/desktop/DesktopAppearance.h"
#include "gui/desktop/DesktopPainter.h"
#include "gui/desktop/SimulatedMac.h"
#include "panel/HeadlessPanel.h"
#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "sim/AppRegistry.h"
#include "sim/Editor.h"
#include "sim/Finder.h"
#include "sim/Maya.h"
#include "sim/SimDialogs.h"
#include "sim/SimNetworkMounts.h"
#include "sim/World.h"
#include "sim/program/SimAppShell.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimPanelWindow.h"
#include "sim/program/SimPickerWindow.h"
#include "sim/program/SimProgram.h"
#include "storage/StoredDefaults.h"

namespace quarrow::gui {

namespace {

/// How often the view reads what the windows received and draws the screen again.
constexpr int tickMilliseconds = 30;

// The button's number in the simulated Mac, or -1 for one that has no counterpart. sendButton()
// drops negative results, so a number added here must not be negative.
std::int64_t buttonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return mouseButton::left;
    case Qt::RightButton:
        return mouseButton::right;
    case Qt::MiddleButton:
        return mouseButton::middle;
    case Qt::BackButton:
        return 3;
    case Qt::ForwardButton:
        return 4;
    default:
        return -1;
    }
}

/// The modifiers as the Mac's flags; Control stands for Command, as a Mac keyboard's Command sits where it is.
EventFlags flagsOf(Qt::KeyboardModifiers modifiers)
{
    // Flags add up: Shift and Control held together give `shift | command`. The Meta key takes
    // over the role of the Mac's Control.
    EventFlags flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= eventFlag::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= eventFlag::command;
    if (modifiers & Qt::AltModifier)
        flags |= eventFlag::option;
    if (modifiers & Qt::MetaModifier)
        flags |= eventFlag::control;
    return flags;
}

// A prefix test, so windows whose ids extend `rootId` count as the panel's too.
bool isPanelWindow(const std::string& id)
{
    return id.starts_with(sim::SimPanelWindow::rootId);
}

} // namespace

DesktopView::DesktopView(SimulatedMac& mac, QWidget* parent)
    : ScreenCanvas(mac.world(), &mac.program(), parent)
    , mac(mac)
{
    // Without tracking, Qt sends moves only while a button is held, and the simulated pointer
    // would stand still between clicks.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // Built afresh from the program's menu whenever it opens, at the extra or at the tray icon.
    QObject::connect(&menu, &QMenu::aboutToShow, this, [this] { fillStatusMenu(); });
    // openStatusMenu() sets the flag and followDeliveries() refuses to open the menu while it is
    // set, so it has to be cleared however the menu closes.
    QObject::connect(&menu, &QMenu::aboutToHide, this, [this] {
        isMenuOpen = false;
        update();
    });

    tick.setInterval(tickMilliseconds);
    QObject::connect(&tick, &QTimer::timeout, this, [this] {
        // The timer stops before the callback runs, so `onProgramQuit` is called once, and the
        // return keeps the steps below from working with a program that has ended.
        if (!this->mac.program().isRunning()) {
            tick.stop();
            menu.hide();
            if (onProgramQuit)
                onProgramQuit();
            return;
        }
        followProgramWindows();
        followDeliveries();
        // The extra left the menu bar (the setting turned off, or setup completed with it off): so does its menu.
        if (menu.isVisible() && !isStatusItemShown())
            menu.hide();
        update();
    });
    tick.start();
}

DesktopView::~DesktopView() = default;

// Returns true when the event fell on the password dialog, which tells sendButton() to keep it
// from the simulated input. A press inside is swallowed without effect; the left button's release
// on Connect or Cancel gives the answer. An event outside the dialog returns false and goes on as
// usual.
bool DesktopView::passwordInput(QMouseEvent* event)
{
    auto& mounts = mac.world().networkMounts();
    const auto screens = mac.world().windows().screens();
    // The dialog is placed by the first screen's frame, so the list must not be empty when
    // `front()` is called below.
    if (!mounts.isAuthenticationShowing() || screens.empty())
        return false;
    const Rect screen = screens.front().frame;
    const Point at = worldPoint(event->position());
    const QPointF p(at.x, at.y);
    if (!DesktopPainter::passwordDialog(screen).contains(p))
        return false;
    if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) {
        if (DesktopPainter::passwordConnectButton(screen).contains(p)) {
            mounts.answerAuthentication(password.toStdString());
            password.clear();
        } else if (DesktopPainter::passwordCancelButton(screen).contains(p)) {
            // `nullopt` means cancelled, which differs from an empty string: that is what Connect
            // sends when nothing was typed. Both answers clear the password so that the next
            // dialog starts empty.
            mounts.answerAuthentication(std::nullopt);
            password.clear();
        }
    }
    update();
    return true;
}

void DesktopView::mousePressEvent(QMouseEvent* event)
{
    sendButton(event, true);
}

void DesktopView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The Mac counts its own clicks: a second press is a press.
    mousePressEvent(event);
}

void DesktopView::mouseReleaseEvent(QMouseEvent* event)
{
    sendButton(event, false);
}

// Presses and releases share this path, so both are offered to the password dialog before they are
// posted. The event is accepted in either case, which keeps Qt from passing it on to the parent
// widget.
void DesktopView::sendButton(QMouseEvent* event, bool isDown)
{
    event->accept();
    if (passwordInput(event))
        return;
    const auto button = buttonOf(event->button());
    if (button < 0)
        return;
    auto& events = mac.world().events();
    const Point at = worldPoint(event->position());
    const auto flags = flagsOf(event->modifiers());
    if (isDown)
        events.mouseDown(button, at, flags);
    else
        events.mouseUp(button, at, flags);
}

// The world gets one event per move. With several buttons held, left wins over right and right
// over middle; with none of the three, it is a plain pointer move. The panel's tracking follows in
// all these cases, during drags too.
void DesktopView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const Point at = worldPoint(event->position());
    const auto buttons = event->buttons();
    auto& events = mac.world().events();
    if (buttons & Qt::LeftButton)
        events.mouseDrag(mouseButton::left, at, flagsOf(event->modifiers()));
    else if (buttons & Qt::RightButton)
        events.mouseDrag(mouseButton::right, at, flagsOf(event->modifiers()));
    else if (buttons & Qt::MiddleButton)
        events.mouseDrag(mouseButton::middle, at, flagsOf(event->modifiers()));
    else
        events.movePointer(at, flagsOf(event->modifiers()));
    followPointer(at);
}

// Compares the window now under the pointer with `isOverPanel` from the last move. The model hears
// of every move over the panel but of leaving it once, on the first move elsewhere.
void DesktopView::followPointer(Point p)
{
    // The panel's windows track the pointer over them, as windows do with their tracking areas.
    std::string id;
    {
        // The record is read under the world's lock, and its id is copied so that the model calls
        // below run after this lock is released.
        auto guard = mac.world().lock();
        if (const auto record = mac.world().windows().recordAt(p))
            id = record->id;
    }
    const bool isOver = isPanelWindow(id);
    auto& model = panel().model();
    if (isOver)
        model.pointerMoved(p);
    else if (isOverPanel)
        model.pointerExited();
    isOverPanel = isOver;
}

// No more moves arrive once the pointer is outside the widget, so followPointer() could not notice
// that the panel was left.
void DesktopView::leaveEvent(QEvent* event)
{
    if (isOverPanel)
        panel().model().pointerExited();
    isOverPanel = false;
    QWidget::leaveEvent(event);
}

// Scrolling goes straight to the panel's model and is dropped unless the last pointer move ended
// over the panel.
void DesktopView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const Point at = worldPoint(event->position());
    if (!isOverPanel)
        return;
    // A touchpad's pixels are the widget's, scaled from the world's points; a wheel's steps are points already.
    const double dy = !event->pixelDelta().isNull() ? -event->pixelDelta().y() / screenScale()
                                                    : -event->angleDelta().y() / 120.0 * 48;
    if (dy != 0)
        panel().model().scrolled(at, dy);
}

std::optional<std::uint16_t> DesktopView::keyCodeOf(const QKeyEvent& event) const
{
    return QtKeys::keyCodeOf(event);
}

// While the password dialog shows, keys edit `password` and do not reach the simulated Mac.
// Backspace on an empty password changes nothing, and a modifier pressed alone has empty text and
// so adds nothing.
void DesktopView::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (mac.world().networkMounts().isAuthenticationShowing()) {
        if (event->key() == Qt::Key_Backspace)
            password.chop(1);
        else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            mac.world().networkMounts().answerAuthentication(password.toStdString());
            password.clear();
        } else if (event->key() == Qt::Key_Escape) {
            mac.world().networkMounts().answerAuthentication(std::nullopt);
            password.clear();
        } else
            password += event->text();
        update();
        return;
    }
    if (const auto code = keyCodeOf(*event))
        mac.world().events().keyDown(*code, flagsOf(event->modifiers()));
}

void DesktopView::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    // A held key can come from Qt as repeated release and press pairs. Dropping the repeated
    // releases gives the Mac a run of key-downs ended by one key-up.
    if (event->isAutoRepeat() || mac.world().networkMounts().isAuthenticationShowing())
        return;
    if (const auto code = keyCodeOf(*event))
        mac.world().events().keyUp(*code, flagsOf(event->modifiers()));
}

bool DesktopView::focusNextPrevChild(bool)
{
    // Tab belongs to the Mac.
    return false;
}

// The zone is as wide as the window and as high as its title bar. A window without a bar gets a
// strip of 10 points at its top if its subrole is `AXDialog`; otherwise the height stays 0. This
// takes the world's lock itself.
Rect DesktopView::dragZone(const std::string& id)
{
    auto guard = mac.world().lock();
    auto* root = mac.world().windows().window(id);
    if (!root)
        return {};
    const Rect frame = root->frame();
    double height = DesktopPainter::barHeight(*root);
    if (height == 0 && root->text("AXSubrole") == "AXDialog")
        height = 10;
    return {frame.minX(), frame.minY(), frame.size.width, height};
}

// The application that owns the window closes it, so that its own state can follow. If the
// editor's or Maya's `close` returns false, the window server closes the window instead; a Finder
// window ends with the Finder's call.
void DesktopView::closeWindow(const std::string& id)
{
    if (mac.finder().target(id)) {
        mac.finder().closeWindow(id);
        return;
    }
    if (mac.editor().owns(id) && mac.editor().close(id))
        return;
    if (mac.maya().owns(id) && mac.maya().close(id))
        return;
    mac.world().windows().closeWindow(id);
}

// Replays a delivery as a Qt mouse event, with `local` measured from the top left of the window's
// widget. A press picks the deepest child there, or the window itself if there is none; drags and
// the release go to that same control even when the pointer has left it. Other delivery names are
// ignored.
void DesktopView::pressInProgramWindow(const std::string& id, const std::string& name, QPointF local)
{
    followProgramWindows();
    QWidget* window = programWindow(id);
    if (!window)
        return;
    QEvent::Type type;
    if (name == "left-down") {
        pressed = window->childAt(local.toPoint());
        if (!pressed)
            pressed = window;
        type = QEvent::MouseButtonPress;
    } else if (name == "left-up")
        type = QEvent::MouseButtonRelease;
    else if (name == "left-drag")
        type = QEvent::MouseMove;
    else
        return;
    // The QPointer turns null if the control was deleted since the press, and the rest of the
    // gesture is then dropped, as is a drag or release that had no press.
    QWidget* target = pressed.data();
    if (!target)
        return;
    const QPointF at = target->mapFrom(window, local);
    // Follows Qt's convention: `buttons` is the state after the event, so a release reports none
    // held, and a move names no button as its cause.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    if (type == QEvent::MouseButtonRelease)
        pressed = nullptr;
    update();
}

void DesktopView::fillStatusMenu()
{
    menu.clear();
    auto& program = mac.program();
    if (!program.isRunning())
        return;
    QtMenuFill::style(menu, PanelAppearance::of(isDark()));
    auto& queue = mac.world().runtime().mainQueue();
    // Chosen actions are queued rather than run inside the menu's own signal. The queue is
    // captured by reference, which holds because the Mac outlives this view.
    QtMenuFill::fill(menu, program.quarrowApp().menu().items, [&queue](std::function<void()> action) {
        if (action)
            queue.async(std::move(action));
    });
}

// The flag is set before the popup so that a second click delivered meanwhile does not open the
// menu again. The menu's left edge lines up with the extra, 2 points below the bar.
void DesktopView::openStatusMenu()
{
    if (!mac.program().isRunning())
        return;
    const auto bar = mac.world().windows().menuBarFrame();
    const QRectF item = DesktopPainter::statusItem(bar);
    isMenuOpen = true;
    update();
    menu.popup(mapToGlobal(widgetPoint({item.left(), bar.maxY() + 2})));
}

// Hit-tests against the same geometry the painters use, in coordinates that start at the window's
// top left corner. Alerts are matched by window id and answer with a button's index; the other
// dialogs have cancel, confirm and rows.
std::optional<sim::SimDialogs::Spot> DesktopView::dialogSpot(const std::string& id, Point at)
{
    using Part = sim::SimDialogs::Spot::Part;
    auto& dialogs = mac.world().dialogs();
    const auto setup = mac.world().windows().windowSetup(id);
    if (!setup)
        return std::nullopt;
    const QPointF local(at.x - setup->frame.minX(), at.y - setup->frame.minY());
    if (id.starts_with(sim::SimDialogs::alertIdPrefix)) {
        for (const auto& alert : dialogs.shownAlerts())
            if (alert.windowId == id)
                if (const auto button = AlertPainter::buttonAt(alert.request, DesktopAppearance::of(isDark()), local))
                    return sim::SimDialogs::Spot{Part::button, *button};
        return std::nullopt;
    }
    const auto g = SheetPainter::geometry(QRectF(0, 0, setup->frame.size.width, setup->frame.size.height));
    if (g.cancel.contains(local))
        return sim::SimDialogs::Spot{Part::cancel};
    if (g.confirm.contains(local))
        return sim::SimDialogs::Spot{Part::confirm};
    // A list's rows start where a panel's field would be; a panel's below its field.
    const double rowsTop = (id.starts_with(sim::SimDialogs::listIdPrefix) ? g.field.top() : g.list.top()) + 4;
    // The test against `rowsTop` also keeps a negative number out of the unsigned cast. If rows
    // were 20 points high and began at 104, a click at 150 would give 46 / 20, cut to 2: the third
    // row.
    if (local.y() >= rowsTop && g.list.contains(local))
        return sim::SimDialogs::Spot{Part::row, std::size_t((local.y() - rowsTop) / g.rowHeight)};
    return std::nullopt;
}

// Returns true for every dialog window, even if the event hit nothing, so that the caller does not
// go on to drag or close it as an ordinary window.
bool DesktopView::dialogInput(const std::string& id, const InputEvent& event, const std::string& name)
{
    if (!sim::SimDialogs::isDialogWindow(id))
        return false;
    auto& dialogs = mac.world().dialogs();
    if (event.type == EventType::keyDown)
        dialogs.keyDown(id, event.keyCode, event.flags);
    else if (name == "left-down" || name == "left-up")
        if (const auto spot = dialogSpot(id, event.location))
            dialogs.click(id, *spot, name == "left-down");
    update();
    return true;
}

// Takes the menu bar's deliveries first, then those of each window. A window's delivery goes to
// the first taker: a text field for the panel, picker or an open popover, then a dialog, then the
// handling of ordinary windows.
void DesktopView::followDeliveries()
{
    auto& world = mac.world();
    auto& events = world.events();
    for (const auto& delivery : events.takeDeliveries(sim::WindowServer::menuBarId)) {
        const auto bar = world.windows().menuBarFrame();
        const QPointF at(delivery.event.location.x, delivery.event.location.y);
        if (delivery.name == "left-down" && DesktopPainter::statusItem(bar).contains(at) && !isMenuOpen
            && isStatusItemShown())
            openStatusMenu();
    }
    for (const auto& id : world.windows().windowIds()) {
        for (const auto& delivery : events.takeDeliveries(id)) {
            const Point at = delivery.event.location;
            // While the settings window has a popover, all its deliveries end in the branch below,
            // so clicks neither reach its controls nor move or close it.
            auto* popover
                = id == sim::SimAppShell::settingsId && settingsWindow() ? settingsWindow()->popover() : nullptr;
            if (isPanelWindow(id) || id == sim::SimPickerWindow::windowId || popover) {
                // Keys the panel or the picker received go on to its text field; Return and Escape they handled.
                const auto& e = delivery.event;
                if (e.type != EventType::keyDown || e.keyCode == keyCode::returnKey || e.keyCode == keyCode::keypadEnter
                    || e.keyCode == keyCode::escape)
                    continue;
                QLineEdit* field = popover ? popover->searchField()
                    : isPanelWindow(id)    ? panel().keyField()
                    : picker()             ? &picker()->searchField()
                                           : nullptr;
                if (!field)
                    continue;
                // The field acts on the key for Backspace and the arrows, and on the event's text
                // for a typed character, whose key stays unknown. Keys that are neither are
                // skipped.
                int key = Qt::Key_unknown;
                QString text;
                if (e.keyCode == keyCode::deleteKey)
                    key = Qt::Key_Backspace;
                else if (e.keyCode == keyCode::leftArrow)
                    key = Qt::Key_Left;
                else if (e.keyCode == keyCode::rightArrow)
                    key = Qt::Key_Right;
                else if (const auto typed = typedCharacter(e.keyCode, e.flags))
                    text = QString::fromUcs4(&*typed, 1);
                else
                    continue;
                // No modifiers are passed on: typedCharacter() has already applied them to the
                // text, and an arrow moves the caret without selecting.
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
                QApplication::sendEvent(field, &press);
                continue;
            }
            if (dialogInput(id, delivery.event, delivery.name))
                continue;
            const auto setup = world.windows().windowSetup(id);
            if (!setup)
                continue;
            const QPointF p(at.x, at.y);
            double bar = 0;
            {
                // The lock is held just for reading the bar's height, which stays 0 if the window
                // has gone.
                auto guard = world.lock();
                if (auto* root = world.windows().window(id))
                    bar = DesktopPainter::barHeight(*root);
            }
            // The widget begins below the title bar. For a window at (100, 50) with a bar of 28, a
            // click at (130, 90) lands at (30, 12) in the widget.
            if (programWindow(id))
                pressInProgramWindow(
                    id, delivery.name, QPointF(at.x - setup->frame.minX(), at.y - setup->frame.minY() - bar));
            // A press either arms the close button, with a margin of 2 points, or starts a move.
            // In a window with a bar, the leftmost 76 points do not start one: with the window's
            // left edge at 200, a drag has to begin at 276 or further right.
            if (delivery.name == "left-down") {
                moving.reset();
                closing.reset();
                if (bar > 0 && DesktopPainter::closeButton(setup->frame, bar).adjusted(-2, -2, 2, 2).contains(p))
                    closing = id;
                else if (const Rect zone = dragZone(id);
                         zone.contains(at) && !(at.x < setup->frame.minX() + 76 && bar > 0))
                    moving = Move{id, at, setup->frame};
            } else if (delivery.name == "left-drag" && moving && moving->window == id) {
                // Each step starts from the frame at the time of the press, so offsets do not add
                // up over many drags. The top stays below the menu bar: a frame at 90 grabbed at
                // 100 and dragged to 20 would go to 10, but with a bar ending at 24 it stops
                // there.
                Rect frame = moving->frame;
                frame.origin.x += at.x - moving->grab.x;
                frame.origin.y
                    = std::max(world.windows().menuBarFrame().maxY(), frame.origin.y + at.y - moving->grab.y);
                world.windows().setWindowFrame(id, frame);
            } else if (delivery.name == "left-up") {
                // The window closes if press and release both fell on its close button; a release
                // elsewhere cancels. Either way the gesture ends here.
                if (closing == id && DesktopPainter::closeButton(setup->frame, bar).adjusted(-2, -2, 2, 2).contains(p))
                    closeWindow(id);
                closing.reset();
                moving.reset();
            }
        }
    }
}

} // namespace quarrow::gui
