#pragma once

#include <QRectF>
#include <QWidget>
#include <string>
#include <vector>

namespace quarrow {
class IconChooser;
} // namespace quarrow

namespace quarrow::gui {

/** The icon popover's grid: `IconChooser::Layout::columns` columns of cells, the current symbol's and the hovered
    one's on a faint accent background; a click on a cell chooses its symbol. The chooser must outlive it. */
class SymbolGrid final : public QWidget {
public:
    SymbolGrid(IconChooser& chooser, QWidget* parent);

    /// Shows `names`, sized to hold them all.
    void setSymbols(std::vector<std::string> names);
    /// Where the cell at `index` lies, in the grid's coordinates.
    QRectF cellRect(int index) const;
    /// The index of the cell showing `name`; -1 when none does.
    int indexOf(const std::string& name) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int at(QPointF point) const;

    IconChooser& chooser;
    std::vector<std::string> symbols;
    int hovered = -1;
};

} // namespace quarrow::gui
