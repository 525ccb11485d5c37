/*
 * Paints one frame of the tour as a miniature desktop, from the wallpaper up to the pointer, with
 * later parts covering earlier ones. `paintTourScene` is the entry: it picks the `Look` of the
 * appearance and hands it, with the matching piece of the frame, to one function per part. Those
 * functions share the small helpers for text, shadows and symbols, and nothing is kept between
 * calls. Coordinates are the scene's own, from 0, 0 to `TourScene::size`, so a caller who wants
 * another size scales the painter first.
 */
#include "gui/TourScenePainter.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/SymbolImages.h"

namespace quarrow::gui {

namespace {

/// The colours of the miniatures in one appearance.
struct Look {
    // `lookOf` fills these fields by position and they all have one type, so a field added or
    // moved here needs the same change in both of its lists. The compiler does not notice two
    // swapped colours, and a list that is too short leaves the last fields as invalid colours.
    QColor wallpaperTop;
    QColor wallpaperBottom;
    QColor window;
    QColor titleBar;
    QColor sidebar;
    QColor sidebarSelection;
    // Translucent black or white, so one value works as a line on the sidebar, the title bar and
    // the menu.
    QColor hairline;
    QColor label;
    QColor secondary;
    QColor accent;
    QColor folder;
    QColor folderBack;
    // Alpha 246 of 255: what lies under a panel or menu shows through very faintly.
    QColor material;
    QColor materialEdge;
    QColor field;
    QColor menuBar;
    QColor menuBarText;
    QColor menuBarPressed;
    QColor rightClick;
};

Look lookOf(bool isDark)
{
    if (isDark)
        return {QColor(27, 38, 74), QColor(72, 46, 104), QColor(30, 30, 32), QColor(44, 44, 46), QColor(38, 38, 41),
            QColor(255, 255, 255, 30), QColor(255, 255, 255, 28), QColor(245, 245, 247), QColor(235, 235, 245, 150),
            QColor(10, 132, 255), QColor(88, 170, 255), QColor(52, 128, 220), QColor(46, 46, 50, 246),
            QColor(255, 255, 255, 36), QColor(28, 28, 30), QColor(18, 18, 22, 150), QColor(255, 255, 255),
            QColor(255, 255, 255, 52), QColor(191, 90, 242)};
    return {QColor(110, 164, 245), QColor(196, 164, 236), QColor(255, 255, 255), QColor(246, 246, 246),
        QColor(238, 238, 242), QColor(0, 0, 0, 22), QColor(0, 0, 0, 30), QColor(29, 29, 31), QColor(60, 60, 67, 150),
        QColor(0, 122, 255), QColor(92, 170, 252), QColor(58, 136, 230), QColor(248, 248, 250, 246),
        QColor(0, 0, 0, 36), QColor(255, 255, 255), QColor(255, 255, 255, 150), QColor(20, 20, 22), QColor(0, 0, 0, 34),
        QColor(175, 82, 222)};
}

// Sized in pixels rather than points, so text keeps its proportion to the drawn shapes whatever
// the screen's DPI.
QFont font(qreal pixelSize, bool isBold = false)
{
    QFont made;
    made.setFamilies({QStringLiteral("Inter"), QStringLiteral("Helvetica Neue"), QStringLiteral("Helvetica"),
        QStringLiteral("DejaVu Sans")});
    // Pixel sizes are whole numbers and halves round up: 10.5 becomes 11 and 7.5 becomes 8, the
    // same as a plain 8.
    made.setPixelSize(int(std::lround(pixelSize)));
    made.setBold(isBold);
    made.setHintingPreference(QFont::PreferNoHinting);
    made.setStyleStrategy(QFont::PreferAntialias);
    return made;
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QRectF rectOf(const Rect& r)
{
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

void text(QPainter& p, const QRectF& r, const QString& s, const QFont& f, const QColor& color,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(f);
    p.setPen(color);
    // Text too wide for `r` ends in an ellipsis, so the width a caller passes is also the limit of
    // what is shown.
    p.drawText(r, int(align) | Qt::TextSingleLine, QFontMetricsF(f).elidedText(s, Qt::ElideRight, r.width()));
}

/// A soft shadow under a rounded shape: rings of falling darkness, a little lower than the shape.
void shadow(QPainter& p, const QRectF& r, qreal radius, qreal spread = 6, qreal strength = 1)
{
    p.save();
    p.setPen(Qt::NoPen);
    // These are filled shapes, not hollow rings, drawn from the largest in, so their darkness adds
    // up towards the middle. With spread 6 and strength 1 the alpha runs from 10 * (1 - 6/7), cut
    // to 1, for the outermost to 10 * (1 - 1/7), cut to 8, for the innermost. The middle is
    // darkened too, so the caller must paint the shape itself afterwards.
    for (int i = int(spread); i > 0; --i) {
        const qreal grow = i;
        p.setBrush(QColor(0, 0, 0, int(strength * 10 * (1 - grow / (spread + 1)))));
        p.drawRoundedRect(r.adjusted(-grow, -grow + 2, grow, grow + 2), radius + grow, radius + grow);
    }
    p.restore();
}

/// A folder as Finder draws one: a tab behind a body, lit from above.
void folderIcon(QPainter& p, const QRectF& r, const Look& look)
{
    p.save();
    p.setPen(Qt::NoPen);
    QPainterPath back;
    back.addRoundedRect(QRectF(r.left(), r.top(), r.width() * 0.42, r.height() * 0.3), 2, 2);
    back.addRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.12, r.width(), r.height() * 0.88), 2.5, 2.5);
    p.setBrush(look.folderBack);
    p.drawPath(back.simplified());
    QLinearGradient front(r.topLeft(), r.bottomLeft());
    front.setColorAt(0, look.folder.lighter(112));
    front.setColorAt(1, look.folder);
    p.setBrush(front);
    // The front covers the lower 74% of the icon and leaves the darker back visible as a strip
    // above it.
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.26, r.width(), r.height() * 0.74), 2.5, 2.5);
    p.restore();
}

