/*
 * Paints form controls and in-window menus straight from each widget's own palette.
 * windowPalette() builds such a palette, and at each paint colors(palette()) turns it back into
 * drawing colours, telling the appearance from how light the Window colour is. Size hints and
 * paint code repeat the same measures, so the two have to change together. For a menu, an Overlay
 * covers the window and holds a MenuPanel, which maps pointer positions to item indexes and
 * reports a choice through onChoose; closing the layer is left to whoever listens.
 */
#include "gui/FormControls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "gui/SymbolImages.h"

namespace quarrow::gui::FormControls {

namespace {

constexpr qreal menuRadius = 6;
// sizeHint(), itemRect() and paintEvent() share these measures, which keeps the drawn rows and the
// hit areas in step.
constexpr qreal menuInset = 5;
constexpr qreal menuItemHeight = 22;
constexpr qreal menuSeparatorHeight = 11;
constexpr qreal menuTextInset = 22;

} // namespace

QFont formFont(int pixelSize, bool isBold, QFont::Weight weight)
{
    QFont made;
    made.setFamilies({QStringLiteral("Inter"), QStringLiteral("Helvetica Neue"), QStringLiteral("Helvetica"),
        QStringLiteral("DejaVu Sans")});
    made.setPixelSize(pixelSize);
    made.setWeight(isBold ? QFont::DemiBold : weight);
    made.setHintingPreference(QFont::PreferNoHinting);
    made.setStyleStrategy(QFont::PreferAntialias);
    return made;
}

bool isDark(const QPalette& palette)
{
    // The windows made by windowPalette() have a lightness of 30 or 255, well clear of the
    // threshold on either side.
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette windowPalette(bool isDark)
{
    const QColor window = isDark ? QColor(30, 30, 30) : QColor(255, 255, 255);
    const QColor label = isDark ? QColor(255, 255, 255, 226) : QColor(0, 0, 0, 220);
    const QColor button = isDark ? QColor(88, 88, 92) : QColor(255, 255, 255);
    const QColor border = isDark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 40);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, label);
    palette.setColor(QPalette::Text, label);
    palette.setColor(QPalette::ButtonText, label);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Base, isDark ? QColor(46, 46, 48) : QColor(255, 255, 255));
    palette.setColor(QPalette::Highlight, isDark ? QColor(10, 132, 255) : QColor(10, 122, 255));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::Light, button.lighter(110));
    palette.setColor(QPalette::Midlight, button);
    palette.setColor(QPalette::Mid, border);
    palette.setColor(QPalette::Dark, border.darker(130));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    QColor disabled = label;
    disabled.setAlphaF(0.3);
    // Has to follow the calls above: setColor() without a group writes the Disabled group too and
    // would undo the fainter text.
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

Colors colors(const QPalette& palette)
{
    const bool dark = isDark(palette);
    Colors c;
    c.window = palette.color(QPalette::Window);
    c.label = palette.color(QPalette::WindowText);
    c.secondary = c.label;
    // setAlphaF() replaces the label's own opacity instead of multiplying it, so the dark
    // secondary colour ends at 0.55 whatever alpha the palette's label had.
    c.secondary.setAlphaF(dark ? 0.55 : 0.5);
    c.tertiary = c.label;
    c.tertiary.setAlphaF(dark ? 0.25 : 0.26);
    c.box = dark ? QColor(255, 255, 255, 13) : QColor(255, 255, 255, 150);
    c.boxEdge = dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 16);
    c.separator = dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 20);
    c.accent = dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    c.green = dark ? QColor(48, 209, 88) : QColor(40, 180, 75);
    c.track = dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 26);
    c.bezel = dark ? QColor(255, 255, 255, 36) : QColor(255, 255, 255);
    c.bezelEdge = dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 38);
    c.menu = dark ? QColor(44, 44, 46, 250) : QColor(246, 246, 246, 250);
    c.menuEdge = dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 40);
    return c;
}

QString css(const QColor& color)
{
    // Two decimals for the opacity, with a point in any locale: a white of alpha 226 gives
    // "rgba(255,255,255,0.89)".
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
}

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize Switch::sizeHint() const
{
    return {32, 18};
}

void Switch::paintEvent(QPaintEvent*)
{
    const auto c = colors(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the smoothed edge inside the widget. At 32 by 18 the track is 31
    // by 17, from 0.5 to 31.5, with a radius of 8.5.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? c.accent : c.track;
    if (isDown())
        fill = fill.darker(110);
    // Halves the fill's present opacity, so the already translucent track of an "off" switch fades
    // as well.
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 2;
    // The knob keeps one pixel from the track. It is 15 wide, so its left edge is at 1.5 while off
    // and at 31.5 - 1 - 15 = 15.5 while on.
    const QRectF knobRect(isChecked() ? track.right() - 1 - knob : track.left() + 1, track.top() + 1, knob, knob);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    p.setBrush(isDark(palette()) ? QColor(225, 225, 225) : QColor(255, 255, 255));
    p.drawEllipse(knobRect);
}

CheckBox::CheckBox(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFont(formFont(bodySize));
}

void CheckBox::setSymbol(const std::string& symbol)
{
    symbolName = symbol;
    // The symbol takes 20 pixels of the size hint, so a layout has to ask for the size again; a
    // repaint alone could leave the title cut off.
    updateGeometry();
    update();
}

QSize CheckBox::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(this->text());
    // Box 14, gap 6, symbol column 20 if there is one, the title, and 2 spare. paintEvent() starts
    // the title at the same offsets, 20 or 40.
    return {14 + 6 + (symbolName.empty() ? 0 : 20) + text + 2, 18};
}

