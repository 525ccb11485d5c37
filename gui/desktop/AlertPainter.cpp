/*
 * Lays out and draws alerts, the file panel and the list sheet. In both halves a geometry function
 * works out rectangles relative to the dialog's top left, and the paint functions move the painter
 * to the frame's corner and draw into those rectangles. An alert's height and button widths follow
 * from measured text, so painting and hit testing both ask the same geometry and agree as long as
 * they pass the same request and appearance. The sheets' rectangles depend on the frame's size
 * alone. Nothing is kept between calls, and the public paint functions restore the painter's state
 * before they return.
 */
#include "gui/desktop/AlertPainter.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "gui/desktop/DesktopAppearance.h"

namespace quarrow::gui::AlertPainter {

namespace {

constexpr double inset = 20;
constexpr double iconSize = 64;
// The text column starts at 20 + 64 + 16 = 100, which in an alert 420 wide leaves 300 for wrapped
// text before the right inset.
constexpr double textLeft = inset + iconSize + 16;
constexpr double buttonHeight = 22;
constexpr double buttonMinWidth = 82;
constexpr double buttonSpacing = 12;

// Geometry measures with this font and paint draws with it. A size changed in one of them alone
// would make the text wrap differently from the rectangle reserved for it.
QFont messageFont(const DesktopAppearance& a)
{
    QFont font = a.boldFont;
    font.setPixelSize(13);
    return font;
}

QFont informativeFont(const DesktopAppearance& a)
{
    QFont font = a.systemFont;
    font.setPixelSize(11);
    return font;
}

QFont buttonFont(const DesktopAppearance& a)
{
    QFont font = a.systemFont;
    font.setPixelSize(13);
    return font;
}

// A request without buttons gets a single OK, so there is at least one button and the first can
// serve as the default. Layout and painting both go through here, which keeps their counts equal.
std::vector<std::string> buttonsOf(const AlertRequest& request)
{
    return request.buttons.empty() ? std::vector<std::string>{"OK"} : request.buttons;
}

// Height of the text once wrapped to `width`; 10000 is merely a tall limit for the wrapped lines.
// Empty text counts as 0, which geometry relies on to drop the gap above the informative text.
double textHeight(const QFont& font, const QString& text, double width)
{
    if (text.isEmpty())
        return 0;
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text).height();
}

/// The program's icon: a star on a rounded square in the accent colour.
void paintAppIcon(QPainter& p, const QRectF& icon, const DesktopAppearance& a)
{
    QLinearGradient fill(icon.topLeft(), icon.bottomLeft());
    fill.setColorAt(0, a.accent.lighter(130));
    fill.setColorAt(1, a.accent);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(fill);
    const double radius = icon.width() * 0.22;
    p.drawRoundedRect(icon, radius, radius);
    QPolygonF star;
    // The ten corners lie 36 degrees apart and alternate between an outer and an inner radius:
    // 17.36 and 7.28 in an icon 56 wide. Starting at minus 90 degrees makes a point face up,
    // because y grows downwards. The centre is lowered by 3% of the height.
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0 ? 0.31 : 0.13) * icon.width();
        const double angle = -M_PI / 2 + i * M_PI / 5;
        star << icon.center() + QPointF(r * std::cos(angle), r * std::sin(angle) + icon.height() * 0.03);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(star);
}

/// The caution sign: a rounded yellow triangle with an exclamation mark.
void paintCaution(QPainter& p, const QRectF& box)
{
    // The corners stay inside the box because the outline is 4 wide, and the round joins of that
    // outline are what round the triangle.
    const QPointF top(box.center().x(), box.top() + 3);
    const QPointF left(box.left() + 2, box.bottom() - 6);
    const QPointF right(box.right() - 2, box.bottom() - 6);
    QPainterPath triangle;
    triangle.moveTo(top);
    triangle.lineTo(right);
    triangle.lineTo(left);
    triangle.closeSubpath();
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(255, 214, 10));
    fill.setColorAt(1, QColor(247, 181, 0));
    p.setPen(QPen(QColor(214, 150, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 0));
    const double x = box.center().x();
    p.drawRoundedRect(QRectF(x - 3.5, box.top() + 20, 7, 24), 3.5, 3.5);
    p.drawEllipse(QPointF(x, box.bottom() - 15), 4, 4);
}

} // namespace