// Draws the symbol centred in `r`, at its own size. A name without a symbol draws nothing, and the
// callers' layout stays the same because it depends on `r` alone.
void symbol(QPainter& p, const char* name, qreal size, const QRectF& r, const QColor& color)
{
    if (auto image = symbolImage(name, size))
        image->paint(p, r, color);
}

// `r` must start at 0, 0, as the glow's centre is worked out from its width and height alone.
void paintWallpaper(QPainter& p, const QRectF& r, const Look& look)
{
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, look.wallpaperTop);
    fill.setColorAt(1, look.wallpaperBottom);
    p.fillRect(r, fill);
    // A soft light across the middle, as the system's wallpapers have.
    QRadialGradient glow(QPointF(r.width() * 0.7, r.height() * 0.15), r.width() * 0.6);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    // Past its radius a gradient goes on with its last colour, here fully transparent, so filling
    // all of `r` leaves the rest of the wallpaper as it was.
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
}

void paintWindow(QPainter& p, const MiniWindow& window, const Look& look)
{
    constexpr qreal bar = 22, sidebarWidth = 74, radius = 8;
    const QRectF r = rectOf(window.frame);
    p.save();
    // Multiplied, not replaced, so a fade already set on the painter still counts: 0.5 on the
    // painter and 0.5 on the window give 0.25.
    p.setOpacity(p.opacity() * window.opacity);
    // Drawn before the clip below is set, which would cut off everything outside the window's
    // outline.
    shadow(p, r, radius, 7, 1.2);
    QPainterPath body;
    body.addRoundedRect(r, radius, radius);
    p.save();
    // Intersecting keeps the scene's own rounded clip in force; replacing it would let a window at
    // the edge paint over the scene's corners. The inner restore drops this clip again.
    p.setClipPath(body, Qt::IntersectClip);
    p.fillRect(r, look.window);
    // The sidebar runs the full height beside the title bar, which is translucent over it.
    const QRectF side(r.left(), r.top(), sidebarWidth, r.height());
    p.fillRect(side, look.sidebar);
    p.fillRect(QRectF(r.left() + sidebarWidth, r.top(), r.width() - sidebarWidth, bar), look.titleBar);
    p.fillRect(QRectF(r.left() + sidebarWidth, r.top() + bar - 0.5, r.width() - sidebarWidth, 0.5), look.hairline);
    p.fillRect(QRectF(side.right() - 0.5, r.top(), 0.5, r.height()), look.hairline);
    p.restore();

    p.setRenderHint(QPainter::Antialiasing);
    if (window.macButtons) {
        const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(lights[i].darker(115), 0.5));
            p.setBrush(lights[i]);
            p.drawEllipse(QPointF(r.left() + 11 + i * 12, r.top() + 11), 3.9, 3.9);
        }
    } else {
        // Minimise, maximise and close at the right of the title bar, drawn as plain strokes.
        p.setPen(QPen(look.secondary, 1));
        p.setBrush(Qt::NoBrush);
        // The square and the line are placed from the centre of the cross, so moving this point
        // moves all three.
        const QPointF close(r.right() - 12, r.top() + 11);
        p.drawLine(close + QPointF(-3, -3), close + QPointF(3, 3));
        p.drawLine(close + QPointF(-3, 3), close + QPointF(3, -3));
        p.drawRect(QRectF(close.x() - 19, close.y() - 3, 6, 6));
        p.drawLine(close + QPointF(-37, 3), close + QPointF(-31, 3));
    }
    text(p, QRectF(r.left() + sidebarWidth + 10, r.top(), 140, bar), qs(window.title), font(10.5, true), look.label);

    // The sidebar: its places, the one shown selected.
    text(p, QRectF(side.left() + 9, r.top() + bar + 2, sidebarWidth - 12, 12), qs(window.sidebarTitle), font(7.5, true),
        look.secondary);
    const char* places[][2] = {{"Desktop", "menubar.dock.rectangle"}, {"Documents", "doc"},
        {"Downloads", "arrow.down.circle"}, {"Projects", "folder"}};
    qreal y = r.top() + bar + 16;
    for (const auto& [name, glyph] : places) {
        // A place is drawn whole or not at all. The rows start 38 below the window's top and step
        // by 15, so the fourth ends at 97 and needs a window at least 101 high.
        if (y + 14 > r.bottom() - 4)
            break;
        const QRectF row(side.left() + 5, y, sidebarWidth - 10, 14);
        // The selection goes by the window's title: one that matches none of these names leaves
        // the sidebar without a selected row.
        if (window.title == name) {
            p.setPen(Qt::NoPen);
            p.setBrush(look.sidebarSelection);
            p.drawRoundedRect(row, 4, 4);
        }
        symbol(p, glyph, 8, QRectF(row.left() + 2, row.top(), 11, row.height()), look.accent);
        text(p, row.adjusted(15, 0, 0, 0), QString::fromUtf8(name), font(8), look.label);
        y += 15;
    }

    // The folder's contents as icons.
    const qreal cell = 54;
    qreal x = r.left() + sidebarWidth + 12;
    for (const auto& item : window.contents) {
        // Stops at the first item that would not fit whole. The first cell starts at 74 + 12 = 86,
        // so three cells end at 248 and need a window at least 252 wide.
        if (x + cell > r.right() - 4)
            break;
        folderIcon(p, QRectF(x + cell / 2 - 15, r.top() + bar + 14, 30, 24), look);
        text(p, QRectF(x, r.top() + bar + 42, cell, 12), qs(item), font(8.5), look.label, Qt::AlignCenter);
        x += cell;
    }
    // The edge comes last so that no fill covers it; the inset of 0.4 is half the pen's width and
    // keeps the stroke inside the frame.
    p.setPen(QPen(look.hairline, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.4, 0.4, -0.4, -0.4), radius, radius);
    p.restore();
}

