/*
 * Mirrors the picker model in a widget, either a window of its own or a child of a host. Each
 * change in the model calls render(), which reads the snapshot, places and shows or hides the
 * widget, updates the search field and asks for a repaint; paintEvent then reads the snapshot
 * again to draw the cells. Pointer and keyboard input is only passed to the model, whose answer
 * comes back through the same callback. Frames in the snapshot are global, and render() records
 * the widget's global corner in `placedAt`, which the drawing subtracts from them.
 */
#include "gui/IconPickerWindow.h"

#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

#include "gui/PanelAppearance.h"
#include "gui/PanelBackdrop.h"
#include "gui/SymbolImages.h"

namespace quarrow::gui {

namespace {

Point pointOf(const QPointF& global)
{
    return {global.x(), global.y()};
}

// Moves a global rectangle into the widget's coordinates: with the origin at (100, 50), a
// rectangle at (110, 70) lands at (10, 20), its size unchanged.
QRectF local(const Rect& rect, const QPointF& origin)
{
    return {rect.minX() - origin.x(), rect.minY() - origin.y(), rect.size.width, rect.size.height};
}

} // namespace

// Without a host the origin is forced to zero, so the subtraction in render() leaves global
// positions as they are.
IconPickerWindow::IconPickerWindow(IconPickerPanel& picker, QWidget* host, QPointF hostOrigin)
    : QWidget(host,
        host ? Qt::WindowFlags()
             : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    , picker(picker)
    , hostOrigin(host ? hostOrigin : QPointF())
    , search(new QLineEdit(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // show() alone must not take activation; render() asks for it explicitly, and only when not
    // embedded.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Quarrow"));
    search->setAttribute(Qt::WA_MacShowFocusRect, false);
    search->setClearButtonEnabled(true);
    if (isEmbedded()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        search->setFocusPolicy(Qt::NoFocus);
    }
    // textEdited is not emitted by setText; `isSyncing` also holds back anything that arrives
    // while render() is writing to the field.
    QObject::connect(search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!isSyncing)
            this->picker.searchTextChanged(text.toStdString());
    });
    QObject::connect(search, &QLineEdit::returnPressed, this, [this] { this->picker.returnPressed(); });
    toolTipTimer.setSingleShot(true);
    // Checked again on firing, since the window may have been hidden during the delay.
    QObject::connect(&toolTipTimer, &QTimer::timeout, this, [this] {
        if (!toolTip.isEmpty() && isVisible())
            QToolTip::showText(QCursor::pos(), toolTip, this);
    });
    // The earlier callback is saved before it is replaced, then runs first on each change.
    previousOnChange = std::move(picker.onChange);
    picker.onChange = [this] {
        if (previousOnChange)
            previousOnChange();
        render();
    };
    // Shows a picker that is already visible without waiting for its next change.
    render();
}

IconPickerWindow::~IconPickerWindow()
{
    // The picker must still exist here. Several windows on one picker must be destroyed in reverse
    // order of creation, or an earlier window's callback would be put back after that window is
    // gone.
    picker.onChange = std::move(previousOnChange);
}

void IconPickerWindow::setDark(bool dark)
{
    isDark = dark;
    render();
}

void IconPickerWindow::setShowsTranslucency(bool shows)
{
    showsTranslucency = shows;
    if (!isEmbedded())
        setAttribute(Qt::WA_TranslucentBackground, shows);
    render();
}

QPointF IconPickerWindow::origin() const
{
    return placedAt;
}

void IconPickerWindow::render()
{
    const auto& look = picker.snapshot();
    // Runs before the early return, so that hiding the picker also stops the timer and removes the
    // tool tip.
    followToolTip();
    if (!look.isVisible) {
        hide();
        return;
    }
    isSyncing = true;
    const auto& a = PanelAppearance::of(isDark);
    const Rect& f = look.frame;
    const QRect whole = PanelBackdrop::windowRect(f);
    // Must be set before the local() calls below, which measure from it.
    placedAt = whole.topLeft();
    // A child is placed relative to its host: global (300, 200) with the host at (100, 50) gives
    // (200, 150).
    const QRect placed = whole.translated(-hostOrigin.toPoint());
    if (geometry() != placed)
        setGeometry(placed);
    if (!isEmbedded())
        PanelBackdrop::cutToBody(*this, local(f, placedAt), !showsTranslucency);

    // Both groups get the same colours so the field does not change its look when the window loses
    // activation.
    QPalette palette = search->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, a.textBackground);
        palette.setColor(group, QPalette::Text, a.label);
        palette.setColor(group, QPalette::PlaceholderText, a.tertiaryLabel);
    }
    search->setPalette(palette);
    search->setFont(a.systemFont);
    search->setPlaceholderText(QString::fromStdString(look.placeholder));
    search->setGeometry(local(look.searchFrame, origin()).toAlignedRect());
    const auto text = QString::fromStdString(look.searchText);
    // Typed text normally comes back from the model unchanged; skipping setText then keeps the
    // cursor where the user left it.
    if (search->text() != text)
        search->setText(text);
    isSyncing = false;

    // Raising and taking focus happen only on the step from hidden to shown, so later renders do
    // not pull focus back from elsewhere.
    if (!isVisible()) {
        show();
        raise();
        if (!isEmbedded()) {
            activateWindow();
            search->setFocus();
        }
    }
    update();
}

