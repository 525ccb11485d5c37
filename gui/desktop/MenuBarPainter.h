#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>
#include <string>

#include "platform/Geometry.h"

namespace quarrow::gui {

struct DesktopAppearance;

/** The simulated Mac's menu bar: the Apple menu, the frontmost application's name in bold and its menus, the clock
    at the right and, before it, the program's menu-bar extra (a folder with a star) while it is in the bar.
    Coordinates are the world's points. */
namespace MenuBarPainter {

/// Where the menu-bar extra of the program sits in a menu bar of that frame.
QRectF statusItem(const Rect& menuBar);
/// How the program's extra stands in the bar: out of it, in it, or in it with its menu open (highlighted).
enum class StatusItem { hidden, shown, open };
/// Draws the bar of that frame for the application named `appName`.
void paint(QPainter& p, const Rect& frame, const std::string& appName, const QString& clock, StatusItem statusItem,
    const DesktopAppearance& a);

} // namespace MenuBarPainter

} // namespace quarrow::gui
