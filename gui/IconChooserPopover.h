#pragma once

#include <QWidget>
#include <string>

class QLineEdit;
class QPushButton;
class QScrollArea;

namespace quarrow {
class IconChooser;
} // namespace quarrow

namespace quarrow::gui {

class SwatchRow;
class SymbolGrid;

/** The popover of an icon chooser: the search field, the grid of symbols and the row of "Standard" and the tint
    swatches. Draws the chooser's state and hands every choice to it. */
class IconChooserPopover final : public QWidget {
public:
    IconChooserPopover(IconChooser& chooser, QWidget* parent);
    void refresh();
    /// Where the arrow points, in the popover's coordinates.
    void setArrowX(int x);
    QSize sizeHint() const override;

    // The parts, for tests.
    QLineEdit* searchField() const { return search; }
    QPushButton* standardButton() const { return standard; }
    /// Clicks the grid's cell of that symbol, as the pointer would; false when the grid does not show it.
    bool clickSymbol(const std::string& symbol);
    /// Clicks the swatch of that tint (empty for none); false when there is none.
    bool clickSwatch(const std::string& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconChooser& chooser;
    QLineEdit* search = nullptr;
    SymbolGrid* grid = nullptr;
    QScrollArea* scroller = nullptr;
    QPushButton* standard = nullptr;
    SwatchRow* swatches = nullptr;
    int arrowX = 0;
};

} // namespace quarrow::gui
