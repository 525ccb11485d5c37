/*
 * A widget that shows the panel at one position of the model's snapshot, either as its own
 * top-level window or embedded in a host widget. `present` brings geometry, mask, fields and focus
 * in line with a view and schedules a repaint; `paintEvent` then reads the snapshot again through
 * `view`. Mouse, wheel and field events go the other way, to the model, with pointer positions in
 * global points. `isSyncing` is set throughout `present`, so events caused by its own changes are
 * not reported as the user's.
 */
#include "gui/PanelWindow.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include "gui/PanelAppearance.h"
#include "gui/PanelBackdrop.h"
#include "gui/PanelPainter.h"
#include "gui/QtPanel.h"

namespace quarrow::gui {

namespace {

Point pointOf(const QPointF& global)
{
    return {global.x(), global.y()};
}

/// A wheel notch scrolls this many points when the device gives no pixel distance.
constexpr double pointsPerNotch = 48;

/// A borderless single-line field that shows the panel's material (or `background`) behind its text.
QLineEdit* makeField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->hide();
    return field;
}

void styleField(QLineEdit& field, const PanelAppearance& a, const QFont& font, const QColor& background)
{
    QPalette palette = field.palette();
    // All three groups get the same colours, so a field keeps its look while its window is
    // inactive.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Text, a.label);
        palette.setColor(group, QPalette::PlaceholderText, a.tertiaryLabel);
        palette.setColor(group, QPalette::Highlight, a.selectedContentBackground);
        palette.setColor(group, QPalette::HighlightedText, a.alternateSelectedControlText);
    }
    field.setPalette(palette);
    field.setFont(font);
}

} // namespace

// Without a host this is a frameless tool window that stays on top. Only position 0 accepts focus
// from the start; the others gain or lose it in `present`. With a host it is a plain child widget.
PanelWindow::PanelWindow(QtPanel& panel, std::size_t index)
    : QWidget(panel.options().host,
        panel.options().host ? Qt::WindowFlags()
                             : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                | Qt::NoDropShadowWindowHint | (index == 0 ? Qt::WindowFlags() : Qt::WindowDoesNotAcceptFocus))
    , panel(panel)
    , position(index)
    , filter(makeField(this))
    , rename(makeField(this))
    , acceptsFocus(index == 0)
{
    // Where the screen cannot show through a window, the window is cut to the body instead (see render).
    setAttribute(Qt::WA_TranslucentBackground, isEmbedded() || panel.options().showsTranslucency);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Quarrow"));
    // An embedded panel lets mouse events pass through and takes no focus, so it displays the
    // model without steering it.
    if (isEmbedded()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        filter->setFocusPolicy(Qt::NoFocus);
        rename->setFocusPolicy(Qt::NoFocus);
    }

    // The filter sees keys before the line edits do, which lets Escape reach the model first.
    filter->installEventFilter(this);
    rename->installEventFilter(this);
    // `textEdited` fires for the user's edits but not for `setText`, so text copied in from the
    // model does not come back as typing.
    QObject::connect(filter, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!isSyncing)
            this->panel.model().filterTextChanged(text.toStdString());
    });
    QObject::connect(filter, &QLineEdit::returnPressed, this, [this] {
        if (!isSyncing)
            this->panel.model().returnPressed();
    });
    QObject::connect(rename, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!isSyncing)
            this->panel.model().renameTextChanged(text.toStdString());
    });
    QObject::connect(rename, &QLineEdit::returnPressed, this, [this] {
        if (!isSyncing)
            this->panel.model().commitRename();
    });
}

const PanelView* PanelWindow::view() const
{
    const auto& panels = panel.model().snapshot().panels;
    // Null when the snapshot has no panel at this position or it is not visible. The pointer leads
    // into the snapshot, so fetch it anew for each use.
    return position < panels.size() && panels[position].isVisible ? &panels[position] : nullptr;
}

bool PanelWindow::isEmbedded() const
{
    return panel.options().host != nullptr;
}

