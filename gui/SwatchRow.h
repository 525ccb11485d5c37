#pragma once

#include <QRectF>
#include <QWidget>

namespace quarrow {
class IconChooser;
} // namespace quarrow

namespace quarrow::gui {

/** The icon popover's swatches: one filled circle per tint of the chooser, the current one ringed; a click on one
    chooses its tint. The chooser must outlive it. */
class SwatchRow final : public QWidget {
public:
    SwatchRow(IconChooser& chooser, QWidget* parent);

    /// Where the swatch at `index` lies, in the row's coordinates.
    QRectF swatchRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    IconChooser& chooser;
};

} // namespace quarrow::gui
