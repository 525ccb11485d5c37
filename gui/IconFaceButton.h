#pragma once

#include <QPushButton>

namespace quarrow {
class IconChooser;
} // namespace quarrow

namespace quarrow::gui {

/** The face of an icon chooser: a bezel with the chooser's symbol in its tint, drawn pressed while the chooser's
    popover shows. The chooser must outlive it. */
class IconFaceButton final : public QPushButton {
public:
    IconFaceButton(IconChooser& chooser, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconChooser& chooser;
};

} // namespace quarrow::gui