// Leaves the painter's pen, brush and, for a lifted row, its transform changed: the caller must
// save before and restore after.
void paintRow(QPainter& p, const MiniRow& row, const QRectF& slot, const Look& look)
{
    const QRectF capsule = slot.adjusted(5, 1, -5, -1);
    const bool selected = row.highlight == MiniRow::Highlight::selected;
    if (row.lifted) {
        // Picked up: a little larger, floating over the others.
        p.translate(capsule.center());
        p.scale(1.05, 1.05);
        p.translate(-capsule.center());
        shadow(p, capsule, 5, 5, 1.6);
        p.setPen(Qt::NoPen);
        // A lifted row needs a backing of its own, or the rows it floats over would show between
        // its letters.
        p.setBrush(look.material.lighter(104));
        p.drawRoundedRect(capsule, 5, 5);
    }
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.accent);
        p.drawRoundedRect(capsule, 5, 5);
    } else if (row.highlight == MiniRow::Highlight::outline) {
        p.setPen(QPen(look.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so the outline stays within the capsule.
        p.drawRoundedRect(capsule.adjusted(0.75, 0.75, -0.75, -0.75), 4.5, 4.5);
    }
    const QColor ink = selected ? QColor(Qt::white) : look.label;
    symbol(p, "folder", 10, QRectF(capsule.left() + 4, capsule.top(), 14, capsule.height()),
        selected ? QColor(Qt::white) : look.accent);
    const QRectF title = capsule.adjusted(22, 0, -4, 0);
    if (!row.row.editing) {
        text(p, title, qs(row.row.title), font(10.5), ink);
        return;
    }
    // The inline rename: a field with a focus ring, its text selected.
    const QRectF field = title.adjusted(-3, 0.5, 0, -0.5);
    // The field starts 3 left of the title and its text 3 inside the field, so the letters stay
    // where the plain title had them when editing begins. The order matters: field, ring,
    // selection, then the text on top.
    p.setPen(Qt::NoPen);
    p.setBrush(look.field);
    p.drawRoundedRect(field, 3, 3);
    QColor ring = look.accent;
    ring.setAlphaF(0.6);
    p.setPen(QPen(ring, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(field.adjusted(-1, -1, 1, 1), 4, 4);
    // One font for measuring and for drawing, so that the selection is as wide as the text.
    const QFont f = font(10.5);
    const qreal width = QFontMetricsF(f).horizontalAdvance(qs(row.row.title));
    QColor selection = look.accent;
    selection.setAlphaF(0.3);
    p.fillRect(QRectF(field.left() + 3, field.top() + 2, width + 1, field.height() - 4), selection);
    text(p, field.adjusted(3, 0, 0, 0), qs(row.row.title), f, look.label);
}

void paintPanel(QPainter& p, const MiniPanel& panel, const Look& look)
{
    constexpr qreal radius = 9;
    // Width and height come from `TourScene`, as do the inset and row height below, so layout
    // changes belong there and not in this function.
    const QRectF r(panel.origin.x, panel.origin.y, TourScene::panelWidth, TourScene::panelHeight(panel));
    p.save();
    p.setOpacity(p.opacity() * panel.opacity);
    // Just the frame: no shadow, fill or rows. This early way out needs its own restore to balance
    // the save above.
    if (panel.outlineOnly) {
        QColor edge = look.accent;
        edge.setAlphaF(0.7);
        p.setPen(QPen(edge, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
        p.restore();
        return;
    }
    shadow(p, r, radius, 8, 1.4);
    p.setPen(QPen(look.materialEdge, 0.8));
    p.setBrush(look.material);
    p.drawRoundedRect(r, radius, radius);
    // The rows in their places, a lifted one last, above the others.
    auto slotOf = [&](std::size_t i) {
        // The place follows from the index, and hidden rows count too: hiding row 1 leaves row 2
        // at two row heights below the inset. Closing or opening a gap is the job of `shift`.
        const auto& row = panel.rows[i];
        return QRectF(r.left(), r.top() + TourScene::panelInset + double(i) * TourScene::rowHeight + row.row.shift,
            r.width(), TourScene::rowHeight);
    };
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < panel.rows.size(); ++i) {
            const auto& row = panel.rows[i];
            // Lets a visible row through in exactly one pass: a row that is not lifted in pass 0,
            // a lifted one in pass 1.
            if (row.row.hidden || row.lifted != (pass == 1))
                continue;
            // Saved for each row, so that neither the fade of the last row nor the scaling of a
            // lifted one reaches the next.
            p.save();
            // The last row is the one that fades with `newRowOpacity`, on top of the panel's own
            // opacity, so a new row has to be at the end of the list.
            if (i + 1 == panel.rows.size())
                p.setOpacity(p.opacity() * panel.newRowOpacity);
            paintRow(p, row, slotOf(i), look);
            p.restore();
        }
    p.restore();
}

/// A menu item's check mark: a short and a long stroke with round ends.
void checkmark(QPainter& p, const QRectF& r, const QColor& color)
{
    p.save();
    QPen pen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // Offsets from the centre of `r`: the mark has a fixed size, and `r` decides only where it
    // lies.
    const QPointF points[] = {{c.x() - 3.5, c.y()}, {c.x() - 1, c.y() + 2.8}, {c.x() + 3.8, c.y() - 3.2}};
    p.drawPolyline(points, 3);
    p.restore();
}

void paintMenu(QPainter& p, const MiniMenu& menu, const Look& look)
{
    constexpr qreal radius = 6;
    const QRectF r(menu.origin.x, menu.origin.y, TourScene::menuWidth, TourScene::menuHeight(menu));
    p.save();
    p.setOpacity(p.opacity() * menu.opacity);
    shadow(p, r, radius, 7, 1.5);
    p.setPen(QPen(look.materialEdge, 0.8));
    p.setBrush(look.material);
    p.drawRoundedRect(r, radius, radius);
    qreal y = r.top() + TourScene::menuInset;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const auto& item = menu.items[i];
        // An empty title stands for a divider, which takes less height than an item and is never
        // highlighted or checked.
        if (item.title.empty()) {
            p.fillRect(
                QRectF(r.left() + 9, y + TourScene::menuDividerHeight / 2 - 0.5, r.width() - 18, 1), look.hairline);
            y += TourScene::menuDividerHeight;
            continue;
        }
        const QRectF line(r.left() + 4, y, r.width() - 8, TourScene::menuItemHeight);
        // The index counts dividers as well: in "A", "", "B" the item "B" is number 2.
        const bool lit = menu.highlighted == i;
        if (lit) {
            p.setPen(Qt::NoPen);
            p.setBrush(look.accent);
            p.drawRoundedRect(line, 4, 4);
        }
        const QColor ink = lit ? QColor(Qt::white) : look.label;
        if (item.isChecked)
            checkmark(p, QRectF(line.left() + 4, line.top(), 9, line.height()), ink);
        // The indent of 16 is there with or without a check mark, so that all titles line up.
        text(p, line.adjusted(16, 0, -4, 0), qs(item.title), font(10), ink);
        y += TourScene::menuItemHeight;
    }
    p.restore();
}

void appleLogo(QPainter& p, const QRectF& r, const QColor& color)
{
    // Without a symbol of this name, the shapes below stand in. They scale with the width of `r`
    // alone and reach 1.06 times that far down: 11.66 for the menu bar's width of 11, within its
    // height of 12.
    if (auto image = symbolImage("apple.logo", 10)) {
        image->paint(p, r, color);
        return;
    }
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const qreal w = r.width();
    QPainterPath body;
    body.addEllipse(QRectF(r.left(), r.top() + w * 0.28, w * 0.56, w * 0.78));
    body.addEllipse(QRectF(r.left() + w * 0.44, r.top() + w * 0.28, w * 0.56, w * 0.78));
    p.drawPath(body.simplified());
    p.drawEllipse(QRectF(r.left() + w * 0.48, r.top(), w * 0.22, w * 0.32));
    p.restore();
}

/// The program's menu-bar icon: a folder outline holding a star.
void programIcon(QPainter& p, const QRectF& r, const QColor& color)
{
    // A fixed 14 by 12, centred, so a larger `r` adds room around the icon and does not enlarge
    // it.
    const QRectF glyph(r.center().x() - 7, r.center().y() - 6, 14, 12);
    p.save();
    QPen pen(color, 1.2);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath folder;
    folder.moveTo(glyph.left(), glyph.bottom());
    folder.lineTo(glyph.left(), glyph.top() + 1);
    folder.lineTo(glyph.left() + 5, glyph.top() + 1);
    folder.lineTo(glyph.left() + 7, glyph.top() + 3);
    folder.lineTo(glyph.right(), glyph.top() + 3);
    folder.lineTo(glyph.right(), glyph.bottom());
    folder.closeSubpath();
    p.drawPath(folder);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPolygonF star;
    // The folder's body runs from 3 to 12 below the top, so its middle is at 7.5, which is 1.5
    // under the glyph's centre.
    const QPointF c(glyph.center().x(), glyph.center().y() + 1.5);
    // Ten corners 36 degrees apart, outer and inner by turns, give five points. The first angle is
    // -90 degrees, which is straight up as y grows downwards.
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? 3.4 : 1.5;
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        star << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    }
    p.drawPolygon(star);
    p.restore();
}

void paintMenuBar(QPainter& p, const MiniMenuBar& bar, const Look& look)
{
    const QRectF r = rectOf(bar.frame);
    p.fillRect(r, look.menuBar);
    if (bar.showsLogo)
        appleLogo(p, QRectF(r.left() + 10, r.top() + 5, 11, 12), look.menuBarText);
    // Fixed, so the titles start at the same place whether or not the logo is shown.
    qreal x = r.left() + 32;
    const QFont bold = font(10.5, true), plain = font(10.5);
    if (!bar.application.empty()) {
        const QString application = QString::fromStdString(bar.application);
        text(p, QRectF(x, r.top(), 60, r.height()), application, bold, look.menuBarText);
        x += QFontMetricsF(bold).horizontalAdvance(application) + 14;
    }
    for (const auto& menu : bar.menus) {
        const QString title = QString::fromStdString(menu);
        text(p, QRectF(x, r.top(), 60, r.height()), title, plain, look.menuBarText);
        x += QFontMetricsF(plain).horizontalAdvance(title) + 13;
    }
    // Already in the scene's coordinates, not relative to the bar.
    const QRectF icon = rectOf(bar.iconFrame);
    if (bar.highlighted) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.menuBarPressed);
        p.drawRoundedRect(icon, 4, 4);
    }
    programIcon(p, icon, look.menuBarText);
    // The status items right of the program's, then the clock at the right edge.
    const QString clock = QStringLiteral("9:41");
    const qreal clockWidth = QFontMetricsF(plain).horizontalAdvance(clock);
    // The clock is set from the right edge by its measured width; its box gets 2 more, so that
    // rounding does not bring on an ellipsis.
    const qreal clockLeft = r.right() - 12 - clockWidth;
    text(p, QRectF(clockLeft, r.top(), clockWidth + 2, r.height()), clock, plain, look.menuBarText);
    // Half the space between the icon and the clock. The two symbols are centred at a half and one
    // and a half of it: with 80 free, at 20 and 60.
    const qreal gap = (clockLeft - icon.right()) / 2;
    symbol(p, "wifi", 10, QRectF(icon.right() + gap * 0.5 - 8, r.top(), 16, r.height()), look.menuBarText);
    symbol(p, "battery.100", 11, QRectF(icon.right() + gap * 1.5 - 10, r.top(), 20, r.height()), look.menuBarText);
}

