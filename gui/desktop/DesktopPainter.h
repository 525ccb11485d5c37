#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/desktop/WindowPainter.h"
#include "platform/Geometry.h"

namespace quarrow::sim {
class ElementNode;
class World;
} // namespace quarrow::sim

namespace quarrow::gui {

struct DesktopAppearance;

/** Draws the screen of a simulated Mac as a Mac user knows it: the wallpaper and desktop icons, the menu bar with the
    frontmost application's menus and the status items, and every window on screen back to front, each from its
    accessibility tree (title bars with the three buttons, toolbars, translucent sidebars, lists with the items the
    application read from disk, buttons, fields, pop-ups, sheets). The program's own panels are left out: the real
    panel draws them. Coordinates are the world's global points. */
class DesktopPainter final {
public:
    /// What the painter needs beyond the world.
    struct Extras {
        /// The items of the program's context menu while it shows (separators as "-").
        std::vector<std::string> contextMenuTitles;
        /// Whether the program's menu-bar extra is in the menu bar; it is highlighted while its menu is open.
        bool isStatusItemShown = true;
        bool isStatusItemOpen = false;
        /// The time the menu bar shows.
        QString clock;
        /// A share's password dialog: the server it asks for, and the dots typed so far.
        std::optional<std::string> passwordServer;
        int passwordLength = 0;
        /** Draws the content (below the title bar) of a window of the program that the front end draws itself, in
            the window's place among the others; false for a window it does not draw. Called under the world's lock. */
        std::function<bool(QPainter&, const std::string& id, const QRectF& content)> paintProgramContent;
    };

    /// How tall a title bar is, in points.
    static constexpr double titleBarHeight = WindowPainter::titleBarHeight;

    /// Draws the whole screen; holds the world's lock while it reads the trees.
    static void paint(QPainter& painter, sim::World& world, const DesktopAppearance& a, const Extras& extras);

    /** How tall the strip at the top of a window is that holds its buttons and moves it when dragged: its title
        bar, or its toolbar when that lies at the top; 0 for a window without either (dialogs, panels). Under the
        world's lock. */
    static double barHeight(sim::ElementNode& window);
    /// Where the close button of a window with that frame and bar lies (the other two follow 20 points apart).
    static QRectF closeButton(const Rect& frame, double barHeight = titleBarHeight);
    /// Where the password dialog stands on a screen of that frame, and its buttons.
    static QRectF passwordDialog(const Rect& screen);
    static QRectF passwordConnectButton(const Rect& screen);
    static QRectF passwordCancelButton(const Rect& screen);
    /// Where the menu-bar extra of the program sits in a menu bar of that frame.
    static QRectF statusItem(const Rect& menuBar);
};

} // namespace quarrow::gui
