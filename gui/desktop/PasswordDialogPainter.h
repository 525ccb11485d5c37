#pragma once

#include <QPainter>
#include <QRectF>
#include <string>

#include "platform/Geometry.h"

namespace quarrow::gui {

struct DesktopAppearance;

/** The dialog a share's server shows to ask for a name and a password: a server glyph, the question naming the
    server, the name and password fields (the password as dots) and Cancel and Connect. It stands centred near the
    top of the main screen. Coordinates are the world's points. */
namespace PasswordDialogPainter {

/// Where the dialog stands on a screen of that frame, and its buttons.
QRectF frame(const Rect& screen);
QRectF connectButton(const Rect& screen);
QRectF cancelButton(const Rect& screen);
/// Draws the dialog asking for `server`, with `length` characters typed into the password field.
void paint(QPainter& p, const Rect& screen, const std::string& server, int length, const DesktopAppearance& a);

} // namespace PasswordDialogPainter

} // namespace quarrow::gui