void paintRipple(QPainter& p, const Ripple& ripple, const Look& look)
{
    // Progress outside 0 to 1 would give a square root of a negative number or an alpha out of
    // range.
    const qreal t = std::clamp(ripple.progress, 0.0, 1.0);
    QColor color = ripple.color == Ripple::Color::click ? look.accent : look.rightClick;
    const QPointF c(ripple.center.x, ripple.center.y);
    // The root makes the ring fast at first and slow later: it grows from 5 to 22 and is halfway,
    // at 13.5, when a quarter of the time is over. Both alphas reach 0 at the end, so the ripple
    // can go away without a jump.
    const qreal radius = 5 + 17 * std::sqrt(t);
    p.save();
    QColor fill = color;
    fill.setAlphaF(0.28 * (1 - t));
    color.setAlphaF(0.9 * (1 - t));
    p.setPen(QPen(color, 2));
    p.setBrush(fill);
    p.drawEllipse(c, radius, radius);
    p.restore();
}

/// The system's arrow pointer, its tip at the cursor's point; a little smaller while a button is held.
void paintCursor(QPainter& p, const Cursor& cursor)
{
    const QPolygonF arrow{{0, 0}, {0, 15.5}, {3.9, 12}, {6.5, 17.8}, {9, 16.7}, {6.5, 11}, {11.2, 11}};
    p.save();
    // The tip is the polygon's 0, 0, so this puts it on the cursor's point, and the scaling that
    // follows shrinks the arrow towards the tip without moving it.
    p.translate(cursor.at.x, cursor.at.y);
    if (cursor.pressed)
        p.scale(0.88, 0.88);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawPolygon(arrow.translated(0.6, 1.4));
    QPen edge(Qt::white, 1.3);
    edge.setJoinStyle(Qt::RoundJoin);
    p.setPen(edge);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.restore();
}

} // namespace

void paintTourScene(QPainter& painter, const TourScene::Frame& frame, bool isDark)
{
    const Look look = lookOf(isDark);
    const QRectF area(0, 0, TourScene::size.width, TourScene::size.height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath clip;
    clip.addRoundedRect(area, 10, 10);
    // Replaces any clip the caller had set; the final restore brings that back.
    painter.setClipPath(clip);
    paintWallpaper(painter, area, look);
    if (frame.menuBar)
        paintMenuBar(painter, *frame.menuBar, look);
    if (frame.window)
        paintWindow(painter, *frame.window, look);
    if (frame.panel)
        paintPanel(painter, *frame.panel, look);
    if (frame.menu)
        paintMenu(painter, *frame.menu, look);
    if (frame.ripple)
        paintRipple(painter, *frame.ripple, look);
    paintCursor(painter, frame.cursor);
    // The border follows the clip's edge, so it is drawn unclipped to keep its rounded corners
    // smooth. It is inset by half its width and stays inside the scene.
    painter.setClipping(false);
    painter.setPen(QPen(isDark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 28), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.restore();
}

} // namespace quarrow::gui
