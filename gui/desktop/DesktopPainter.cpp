/*
 * Composes a whole simulated screen on one painter by walking the world's window stack and
 * choosing a drawing routine per record. `paint` takes the world's lock first and keeps it until
 * it returns, so the screen list, the stack and the element trees are read as one consistent
 * state. It lays down wallpaper, then the records from back to front, then the password dialog on
 * top. Context menus and the screenshot tool are drawn by helpers here; ordinary windows, the
 * desktop and the menu bar go to their own painters. The remaining methods forward geometry
 * questions to those same painters, so callers that need positions share their measures.
 */
#include "gui/desktop/DesktopPainter.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>

#include "gui/desktop/DesktopAppearance.h"
#include "gui/desktop/DesktopShapes.h"
#include "gui/desktop/MenuBarPainter.h"
#include "gui/desktop/PasswordDialogPainter.h"
#include "gui/desktop/WindowPainter.h"
#include "sim/AppRegistry.h"
#include "sim/ElementNode.h"
#include "sim/ScreenshotTool.h"
#include "sim/World.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimPanelWindow.h"
#include "sim/program/SimPickerWindow.h"

namespace quarrow::gui {

namespace {

using namespace DesktopShapes;
using WindowRecord = sim::WindowServer::WindowRecord;

// Lays a diagonal two-colour gradient and then a white glow centred at 70% of the width and 35% of
// the height. The glow's alpha falls to 0 at half the width from its centre, so filling the whole
// rectangle with it leaves no visible edge.
void paintWallpaper(QPainter& p, const QRectF& r, const DesktopAppearance& a)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, a.wallpaperTop);
    g.setColorAt(1, a.wallpaperBottom);
    p.fillRect(r, g);
    QRadialGradient glow(QPointF(r.left() + r.width() * 0.7, r.top() + r.height() * 0.35), r.width() * 0.5);
    glow.setColorAt(0, QColor(255, 255, 255, a.isDark ? 36 : 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
}

// Walks down the titles with a running `y`, starting 2 points below the top. A "-" draws a 1-point
// line in the middle of its row and advances by `separatorHeight`; other titles advance by
// `itemHeight`. Both heights come from `SimContextMenus`, and `frame` is taken as given: rows are
// not clipped or squeezed to fit it.
void paintContextMenu(
    QPainter& p, const Rect& frame, const std::vector<std::string>& titles, const DesktopAppearance& a)
{
    const QRectF r = rectOf(frame);
    drawSurface(p, r, 7, a.menuBackground, true, a);
    double y = r.top() + 2;
    for (const auto& title : titles) {
        if (title == "-") {
            p.fillRect(
                QRectF(r.left() + 10, y + sim::SimContextMenus::separatorHeight / 2, r.width() - 20, 1), a.separator);
            y += sim::SimContextMenus::separatorHeight;
            continue;
        }
        drawText(p, QRectF(r.left() + 20, y, r.width() - 30, sim::SimContextMenus::itemHeight), qs(title), a.systemFont,
            a.label);
        y += sim::SimContextMenus::itemHeight;
    }
}

void paintScreenshotTool(QPainter& p, const Rect& frame, const DesktopAppearance& a)
{
    const QRectF r = rectOf(frame);
    drawShadow(p, r, 12, true);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 44, 230));
    p.drawRoundedRect(r, 12, 12);
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.3));
    p.setBrush(Qt::NoBrush);
    // The cell shrinks with a low bar: 34 points from a height of 46 up, less below that. At 34 an
    // icon is 26 by 20 and the icons start 44 points apart.
    const double cell = std::min(34.0, r.height() - 12);
    for (int i = 0; i < 5; ++i) {
        const QRectF icon(r.left() + 16 + i * (cell + 10), r.center().y() - cell / 2 + 6, cell - 8, cell - 14);
        // Stops before an icon would come within 80 points of the right edge, where the label
        // goes. With full-size cells the fifth icon ends 218 points from the left, so a bar
        // narrower than 298 points shows fewer than five.
        if (icon.right() > r.right() - 80)
            break;
        // The third icon gets a dashed outline; the solid pen is set again after the icon is
        // drawn, so the dashes don't carry over to the next.
        if (i == 2)
            p.setPen(QPen(QColor(255, 255, 255, 210), 1.3, Qt::DashLine));
        p.drawRoundedRect(icon, 2, 2);
        p.setPen(QPen(QColor(255, 255, 255, 210), 1.3));
    }
    drawText(p, QRectF(r.right() - 90, r.top(), 76, r.height()), QStringLiteral("Capture"), a.systemFont, Qt::white,
        Qt::AlignCenter);
    p.restore();
}

/// The program's panels and its icon picker: real widgets drawn over the screen, not painted here.
bool isProgramPanel(const std::string& id)
{
    // Panels are matched by prefix, so ids that extend `rootId` count too; the picker must match
    // its id exactly.
    return id.starts_with(sim::SimPanelWindow::rootId) || id == sim::SimPickerWindow::windowId;
}

} // namespace