// Works downwards, because the height of one text decides where the next part starts. With short
// texts the icon's bottom at 80 puts the buttons at 102 and makes the alert 144 high; longer texts
// push both down.
Geometry geometry(const AlertRequest& request, const DesktopAppearance& a)
{
    Geometry g;
    const double textWidth = width - textLeft - inset;
    g.icon = QRectF(inset, inset - 4, iconSize, iconSize);
    const double messageHeight = textHeight(messageFont(a), QString::fromStdString(request.message), textWidth);
    g.message = QRectF(textLeft, inset - 4, textWidth, messageHeight);
    const double informativeHeight
        = textHeight(informativeFont(a), QString::fromStdString(request.informativeText), textWidth);
    g.informative
        = QRectF(textLeft, g.message.bottom() + (informativeHeight > 0 ? 8 : 0), textWidth, informativeHeight);
    const double textBottom = std::max(g.icon.bottom(), g.informative.bottom());
    const double buttonsTop = textBottom + 22;
    const QFontMetricsF metrics(buttonFont(a));
    // Buttons are placed leftwards from the right margin at 400. A title 60 wide gets a button of
    // 88, from 312 to 400, and the next one ends 12 further left, at 300. Titles up to 54 wide get
    // the minimum of 82.
    double right = width - inset;
    for (const auto& title : buttonsOf(request)) {
        const double w = std::max(buttonMinWidth, metrics.horizontalAdvance(QString::fromStdString(title)) + 28);
        g.buttons.emplace_back(right - w, buttonsTop, w, buttonHeight);
        right -= w + buttonSpacing;
    }
    g.height = buttonsTop + buttonHeight + inset;
    return g;
}

// Takes only the top left from `frame`. The size drawn comes from geometry, so a window that is to
// fit needs the height geometry returns for the same request and appearance.
void paint(QPainter& p, const QRectF& frame, const AlertRequest& request, const DesktopAppearance& a)
{
    const auto g = geometry(request, a);
    p.save();
    p.translate(frame.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    if (request.isWarning) {
        // The sign is narrowed to leave its lower right corner to the small icon, which is drawn
        // second so that it lies on top. The badge reaches 4 past the icon box, to 88 across and
        // 84 down, still clear of the text at 100.
        paintCaution(p, g.icon.adjusted(-2, 0, -8, -2));
        paintAppIcon(p, QRectF(g.icon.right() - 24, g.icon.bottom() - 24, 28, 28), a);
    } else {
        paintAppIcon(p, g.icon.adjusted(4, 4, -4, -4), a);
    }

    p.setPen(a.label);
    p.setFont(messageFont(a));
    p.drawText(g.message, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(request.message));
    p.setFont(informativeFont(a));
    p.drawText(g.informative, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
        QString::fromStdString(request.informativeText));

    const auto titles = buttonsOf(request);
    p.setFont(buttonFont(a));
    // The rectangles were built from the same list of titles, so an index into one is valid for
    // the other.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const QRectF r = g.buttons[i];
        const bool isDefault = i == 0;
        if (isDefault) {
            QLinearGradient fill(r.topLeft(), r.bottomLeft());
            fill.setColorAt(0, a.accent.lighter(112));
            fill.setColorAt(1, a.accent);
            p.setPen(QPen(a.accent.darker(115), 0.6));
            p.setBrush(fill);
        } else {
            p.setPen(QPen(a.controlBorder, 0.6));
            p.setBrush(a.controlBackground);
        }
        p.drawRoundedRect(r, 5, 5);
        p.setPen(isDefault ? a.selectedText : a.label);
        p.drawText(r, Qt::AlignCenter, QString::fromStdString(titles[i]));
    }
    p.restore();
}

// Lays the alert out again and tests the rectangles in request order. For a request without
// buttons the implied OK is reported as 0 although the request's own list is empty, so a caller
// must not look up its title there unchecked. The appearance has to be the painted one, since its
// font sets the button widths.
std::optional<std::size_t> buttonAt(const AlertRequest& request, const DesktopAppearance& a, QPointF point)
{
    const auto g = geometry(request, a);
    for (std::size_t i = 0; i < g.buttons.size(); ++i)
        if (g.buttons[i].contains(point))
            return i;
    return std::nullopt;
}

} // namespace quarrow::gui::AlertPainter

namespace quarrow::gui::SheetPainter {

namespace {

// Leaves its font, pen and brush set on the painter, so the sheets draw their buttons last, after
// the parts that rely on their own settings.
void paintButton(QPainter& p, const QRectF& r, const QString& title, bool isDefault, const DesktopAppearance& a)
{
    if (isDefault) {
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, a.accent.lighter(112));
        fill.setColorAt(1, a.accent);
        p.setPen(QPen(a.accent.darker(115), 0.6));
        p.setBrush(fill);
    } else {
        p.setPen(QPen(a.controlBorder, 0.6));
        p.setBrush(a.controlBackground);
    }
    p.drawRoundedRect(r, 5, 5);
    QFont font = a.systemFont;
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(isDefault ? a.selectedText : a.label);
    p.drawText(r, Qt::AlignCenter, title);
}

void paintHeader(
    QPainter& p, const Geometry& g, const QString& title, const QString& message, const DesktopAppearance& a)
{
    QFont bold = a.boldFont;
    bold.setPixelSize(13);
    p.setFont(bold);
    p.setPen(a.label);
    p.drawText(g.title, Qt::AlignCenter, title);
    QFont small = a.systemFont;
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(a.secondaryLabel);
    p.drawText(g.message, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, message);
}

void paintListBox(QPainter& p, const QRectF& list, const DesktopAppearance& a)
{
    p.setPen(QPen(a.controlBorder, 0.6));
    p.setBrush(a.contentBackground);
    p.drawRoundedRect(list, 4, 4);
}

} // namespace