void CheckBox::paintEvent(QPaintEvent*)
{
    // A disabled box needs no branch for its title: palette() then answers from the Disabled
    // group, where windowPalette() put the fainter label.
    const auto c = colors(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, (height() - 14) / 2.0 + 0.5, 13, 13);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? c.accent.darker(115) : c.accent);
        p.drawRoundedRect(box, 3.5, 3.5);
        QPen tick(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        // Short stroke down, long stroke up. At a height of 18 the box runs from 2.5 to 15.5, and
        // the tick goes (3.7, 9.3), (6.1, 11.7), (10.5, 6.1).
        path.moveTo(box.left() + 3.2, box.center().y() + 0.3);
        path.lineTo(box.left() + 5.6, box.center().y() + 2.7);
        path.lineTo(box.right() - 3.0, box.top() + 3.6);
        p.drawPath(path);
    } else {
        p.setPen(QPen(c.bezelEdge, 1));
        p.setBrush(isDown() ? c.track : c.bezel);
        p.drawRoundedRect(box, 3.5, 3.5);
    }
    qreal x = box.right() + 6.5;
    if (!symbolName.empty()) {
        if (auto image = symbolImage(symbolName, 13))
            image->paint(p, QRectF(x, 0, 18, height()), c.accent);
        // Advances even when no image was found for the name, so the title stays where sizeHint()
        // assumed it.
        x += 20;
    }
    p.setPen(c.label);
    p.setFont(font());
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

BezelButton::BezelButton(Kind kind, QWidget* parent)
    : QPushButton(parent)
    , kind(kind)
{
    setFont(formFont(bodySize));
    // In a dialog, a push button is otherwise an auto-default one, which Return can press.
    setAutoDefault(false);
}

QSize BezelButton::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(this->text());
    // The pop-up's 34 covers the insets of paintEvent(): 1 for the bezel's edges, 9 before the
    // title and 22 for the chevrons, leaving 2 spare. A title 60 wide gives a button of 94 and a
    // text area of 62.
    return {text + (kind == Kind::popUp ? 34 : 22), 22};
}

void BezelButton::paintEvent(QPaintEvent*)
{
    const auto c = colors(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bezel = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5);
    // Drawn before the bezel, whose opaque light fill hides all but a thin strip below. The dark
    // fill is translucent and would let the shadow show through.
    if (!isDark(palette())) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 18));
        p.drawRoundedRect(bezel.translated(0, 0.6), 5, 5);
    }
    p.setPen(QPen(c.bezelEdge, 0.8));
    QColor fill = c.bezel;
    if (isDown())
        fill = isDark(palette()) ? QColor(255, 255, 255, 60) : QColor(230, 230, 230);
    p.setBrush(fill);
    p.drawRoundedRect(bezel, 5, 5);
    QColor text = c.label;
    if (!isEnabled())
        text = c.tertiary;
    p.setPen(text);
    p.setFont(font());
    if (kind == Kind::popUp) {
        const QRectF textRect = bezel.adjusted(9, 0, -22, 0);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, this->text());
        // Up and down chevrons, as a pop-up button shows them.
        const QPointF mid(bezel.right() - 12, bezel.center().y());
        QPen pen(text, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({mid + QPointF(-3, -1.8), mid + QPointF(0, -4.6), mid + QPointF(3, -1.8)}));
        p.drawPolyline(QPolygonF({mid + QPointF(-3, 1.8), mid + QPointF(0, 4.6), mid + QPointF(3, 1.8)}));
    } else {
        p.drawText(bezel, Qt::AlignCenter, this->text());
    }
}

QPushButton* linkButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Reachable with Tab, but a click leaves the focus where it was, for instance in a field being
    // edited.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(false);
    return button;
}

Overlay::Overlay(QWidget* window)
    : QWidget(window)
{
    // An explicit hide() keeps the layer from appearing together with its window; present() shows
    // it.
    hide();
}

