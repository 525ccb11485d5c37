/*
 * Paints a rounded box and, in one pass over the layout's items, a line in the gap between
 * neighbouring visible widgets.
 */
#include "gui/SectionBox.h"

#include <QLayout>
#include <QPainter>

#include "gui/FormControls.h"

namespace quarrow::gui {

void SectionBox::paintEvent(QPaintEvent*)
{
    const auto c = FormControls::colors(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.boxEdge, 1));
    p.setBrush(c.box);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QWidget* previous = nullptr;
    for (int i = 0; layout() && i < layout()->count(); ++i) {
        auto* child = layout()->itemAt(i)->widget();
        if (!child || !child->isVisible())
            continue;
        if (previous && previous->geometry().bottom() < child->geometry().top()) {
            // A rect's bottom is its last pixel row, hence the added 1: bottom 30 and top 32 give
            // 31.5, the centre of pixel row 31.
            const qreal y = (previous->geometry().bottom() + child->geometry().top() + 1) / 2.0;
            p.setPen(QPen(c.separator, 1));
            p.drawLine(QPointF(lineInset, y), QPointF(width() - lineInset, y));
        }
        previous = child;
    }
}

} // namespace quarrow::gui