QPointF PanelWindow::origin() const
{
    // The global point at the widget's top-left corner. In a host this differs from the widget's
    // own position, which is relative to the host.
    return placedAt;
}

void PanelWindow::placeField(QLineEdit& field, const QRectF& rect)
{
    // The field is as high as its font needs and centred in `rect`: a font height of 16.3 gives 17
    // + 2 = 19 points. The font must therefore be set before this is called.
    const double height = std::ceil(QFontMetricsF(field.font()).height()) + 2;
    const QRectF box(rect.left(), rect.center().y() - height / 2, rect.width(), height);
    const QRect whole = box.toAlignedRect();
    if (field.geometry() != whole)
        field.setGeometry(whole);
}

void PanelWindow::present(const PanelView& shown, const std::optional<PanelRename>& renaming)
{
    // Changing flags, hiding a field or moving focus can raise deactivation and focus-out events
    // at once; the handlers check this flag before telling the model. An early return from here on
    // would leave it set.
    isSyncing = true;
    const PanelAppearance& a = panel.appearance();
    // Compares addresses, so the fields are restyled only when the panel switches to another
    // appearance object. This comes before `placeField`, which measures their fonts.
    if (styledAs != &a) {
        styledAs = &a;
        styleField(*filter, a, a.systemFont, Qt::transparent);
        styleField(*rename, a, a.menuFont, a.textBackground);
    }

    // Qt hides a window when its flags change; the `show` further down brings it back. Position 0
    // keeps accepting focus whatever `isKey` says.
    if (position > 0 && shown.isKey != acceptsFocus) {
        acceptsFocus = shown.isKey;
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !acceptsFocus);
    }

    const Rect& f = shown.frame;
    // Includes the shadow's margins, so the window's corner lies outside the body's frame.
    const QRect whole = PanelBackdrop::windowRect(f);
    placedAt = whole.topLeft();
    // A child widget is placed relative to its host: a global left edge of 86 with the host's
    // origin at 50 gives 36.
    const QRect placed = isEmbedded() ? whole.translated(-panel.options().hostOrigin.toPoint()) : whole;
    if (geometry() != placed)
        setGeometry(placed);
    // Uses the same origin as `paintEvent`, so the fields land on the capsules and rows painted
    // there. No symbol function is needed to convert frames.
    const PanelPainter::Context context{a, QPointF(whole.topLeft()), nullptr};
    // Follows `setGeometry`, because the mask is built from the window's current size.
    if (!isEmbedded())
        PanelBackdrop::cutToBody(*this, PanelPainter::bodyRect(shown, context), !panel.options().showsTranslucency);

    const bool showsFilter = shown.topBar.isShown && shown.topBar.showsFilter;
    if (showsFilter) {
        placeField(*filter, PanelPainter::filterTextRect(PanelPainter::local(shown.topBar.filterFrame, context)));
        const QString text = QString::fromStdString(shown.topBar.filterText);
        // `setText` moves the cursor to the end and drops the selection, so it is called only when
        // the model's text differs from the field's.
        if (filter->text() != text)
            filter->setText(text);
    }
    filter->setVisible(showsFilter);

    const bool renamesHere = renaming && renaming->panel == position;
    if (renamesHere) {
        placeField(*rename, PanelPainter::local(renaming->frame, context));
        rename->setPlaceholderText(QString::fromStdString(renaming->placeholder));
        const QString text = QString::fromStdString(renaming->text);
        // On first showing, the whole name is selected so that typing replaces it. Later calls
        // leave cursor and selection alone unless the text differs.
        if (!rename->isVisible()) {
            rename->setText(text);
            rename->show();
            rename->selectAll();
        } else if (rename->text() != text) {
            rename->setText(text);
        }
    } else if (rename->isVisible()) {
        rename->hide();
    }

    // A window shown goes on top of the others: a sub-panel above its parent.
    if (!isVisible())
        show();
    // Siblings in a host stack in the order they were last raised, so the panel presented last
    // lies on top.
    if (isEmbedded())
        raise();
    update();

    if (shown.isKey && !isEmbedded()) {
        // The rename field goes before the filter. When neither should have focus, it is left
        // where it is.
        QLineEdit* focus = renamesHere ? rename : (shown.topBar.filterHasFocus && showsFilter ? filter : nullptr);
        if (focus) {
            if (!isActiveWindow())
                activateWindow();
            if (!focus->hasFocus())
                focus->setFocus(Qt::OtherFocusReason);
        }
    }
    isSyncing = false;
}