double DesktopPainter::barHeight(sim::ElementNode& window)
{
    return WindowPainter::barHeight(window);
}

QRectF DesktopPainter::closeButton(const Rect& frame, double barHeight)
{
    return WindowPainter::closeButton(frame, barHeight);
}

// `paint` puts the dialog on the first screen, so pass that screen's frame here, and to the two
// button methods below, to get the place where it is drawn.
QRectF DesktopPainter::passwordDialog(const Rect& screen)
{
    return PasswordDialogPainter::frame(screen);
}

QRectF DesktopPainter::passwordConnectButton(const Rect& screen)
{
    return PasswordDialogPainter::connectButton(screen);
}

QRectF DesktopPainter::passwordCancelButton(const Rect& screen)
{
    return PasswordDialogPainter::cancelButton(screen);
}

// `paint` draws the bar in the window server's `menuBarFrame()`; pass the same rectangle for a
// position that agrees with the picture.
QRectF DesktopPainter::statusItem(const Rect& menuBar)
{
    return MenuBarPainter::statusItem(menuBar);
}

void DesktopPainter::paint(QPainter& p, sim::World& world, const DesktopAppearance& a, const Extras& extras)
{
    auto guard = world.lock();
    auto& server = world.windows();
    const auto screens = server.screens();
    for (const auto& screen : screens)
        paintWallpaper(p, rectOf(screen.frame), a);

    const auto stack = server.stack();
    std::shared_ptr<const WindowRecord> front;
    // The stack runs front to back, so the first match is the topmost one. It must be an on-screen
    // window with a tree, at the normal level, owned by the frontmost application; higher-level
    // windows are passed over. Without a match `front` stays null and no window is drawn as the
    // active one.
    for (const auto& record : stack)
        if (record->kind == sim::WindowServer::WindowKind::window && record->isOnScreen && record->root
            && record->layer == windowLevel::normal && record->pid == world.apps().frontmostPid()) {
            front = record;
            break;
        }
    const std::int32_t program = world.apps().ownPid();
    // Reversed, so that nearer windows paint over those behind them.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const auto& record = *it;
        if (!record->isOnScreen || record->alpha <= 0)
            continue;
        switch (record->kind) {
        case sim::WindowServer::WindowKind::desktop:
            if (record->root)
                WindowPainter::paintDesktop(p, *record->root, a);
            break;
        case sim::WindowServer::WindowKind::menuBar: {
            std::string appName = "Finder";
            // "Finder" stays as the name when the frontmost pid belongs to no known application.
            if (const auto app = world.apps().app(world.apps().frontmostPid()))
                appName = app->name;
            using MenuBarPainter::StatusItem;
            // Hidden wins: an item that isn't shown stays hidden even if `isStatusItemOpen` is
            // set.
            const auto item = !extras.isStatusItemShown ? StatusItem::hidden
                : extras.isStatusItemOpen               ? StatusItem::open
                                                        : StatusItem::shown;
            MenuBarPainter::paint(p, server.menuBarFrame(), appName, extras.clock, item, a);
            break;
        }
        case sim::WindowServer::WindowKind::window: {
            if (!record->root)
                break;
            // The special cases come before the general drawing, and each `break` leaves the
            // switch, not the loop, so the windows nearer the front still get painted. The pid is
            // compared as well as the id, so another application's window with the same id is
            // drawn as an ordinary one.
            if (record->pid == program && record->id == sim::SimContextMenus::windowId) {
                paintContextMenu(p, record->root->frame(), extras.contextMenuTitles, a);
                break;
            }
            if (record->pid == program && isProgramPanel(record->id))
                break;
            if (record->id == sim::ScreenshotTool::windowId) {
                paintScreenshotTool(p, record->root->frame(), a);
                break;
            }
            std::function<void(const QRectF&)> content;
            // The closure holds references to the painter, the record and `extras`, so it is valid
            // for this pass only. For other applications' windows `content` stays empty.
            if (record->pid == program && extras.paintProgramContent)
                content = [&](const QRectF& area) { extras.paintProgramContent(p, record->id, area); };
            p.save();
            // Opacity is set on the shared painter, so it also fades what the content callback
            // draws; `restore` brings it back for the next record.
            if (record->alpha < 1)
                p.setOpacity(record->alpha);
            WindowPainter::paintWindow(p, *record->root, record == front, a, content);
            p.restore();
            break;
        }
        }
    }
    // Painted after the loop so that it covers every window. The check for an empty screen list
    // guards `front()`, which needs at least one element.
    if (extras.passwordServer && !screens.empty())
        PasswordDialogPainter::paint(p, screens.front().frame, *extras.passwordServer, extras.passwordLength, a);
}

} // namespace quarrow::gui
