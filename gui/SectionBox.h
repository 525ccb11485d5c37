#pragma once

#include <QWidget>

namespace quarrow::gui {

/** The rounded box behind a section's rows in a grouped form, with a line between each two rows that show. Its
    rows are the widgets of its layout; it follows the palette, light or dark. */
class SectionBox final : public QWidget {
public:
    /// The corners' radius, and how far the lines between rows stay from the box's sides.
    static constexpr int radius = 8;
    static constexpr int lineInset = 10;

    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quarrow::gui