void PanelWindow::paintEvent(QPaintEvent* event)
{
    const PanelView* shown = view();
    if (!shown)
        return;
    QPainter painter(this);
    const auto& symbol = panel.options().standardSymbol;
    const auto& themeIconName = panel.options().themeIconName;
    // Opaque under the same condition as the cut in `present`: a cut window must have its body
    // fill each kept pixel. Empty functions are passed as null, which the context reads as absent.
    const PanelPainter::Context context{panel.appearance(), origin(), symbol ? &symbol : nullptr,
        !isEmbedded() && !panel.options().showsTranslucency, themeIconName ? &themeIconName : nullptr};
    PanelPainter::paint(painter, *shown, context, QRectF(event->rect()));
}

void PanelWindow::mousePressEvent(QMouseEvent* event)
{
    const Point at = pointOf(event->globalPosition());
    if (event->button() == Qt::LeftButton) {
        panel.model().leftMouseDown(at);
    } else if (event->button() == Qt::RightButton) {
        InputEvent right;
        right.type = EventType::rightMouseDown;
        right.location = at;
        right.buttonNumber = 1;
        right.clickState = 1;
        panel.model().rightMouseDown(right);
    }
    // Accepted for all buttons, so the event does not travel on to a parent widget.
    event->accept();
}

void PanelWindow::mouseMoveEvent(QMouseEvent* event)
{
    const Point at = pointOf(event->globalPosition());
    // Mouse tracking delivers moves without a button too, so the held left button tells a drag
    // from a hover.
    if (event->buttons() & Qt::LeftButton)
        panel.model().leftMouseDragged(at);
    else
        panel.model().pointerMoved(at);
    event->accept();
}

void PanelWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        panel.model().leftMouseUp(pointOf(event->globalPosition()));
    event->accept();
}

void PanelWindow::wheelEvent(QWheelEvent* event)
{
    // Prefers the device's pixel distance; otherwise 120 units of angle make one notch. The sign
    // is flipped: a notch towards the user, -120, becomes +48 points. A purely sideways pixel
    // scroll gives 0 and is dropped.
    const double dy
        = !event->pixelDelta().isNull() ? -event->pixelDelta().y() : -event->angleDelta().y() / 120.0 * pointsPerNotch;
    if (dy != 0)
        panel.model().scrolled(pointOf(event->globalPosition()), dy);
    event->accept();
}

void PanelWindow::leaveEvent(QEvent* event)
{
    panel.model().pointerExited();
    QWidget::leaveEvent(event);
}

bool PanelWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // Tool tips follow the model's hover, with the program's own delay.
        return true;
    case QEvent::Enter:
        // The pointer may come back without moving, as when a context menu over the panel closes: the row under it
        // shows hover at once.
        if (!isEmbedded())
            panel.model().pointerMoved(pointOf(static_cast<QEnterEvent*>(event)->globalPosition()));
        break;
    case QEvent::WindowDeactivate:
        // Deactivation brought about by `present` itself must not look to the model like the user
        // leaving the panel.
        if (!isSyncing)
            panel.model().keyStatusLost(position);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape is swallowed only when the model made use of it; otherwise the field handles it
        // as usual.
        if (panel.model().escapePressed())
            return true;
    }
    // Leaving the rename field commits the name, but not when a popup opens or another window
    // becomes active. The visibility check ignores a field that is already hidden.
    if (watched == rename && event->type() == QEvent::FocusOut && !isSyncing && rename->isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            panel.model().commitRename();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quarrow::gui
