/*
 * Shows a list of symbol names as a grid, paints it and passes a clicked name to the chooser.
 * `setSymbols` replaces the list and resizes the widget; painting and hit testing then share
 * `cellRect`, so a cell is hit where it is drawn. The hovered index is the one piece of pointer
 * state, and a change to it asks for a repaint.
 */
#include "gui/SymbolGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "gui/FormControls.h"
#include "gui/SymbolImages.h"
#include "ui/IconChooser.h"

namespace quarrow::gui {

using Layout = IconChooser::Layout;

SymbolGrid::SymbolGrid(IconChooser& chooser, QWidget* parent)
    : QWidget(parent)
    , chooser(chooser)
{
    // Without tracking, move events arrive only while a button is held, and the hover background
    // would not follow the pointer.
    setMouseTracking(true);
}

void SymbolGrid::setSymbols(std::vector<std::string> names)
{
    symbols = std::move(names);
    // Rounds up, so one symbol more than a full row opens a new row. An empty list gives 0 rows,
    // and the height is then held at 1.
    const int rows = (int(symbols.size()) + Layout::columns - 1) / Layout::columns;
    setFixedSize(int(Layout::columns * Layout::cell + (Layout::columns - 1) * Layout::cellSpacing),
        std::max(1, int(rows * Layout::cell + std::max(0, rows - 1) * Layout::cellSpacing)));
    update();
}

QRectF SymbolGrid::cellRect(int index) const
{
    const int row = index / Layout::columns;
    const int column = index % Layout::columns;
    return {column * (Layout::cell + Layout::cellSpacing), row * (Layout::cell + Layout::cellSpacing), Layout::cell,
        Layout::cell};
}

int SymbolGrid::indexOf(const std::string& name) const
{
    for (int i = 0; i < int(symbols.size()); ++i)
        if (symbols[std::size_t(i)] == name)
            return i;
    return -1;
}

void SymbolGrid::paintEvent(QPaintEvent*)
{
    const auto c = FormControls::colors(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto current = chooser.symbol();
    const auto tint = chooser.faceColor();
    const QColor color = tint ? resolvedColor(*tint, palette()) : c.label;
    for (int i = 0; i < int(symbols.size()); ++i) {
        const QRectF cell = cellRect(i);
        if (symbols[std::size_t(i)] == current || i == hovered) {
            QColor fill = c.accent;
            // A cell that is both current and hovered gets the stronger, current look.
            fill.setAlphaF(symbols[std::size_t(i)] == current ? Layout::selectionOpacity : 0.1);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(cell, Layout::selectionRadius, Layout::selectionRadius);
        }
        if (auto image = symbolImage(symbols[std::size_t(i)], Layout::cellSymbolSize))
            image->paint(p, cell, color);
    }
}

void SymbolGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Between cells this is -1, which clears the hover background.
    const int index = at(event->position());
    if (index != hovered) {
        hovered = index;
        update();
    }
}

void SymbolGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = at(event->position());
    if (index >= 0)
        chooser.choose(symbols[std::size_t(index)]);
}

void SymbolGrid::leaveEvent(QEvent*)
{
    hovered = -1;
    update();
}

int SymbolGrid::at(QPointF point) const
{
    for (int i = 0; i < int(symbols.size()); ++i)
        if (cellRect(i).contains(point))
            return i;
    return -1;
}

} // namespace quarrow::gui
