/*
 * Lays the chooser's tints out as a row of circles, paints them and turns a mouse release into a
 * choice of tint. Painting and hit testing both ask the chooser for its swatches afresh and place
 * them with `swatchRect`, so the two agree. The widget's size is set once, so the number of
 * swatches must stay what it was at construction.
 */
#include "gui/SwatchRow.h"

#include <QMouseEvent>
#include <QPainter>

#include "gui/FormControls.h"
#include "gui/SymbolImages.h"
#include "ui/IconChooser.h"

namespace quarrow::gui {

using Layout = IconChooser::Layout;

SwatchRow::SwatchRow(IconChooser& chooser, QWidget* parent)
    : QWidget(parent)
    , chooser(chooser)
{
    const int step = int(Layout::swatch + 2 * Layout::swatchPadding);
    setFixedSize(step * int(chooser.swatches().size()), step);
}

QRectF SwatchRow::swatchRect(int index) const
{
    const qreal step = Layout::swatch + 2 * Layout::swatchPadding;
    return {index * step + Layout::swatchPadding, Layout::swatchPadding, Layout::swatch, Layout::swatch};
}

void SwatchRow::paintEvent(QPaintEvent*)
{
    const auto c = FormControls::colors(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto list = chooser.swatches();
    for (int i = 0; i < int(list.size()); ++i) {
        const QRectF circle = swatchRect(i);
        p.setPen(Qt::NoPen);
        p.setBrush(resolvedColor(list[std::size_t(i)].color, palette()));
        // The fill stops 1.5 inside the swatch and the ring reaches 1 inside it, which leaves a
        // gap of 0.5 between them.
        p.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
        if (list[std::size_t(i)].isCurrent) {
            QColor ring = c.label;
            ring.setAlphaF(Layout::ringOpacity);
            p.setPen(QPen(ring, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
        }
    }
}

void SwatchRow::mouseReleaseEvent(QMouseEvent* event)
{
    const auto list = chooser.swatches();
    // The target is 2 larger on each side than the swatch; where targets overlap, the lower index
    // wins.
    for (int i = 0; i < int(list.size()); ++i)
        if (swatchRect(i).adjusted(-2, -2, 2, 2).contains(event->position())) {
            chooser.chooseTint(list[std::size_t(i)].name);
            return;
        }
}

} // namespace quarrow::gui
