/*
 * Paints the chooser's current symbol, centred on a bezel, reading the chooser afresh at each
 * paint. Nothing here requests a repaint when the chooser changes.
 */
#include "gui/IconFaceButton.h"

#include <QPainter>

#include "gui/FormControls.h"
#include "gui/SymbolImages.h"
#include "ui/IconChooser.h"

namespace quarrow::gui {

IconFaceButton::IconFaceButton(IconChooser& chooser, QWidget* parent)
    : QPushButton(parent)
    , chooser(chooser)
{
    // In a dialog, an auto-default button can be triggered by Return; this one must not be.
    setAutoDefault(false);
    setFixedSize(int(IconChooser::Layout::faceWidth) + 20, 22);
}

void IconFaceButton::paintEvent(QPaintEvent*)
{
    const auto c = FormControls::colors(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bezel = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);
    p.setPen(QPen(c.bezelEdge, 0.8));
    // The pressed fill stays while the chooser is showing, even after the mouse button is up.
    p.setBrush(isDown() || chooser.isShowing()
            ? (FormControls::isDark(palette()) ? QColor(255, 255, 255, 60) : QColor(225, 225, 225))
            : c.bezel);
    p.drawRoundedRect(bezel, 5, 5);
    const auto tint = chooser.faceColor();
    // Without a tint the symbol takes the label colour, which follows the palette.
    const QColor color = tint ? resolvedColor(*tint, palette()) : c.label;
    const QRectF face(bezel.center().x() - IconChooser::Layout::faceWidth / 2,
        bezel.center().y() - IconChooser::Layout::faceHeight / 2, IconChooser::Layout::faceWidth,
        IconChooser::Layout::faceHeight);
    symbolImageOrFolder(chooser.symbol()).paint(p, face, color);
}

} // namespace quarrow::gui
