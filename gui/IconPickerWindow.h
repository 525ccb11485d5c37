#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "panel/IconPickerPanel.h"

class QLineEdit;

namespace quarrow::gui {

struct PanelAppearance;

/** The icon picker on screen: a small frameless panel above other windows, in the panel's material, that follows
    the model's snapshot (shown, hidden, placed at its frame) and draws its cells with their hover, press and
    selection states. Its search field takes typing; the pointer, the field's text and Return go to the model. Takes
    the model's `onChange` until destroyed, calling what was there before first; gives it back then.

    With a `host`, the picker is drawn inside that widget instead, `hostOrigin` being the global point at the host's
    top-left corner; it takes no pointer input and no focus there, and the host hands it what its input reaches.
    Main thread only. */
class IconPickerWindow final : public QWidget {
public:
    explicit IconPickerWindow(IconPickerPanel& picker, QWidget* host = nullptr, QPointF hostOrigin = {});
    ~IconPickerWindow() override;
    IconPickerWindow(const IconPickerWindow&) = delete;
    IconPickerWindow& operator=(const IconPickerWindow&) = delete;

    /// Draws in the dark appearance, or the light one.
    void setDark(bool isDark);
    /// Whether the screen shows what lies beneath a window's clear pixels; without, the window is cut to its body.
    void setShowsTranslucency(bool shows);
    /// How long the pointer rests on a cell before its tool tip shows, in milliseconds (the panel's delay).
    void setToolTipDelay(int milliseconds) { toolTipDelay = milliseconds; }
    /// The tool tip of the cell the pointer rests on, shown or about to show; empty for none.
    QString pendingToolTip() const { return toolTip; }
    QLineEdit& searchField() const { return *search; }
    /// The global point (in points) at the window's top-left corner, as placed (not as a window manager reports it).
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
    bool isEmbedded() const { return parentWidget() != nullptr; }
    void followToolTip();

    IconPickerPanel& picker;
    QPointF hostOrigin;
    std::function<void()> previousOnChange;
    QLineEdit* search;
    bool isDark = false;
    bool showsTranslucency = true;
    QPointF placedAt;
    bool isSyncing = false;
    int toolTipDelay = 400;
    QTimer toolTipTimer;
    QString toolTip;
};

} // namespace quarrow::gui
