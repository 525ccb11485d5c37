#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <string>

#include "platform/Geometry.h"

namespace quarrow::gui {

struct DesktopAppearance;

/** The shapes the simulated desktop draws its parts with, in the Mac's manner: text cut to its box, soft shadows,
    the folder and document icons, chevrons, push buttons and text fields. Coordinates are the world's points. */
namespace DesktopShapes {

QRectF rectOf(const Rect& r);
QString qs(const std::string& text);

/// `text` in `r`, cut with an ellipsis where it does not fit.
void drawText(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& colour,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
/// The shadow under a window or menu of that frame; a strong one under the window in front.
void drawShadow(QPainter& p, const QRectF& r, double radius, bool isStrong);
/// A window, sheet or menu of that frame: its shadow, then its rounded body in `fill` with the window border.
void drawSurface(
    QPainter& p, const QRectF& r, double radius, const QColor& fill, bool isStrong, const DesktopAppearance& a);
/// A folder in the Mac's blue: a tab and a body, with a lighter front.
void drawFolder(QPainter& p, const QRectF& r, const DesktopAppearance& a);
/// A document: a white page with a folded corner.
void drawDocument(QPainter& p, const QRectF& r, const DesktopAppearance& a);
/// A folder for an item whose URL ends with "/" (or that has none), else a document.
void drawItemIcon(QPainter& p, const QRectF& r, const std::string& url, const DesktopAppearance& a);
/// A chevron centred on `c`, pointing left or right.
void drawChevron(QPainter& p, const QPointF& c, bool pointsLeft, const QColor& colour);
/// A push button; the default one filled with the accent colour.
void drawButton(QPainter& p, const QRectF& r, const QString& title, bool isDefault, const DesktopAppearance& a);
/// A text field showing `text`, else `placeholder` in the secondary colour.
void drawField(
    QPainter& p, const QRectF& r, const QString& text, const QString& placeholder, const DesktopAppearance& a);
/// A filled, borderless rounded rectangle: a selection or a highlight.
void fillRounded(QPainter& p, const QRectF& r, const QColor& color, double radius);

} // namespace DesktopShapes

} // namespace quarrow::gui
