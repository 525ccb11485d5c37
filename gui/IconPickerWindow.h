#pragma once

#include <QWidget>

#include "panel/IconPickerPanel.h"

class QLineEdit;

namespace quarrow::gui {

struct PanelAppearance;

/** The icon picker on screen: a small frameless panel above other windows, in the panel's material, that follows
    the model's snapshot (shown, hidden, placed at its frame) and draws its cells with their hover, press and
    selection states. Its search field takes typing; the pointer, the field's text and Return go to the model. Takes
    the model's `onChange` until destroyed. Main thread only. */
class IconPickerWindow final : public QWidget {
public:
    explicit IconPickerWindow(IconPickerPanel& picker);
    ~IconPickerWindow() override;
    IconPickerWindow(const IconPickerWindow&) = delete;
    IconPickerWindow& operator=(const IconPickerWindow&) = delete;

    /// Draws in the dark appearance, or the light one.
    void setDark(bool isDark);
    QLineEdit& searchField() const { return *search; }
    /// The global point (in points) at the window's top-left corner.
    QPointF origin() const;
    /// Brings the window in line with the model.
    void render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    IconPickerPanel& picker;
    QLineEdit* search;
    bool isDark = false;
    bool isSyncing = false;
};

} // namespace quarrow::gui
