#pragma once

#include <QWidget>
#include <cstddef>
#include <optional>

#include "panel/PanelModel.h"

class QLineEdit;

namespace quarrow::gui {

class QtPanel;
struct PanelAppearance;

/** The window of one panel of the chain (the root panel at index 0, then each open sub-panel): frameless,
    translucent, above other windows, a tool window that showing does not activate. It draws its panel of the
    model's snapshot in one pass and reports the pointer, the wheel and its text fields to the model in global
    points. Its geometry is the panel's frame plus a margin for the shadow. */
class PanelWindow final : public QWidget {
public:
    PanelWindow(QtPanel& panel, std::size_t index);
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    /// Follows the snapshot: frame, text fields, focus; schedules a repaint.
    void present(const PanelView& view, const std::optional<PanelRename>& rename);
    /// The filter field (root panel; hidden elsewhere).
    QLineEdit& filterField() const { return *filter; }
    /// The inline rename field; hidden while this panel has no open rename.
    QLineEdit& renameField() const { return *rename; }
    std::size_t index() const { return position; }
    /** The global point (in points) at the window's top-left corner, as placed: an X11 window manager that frames the
        window may report its place inside the frame instead, and the panel is drawn from where it was put. */
    QPointF origin() const;
    /// Whether it is drawn inside the panel's host widget rather than as a window of its own.
    bool isEmbedded() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const PanelView* view() const;
    void placeField(QLineEdit& field, const QRectF& rect);

    QtPanel& panel;
    std::size_t position;
    QLineEdit* filter;
    QLineEdit* rename;
    /// True while the window updates its fields from the snapshot: their signals then are not input.
    bool isSyncing = false;
    bool acceptsFocus = false;
    QPointF placedAt;
    /// The appearance the text fields were last coloured for.
    const PanelAppearance* styledAs = nullptr;
};

} // namespace quarrow::gui