// Takes over `part`: it is deleted when another part replaces it or when the layer is dismissed,
// so nobody else may delete it before then. Replacing a part does not call onClose, and presenting
// the same part again just sizes and places it anew.
void Overlay::present(QWidget* part, QPoint at)
{
    if (shown && shown != part)
        shown->deleteLater();
    shown = part;
    // The layer's size and the part's size must both be settled before the clamping below reads
    // them.
    setGeometry(parentWidget()->rect());
    part->adjustSize();
    const QSize size = part->size();
    // Keeps a margin of 4. In a window 400 wide, a part 150 wide asked for at 300 lands at 246.
    // For a part wider than the window the upper bound would fall below 4, which std::clamp does
    // not allow; the inner max makes it 4.
    at.setX(std::clamp(at.x(), 4, std::max(4, width() - size.width() - 4)));
    at.setY(std::clamp(at.y(), 4, std::max(4, height() - size.height() - 4)));
    part->move(at);
    part->show();
    show();
    raise();
}

void Overlay::dismiss()
{
    // Makes a repeated call harmless: onClose runs once for a layer that was showing.
    if (!isVisible())
        return;
    hide();
    if (shown) {
        shown->hide();
        // Deferred, because the call may come from within the part's own event handler, such as a
        // menu's onChoose. `shown` is cleared before onClose, so that handler can present a new
        // part.
        shown->deleteLater();
        shown = nullptr;
    }
    if (onClose)
        onClose();
}

void Overlay::mousePressEvent(QMouseEvent*)
{
    dismiss();
}

// Paints nothing, so the window stays visible around the part.
void Overlay::paintEvent(QPaintEvent*) { }

MenuPanel::MenuPanel(std::vector<Item> items, QWidget* parent)
    : QWidget(parent)
    , items(std::move(items))
{
    // Without tracking, moves arrive only while a button is held and the highlight would not
    // follow a free pointer.
    setMouseTracking(true);
    setFont(formFont(bodySize));
    setAttribute(Qt::WA_TranslucentBackground);
}

// Adds up the same row heights as itemRect(): two titles with a separator between them need 10 +
// 22 + 11 + 22 = 65. The width is never below 80 + 22 + 24 = 126.
QSize MenuPanel::sizeHint() const
{
    int widest = 80;
    qreal height = 2 * menuInset;
    for (const auto& item : items) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(item.title));
        height += item.title.isEmpty() ? menuSeparatorHeight : menuItemHeight;
    }
    return {int(widest + menuTextInset + 24), int(height)};
}

// Walks the rows from the top because their heights differ; after one title and one separator the
// next row starts at 5 + 22 + 11 = 38. An index out of range gives an empty rectangle.
QRectF MenuPanel::itemRect(int index) const
{
    qreal y = menuInset;
    for (int i = 0; i < int(items.size()); ++i) {
        const qreal h = items[std::size_t(i)].title.isEmpty() ? menuSeparatorHeight : menuItemHeight;
        if (i == index)
            return {menuInset, y, width() - 2 * menuInset, h};
        y += h;
    }
    return {};
}

// Gives -1 for separators, the border and points outside. Rectangles include their edges, so on
// the line shared by two titles the upper one wins.
int MenuPanel::itemAt(QPoint point) const
{
    for (int i = 0; i < int(items.size()); ++i)
        if (!items[std::size_t(i)].title.isEmpty() && itemRect(i).contains(point))
            return i;
    return -1;
}

void MenuPanel::paintEvent(QPaintEvent*)
{
    const auto c = colors(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.menuEdge, 1));
    p.setBrush(c.menu);
    p.drawRoundedRect(panel, menuRadius, menuRadius);
    p.setFont(font());
    for (int i = 0; i < int(items.size()); ++i) {
        const auto& item = items[std::size_t(i)];
        const QRectF r = itemRect(i);
        if (item.title.isEmpty()) {
            p.setPen(QPen(c.separator, 1));
            p.drawLine(QPointF(r.left() + 5, r.center().y()), QPointF(r.right() - 5, r.center().y()));
            continue;
        }
        const bool isHovered = i == hovered;
        if (isHovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            p.drawRoundedRect(r, 4, 4);
        }
        const QColor text = isHovered ? QColor(Qt::white) : c.label;
        // The check mark is centred on the column left free by menuTextInset, so titles line up
        // whether checked or not.
        if (item.isChecked)
            if (auto check = symbolImage("checkmark", 10))
                check->paint(p, QRectF(r.left(), r.top(), menuTextInset, r.height()), text);
        p.setPen(text);
        p.drawText(r.adjusted(menuTextInset, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, item.title);
    }
}

void MenuPanel::mouseMoveEvent(QMouseEvent* event)
{
    const int index = itemAt(event->position().toPoint());
    if (index != hovered) {
        hovered = index;
        update();
    }
}

// Besides refreshing the highlight, this override leaves the event accepted. QWidget's own handler
// would ignore it, and the press would go on to the Overlay and dismiss the menu before the
// release could choose.
void MenuPanel::mousePressEvent(QMouseEvent* event)
{
    mouseMoveEvent(event);
}

void MenuPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release decides, not the press: dragging off the items before letting go chooses
    // nothing.
    const int index = itemAt(event->position().toPoint());
    if (index >= 0 && onChoose)
        onChoose(index);
}

void MenuPanel::leaveEvent(QEvent*)
{
    hovered = -1;
    update();
}

} // namespace quarrow::gui::FormControls