// In a frame of 500 by 400 the list runs from 98 to 344 and the buttons start at 360, with confirm
// from 384 to 480 across and cancel from 276 to 372. The frame's position is left out here because
// the painters add it by translating. Below a height of 154 the list's height turns negative and
// no row fits.
Geometry geometry(const QRectF& frame)
{
    Geometry g;
    const double w = frame.width(), h = frame.height();
    g.title = QRectF(20, 10, w - 40, 20);
    g.message = QRectF(20, 32, w - 40, 28);
    g.field = QRectF(20, 64, w - 40, 24);
    g.list = QRectF(20, 98, w - 40, h - 98 - 56);
    g.confirm = QRectF(w - 20 - 96, h - 40, 96, 24);
    g.cancel = QRectF(g.confirm.left() - 12 - 96, h - 40, 96, 24);
    return g;
}

void paintFilePanel(QPainter& p, const QRectF& frame, const FilePanelRequest& request, const QString& field,
    const std::vector<Entry>& entries, const DesktopAppearance& a)
{
    auto g = geometry(frame);
    p.save();
    p.translate(frame.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    paintHeader(p, g, QString::fromStdString(request.title), QString::fromStdString(request.message), a);

    p.setPen(QPen(a.accent, 1.5));
    p.setBrush(a.fieldBackground);
    p.drawRoundedRect(g.field, 5, 5);
    QFont font = a.systemFont;
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(a.label);
    const QRectF text = g.field.adjusted(8, 0, -8, 0);
    // A long path loses its start, so that its end stays visible with the caret right after it.
    // The 4 held back leave the caret room inside the field.
    const QString shown = QFontMetricsF(font).elidedText(field, Qt::ElideLeft, text.width() - 4);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
    const double caret = text.left() + QFontMetricsF(font).horizontalAdvance(shown) + 1;
    p.drawLine(QPointF(caret, g.field.top() + 5), QPointF(caret, g.field.bottom() - 5));

    paintListBox(p, g.list, a);
    // setClipRect replaces the clip in force, so this inner save is needed to get the former one
    // back before the buttons are drawn outside the list. The inset of 1 keeps the row shading off
    // the border.
    p.save();
    p.setClipRect(g.list.adjusted(1, 1, -1, -1));
    double y = g.list.top() + 4;
    int row = 0;
    for (const auto& entry : entries) {
        // A row that would not fit whole ends the list; there is no scrolling. In a list from 98
        // to 344 the first row starts at 102 and 12 rows of 20 fit, the last ending at 342.
        if (y + g.rowHeight > g.list.bottom())
            break;
        const QRectF r(g.list.left() + 1, y, g.list.width() - 2, g.rowHeight);
        if (row++ % 2 == 1)
            p.fillRect(r, a.alternateRow);
        const QRectF icon(r.left() + 10, r.center().y() - 6, 16, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(entry.isFolder ? a.folderIcon : a.controlBackground.darker(110));
        // A file turns the 16 by 12 folder shape into an upright page of 10 by 16 around the same
        // centre.
        p.drawRoundedRect(entry.isFolder ? icon : icon.adjusted(3, -2, -3, 2), 2, 2);
        // Files are dimmed when the request is for folders only.
        p.setPen(entry.isFolder || !request.isFoldersOnly ? a.label : a.secondaryLabel);
        p.drawText(r.adjusted(34, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, entry.name);
        y += g.rowHeight;
    }
    p.restore();

    const bool isSave = request.kind == FilePanelRequest::Kind::save;
    const QString prompt = request.prompt.empty() ? (isSave ? QStringLiteral("Save") : QStringLiteral("Open"))
                                                  : QString::fromStdString(request.prompt);
    paintButton(p, g.cancel, QStringLiteral("Cancel"), false, a);
    paintButton(p, g.confirm, prompt, true, a);
    p.restore();
}

void paintListChoice(
    QPainter& p, const QRectF& frame, const ListChoiceRequest& request, int selected, const DesktopAppearance& a)
{
    auto g = geometry(frame);
    // The list takes the field's place too: there is nothing to type.
    g.list.setTop(g.field.top());
    p.save();
    p.translate(frame.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    paintHeader(p, g, QString::fromStdString(request.title), QString::fromStdString(request.message), a);
    paintListBox(p, g.list, a);
    QFont font = a.systemFont;
    font.setPixelSize(13);
    p.setFont(font);
    double y = g.list.top() + 4;
    // As in the file panel, rows are drawn only while they fit whole. A `selected` outside the
    // items, such as -1, highlights nothing.
    for (int i = 0; i < int(request.items.size()) && y + g.rowHeight <= g.list.bottom(); ++i, y += g.rowHeight) {
        const QRectF r(g.list.left() + 4, y, g.list.width() - 8, g.rowHeight);
        if (i == selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(a.accent);
            p.drawRoundedRect(r, 4, 4);
        }
        p.setPen(i == selected ? a.selectedText : a.label);
        p.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
            QString::fromStdString(request.items[std::size_t(i)]));
    }
    paintButton(p, g.cancel, QStringLiteral("Cancel"), false, a);
    paintButton(p, g.confirm, QString::fromStdString(request.confirmTitle), true, a);
    p.restore();
}

} // namespace quarrow::gui::SheetPainter
