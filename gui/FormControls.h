#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::gui {

/** The controls and colours of the program's form windows (settings, special folders) as a Mac draws them in a
    grouped form: switches, check boxes with an icon, pop-up buttons, link buttons and menus that open inside the
    window. They draw themselves from the window's palette, light or dark, and decide nothing. */
namespace FormControls {

/// The interface font at `pixelSize` (points drawn as device-independent pixels).
QFont formFont(int pixelSize, bool isBold = false, QFont::Weight weight = QFont::Normal);
inline constexpr int bodySize = 13;
inline constexpr int calloutSize = 12;
inline constexpr int subheadlineSize = 11;

bool isDark(const QPalette& palette);

/** A program window's palette in the light or dark appearance, as a Mac colours its windows: the window's
    background, labels, buttons, fields, the accent and the disabled text. */
QPalette windowPalette(bool isDark);

/// The colours of a grouped form in one appearance.
struct Colors {
    QColor window;
    QColor label;
    QColor secondary;
    QColor tertiary;
    /// The rounded box behind a section's rows, its hairline edge, and the lines between rows.
    QColor box;
    QColor boxEdge;
    QColor separator;
    QColor accent;
    QColor green;
    /// A switch's track while off; a bezel's fill and edge.
    QColor track;
    QColor bezel;
    QColor bezelEdge;
    /// A menu's material and its highlighted item.
    QColor menu;
    QColor menuEdge;
};
Colors colors(const QPalette& palette);

/// "rgba(…)" for style sheets.
QString css(const QColor& color);

/// A switch as a Mac form draws it: a capsule, accent-filled while on, with a round knob.
class Switch final : public QAbstractButton {
public:
    explicit Switch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A check box: a small rounded square, accent-filled and ticked while on, then an optional icon and the title.
class CheckBox final : public QAbstractButton {
public:
    explicit CheckBox(QWidget* parent = nullptr);
    /// The symbol drawn between the box and the title, in the label colour.
    void setSymbol(const std::string& symbol);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbolName;
};

/// A push button with a bezel: a pop-up button (its title, then up and down chevrons) or a plain one.
class BezelButton final : public QPushButton {
public:
    enum class Kind { push, popUp };
    explicit BezelButton(Kind kind, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind;
};

/// A button drawn as a link: accent-coloured text, no bezel.
QPushButton* linkButton(QWidget* parent);

/** A layer over a whole window that holds one floating part (a menu or a popover): a click outside the part closes
    the layer and calls `onClose`. */
class Overlay final : public QWidget {
public:
    explicit Overlay(QWidget* window);
    /// Shows `part` (a child of the overlay) with its top-left at `at`, in the window's coordinates, kept inside it.
    void present(QWidget* part, QPoint at);
    void dismiss();
    std::function<void()> onClose;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* shown = nullptr;
};

/// A menu drawn inside the window: items (an empty title is a separator) with a highlight under the pointer.
class MenuPanel final : public QWidget {
public:
    struct Item {
        QString title;
        bool isChecked = false;
    };
    MenuPanel(std::vector<Item> items, QWidget* parent);
    QSize sizeHint() const override;
    /// Told the index of the chosen item.
    std::function<void(int)> onChoose;
    int itemAt(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF itemRect(int index) const;
    std::vector<Item> items;
    int hovered = -1;
};

} // namespace FormControls

} // namespace quarrow::gui
