#pragma once

#include <QPainter>
#include <QRectF>
#include <functional>

#include "platform/Geometry.h"

namespace quarrow::sim {
class ElementNode;
} // namespace quarrow::sim

namespace quarrow::gui {

struct DesktopAppearance;

/** The windows of the simulated Mac's applications, each drawn from its accessibility tree: the body with its
    shadow, the title bar with the three buttons or a toolbar at the top, translucent sidebars, lists with the items
    the application read from disk, icon views, browsers, buttons, fields, pop-ups, sheets and web areas; and the
    desktop's icons. Only the rows of a list that lie in view are drawn. Coordinates are the world's points; every
    call is made under the world's lock. */
namespace WindowPainter {

/// How tall a title bar is, in points.
inline constexpr double titleBarHeight = 28;

/** How tall the strip at the top of a window is that holds its buttons and moves it when dragged: its title bar,
    or its toolbar when that lies at the top; 0 for a window without either (dialogs, panels). */
double barHeight(sim::ElementNode& window);
/// Where the close button of a window with that frame and bar lies (the other two follow 20 points apart).
QRectF closeButton(const Rect& frame, double barHeight = titleBarHeight);

/// The desktop's icons, each with its name below it.
void paintDesktop(QPainter& p, sim::ElementNode& desktop, const DesktopAppearance& a);
/** A window with everything in it; `paintContent`, when given, then draws over the window's content below its bar
    (clipped to the window's rounded frame). The window in front shows its buttons in colour and its title in the
    label colour. */
void paintWindow(QPainter& p, sim::ElementNode& window, bool isFront, const DesktopAppearance& a,
    const std::function<void(const QRectF& content)>& paintContent);

} // namespace WindowPainter

} // namespace quarrow::gui