void IconPickerWindow::followToolTip()
{
    // A cell's tool tip shows once the pointer has rested on it for the delay, as a row's does in the panel.
    QString text;
    const auto& look = picker.snapshot();
    if (look.isVisible)
        for (const auto& cell : look.cells)
            if (cell.isHovered && !cell.isPressed) {
                text = QString::fromStdString(cell.toolTip);
                break;
            }
    // An unchanged text leaves the timer alone; otherwise each render during the delay would start
    // the wait again. Pressing a cell empties the text and so cancels its tip.
    if (text == toolTip)
        return;
    toolTip = text;
    toolTipTimer.stop();
    QToolTip::hideText();
    if (!text.isEmpty())
        toolTipTimer.start(toolTipDelay);
}

void IconPickerWindow::paintEvent(QPaintEvent*)
{
    const auto& look = picker.snapshot();
    const auto& a = PanelAppearance::of(isDark);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto at = origin();
    PanelBackdrop::draw(painter, local(look.frame, at), a, !isEmbedded() && !showsTranslucency);

    painter.setPen(QPen(a.separator, 1));
    for (const auto& box : look.separators) {
        const auto r = local(box, at);
        const double y = std::round(r.center().y()) + 0.5;
        painter.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
    }

    for (const auto& cell : look.cells) {
        const auto r = local(cell.frame, at);
        const auto outline = r.adjusted(1.5, 1.5, -1.5, -1.5);
        if (cell.isHovered || cell.isPressed) {
            QColor fill = a.selectedContentBackground;
            // Pressed wins over hovered when both are set.
            fill.setAlphaF(cell.isPressed ? 0.55 : 0.35);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(outline, 5, 5);
        }
        // Separate from the fill above, so a selected cell can show its ring and its hover
        // together.
        if (cell.isSelected) {
            painter.setPen(QPen(a.controlAccent, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(outline, 5, 5);
        }
        // The cell's own colour comes first; without one, the standard cell's symbol is secondary
        // and other symbols use the label colour.
        QColor colour = cell.color ? resolvedColor(*cell.color, a.palette)
                                   : (cell.kind == PickerCell::Kind::standard ? a.secondaryLabel : a.label);
        if (cell.kind == PickerCell::Kind::standard) {
            const QRectF image(r.left() + PickerMetrics::wideImageLeading,
                r.center().y() - PickerMetrics::wideImageSize / 2, PickerMetrics::wideImageSize,
                PickerMetrics::wideImageSize);
            if (!cell.symbol.empty())
                if (const auto symbol = symbolImage(cell.symbol, standardSymbolPointSize))
                    symbol->paint(painter, image, colour);
            painter.setPen(a.label);
            painter.setFont(a.menuFont);
            // Leaves 6 on both sides of the text: with the image ending at 40 and the cell at 200,
            // it runs from 46 to 194.
            const QRectF label(image.right() + 6, r.top(), r.right() - image.right() - 12, r.height());
            painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(cell.label));
            continue;
        }
        // A symbol with no image leaves the cell blank apart from its fill and ring.
        if (const auto symbol = symbolImage(cell.symbol, cell.pointSize))
            symbol->paint(painter, r, colour);
    }

    if (!look.emptyText.empty()) {
        painter.setPen(a.secondaryLabel);
        painter.setFont(a.menuFont);
        painter.drawText(
            local(look.emptyFrame, at), Qt::AlignVCenter | Qt::AlignLeading, QString::fromStdString(look.emptyText));
    }
}

void IconPickerWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking, turned on in the constructor, brings moves here with no button held, which
    // hovering depends on.
    picker.pointerMoved(pointOf(event->globalPosition()));
}

void IconPickerWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        picker.mouseDown(pointOf(event->globalPosition()));
}

void IconPickerWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        picker.mouseUp(pointOf(event->globalPosition()));
}

void IconPickerWindow::leaveEvent(QEvent*)
{
    picker.pointerExited();
}

} // namespace quarrow::gui
