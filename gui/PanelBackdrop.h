#pragma once

#include <QRect>
#include <QRectF>
#include <QRegion>

#include "platform/Geometry.h"

class QPainter;
class QWidget;

namespace quarrow::gui {

struct PanelAppearance;

/** The panel's body: a rounded rectangle of the panel material with a hairline edge and a soft shadow under it, and
    the capsules of the top bar. Drawing only; the shadow is blurred once per appearance and screen scale and then
    stretched, so a panel of any size costs a few image blits. */
namespace PanelBackdrop {

/// How far the shadow reaches outside the backdrop on each side, in points: the margin a panel window keeps.
struct ShadowMargins {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
ShadowMargins shadowMargins();

/// The whole pixels of the window that shows a body at `frame` (global points) with its shadow around it.
QRect windowRect(const Rect& frame);

/** Cuts a top-level window to the rounded shape of the body that `draw` fills at `body` (in the window's
    coordinates), or takes the cut away again. For screens that cannot show a window's clear pixels (an X11 session
    without a compositing manager), where the shadow would show as a black frame. The cut is one bit a pixel: a pixel
    stays when the body covers at least half of it, so nothing of the window shows beyond the body's anti-aliased
    rim, and the body fills every pixel that stays (see `draw`). */
void cutToBody(QWidget& window, const QRectF& body, bool cuts);
/// The pixels (points) of a window of `size` that `cutToBody` keeps for a body at `body`.
QRegion bodyShape(QSize size, const QRectF& body);

/** Draws the shadow and the backdrop filling `rect` (the panel's frame in the painter's coordinates). On an `opaque`
    surface (a window cut to its body, on a screen that cannot show through it) the material is drawn in its own
    colour at full strength and without the shadow: nothing under the window would show through it, and clearing such
    a surface leaves black. */
void draw(QPainter& painter, const QRectF& rect, const PanelAppearance& appearance, bool opaque = false);

/** Draws a capsule (fully rounded ends) filling `rect`: the resting fill, plus half a step while hovered and a full
    step while pressed. */
void drawCapsule(QPainter& painter, const QRectF& rect, const PanelAppearance& appearance, bool isHovered = false,
    bool isPressed = false);

} // namespace PanelBackdrop

} // namespace quarrow::gui
