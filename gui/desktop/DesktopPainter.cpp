/*
 * Draws the whole simulated screen from the simulated world's state: wallpaper, then the window
 * server's stack from back to front, then a password dialog if one is wanted. An ordinary window
 * gets its frame first, then its tree of accessibility elements, then the program's own content
 * through a callback, and its three round buttons last. The tree is walked by paintChildren and
 * paintNode calling each other, with the element's role choosing what is drawn and a small Walk
 * value carrying the context downwards. Elements hold screen coordinates, so nothing is translated
 * on the way. The world stays locked for the whole paint.
 */
#include "gui/desktop/DesktopPainter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/desktop/DesktopAppearance.h"
#include "sim/AppRegistry.h"
#include "sim/ElementNode.h"
#include "sim/ScreenshotTool.h"
#include "sim/World.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimPanelWindow.h"
#include "sim/program/SimPickerWindow.h"

namespace quarrow::gui {

namespace {

using sim::ElementNode;
using WindowRecord = sim::WindowServer::WindowRecord;

QRectF rectOf(const Rect& r)
{
    return {r.minX(), r.minY(), r.size.width, r.size.height};
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Gives empty text both when the attribute is missing and when its value has no text form, so
// callers need a single test for nothing to show.
std::string textOf(const ElementNode& node, std::string_view name)
{
    if (const auto* value = node.attribute(name))
        if (const auto text = axText(*value))
            return *text;
    return {};
}

// An attribute of another type counts as no URL. drawItemIcon takes the empty result for a folder.
std::string urlOf(const ElementNode& node)
{
    if (const auto* value = node.attribute("AXURL"))
        if (const auto* url = std::get_if<AXURL>(value))
            return url->text;
    return {};
}

bool isSelected(const ElementNode& node)
{
    if (const auto* value = node.attribute("AXSelected"))
        if (const auto* on = std::get_if<bool>(value))
            return *on;
    return false;
}

/// The last path component of a file URL, percent-decoded.
QString nameOfURL(const std::string& url)
{
    QString path = QUrl(qs(url)).path();
    // A folder's URL ends in a slash, which would make the last component empty: `/Work Files/`
    // becomes `/Work Files` and gives `Work Files`. The size test keeps the root's single slash,
    // whose name then comes out empty.
    while (path.endsWith('/') && path.size() > 1)
        path.chop(1);
    return path.section('/', -1);
}

/// What the painter knows while it walks one window's tree.
struct Walk {
    // A reference, so copies of a Walk share one painter while their flags are their own. That is
    // how a subtree gets different flags without changing them for its siblings.
    QPainter& p;
    const DesktopAppearance& a;
    // Set for what lies inside a scroll area that holds the sidebar; it makes rows draw as a glyph
    // and a title.
    bool isSidebar = false;
    bool isSelectedRow = false;
    // Set inside lists, tables and outlines outside the sidebar; it turns on the shading of
    // alternate rows.
    bool isListView = false;
};

// Cuts the text at its right end to fit the rectangle. The font and pen stay changed afterwards,
// so a caller that goes on drawing lines must set its pen again.
void drawText(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& colour,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(font);
    p.setPen(colour);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.width());
    p.drawText(r, int(align), shown);
}

void drawShadow(QPainter& p, const QRectF& r, double radius, bool isStrong)
{
    p.save();
    p.setPen(Qt::NoPen);
    const int layers = isStrong ? 14 : 8;
    // Draws from the largest rectangle to the smallest, so the overlaps add up and the shadow
    // darkens inwards. The strong one starts 22.4 out with an alpha of 1 and ends 1.6 out with 10;
    // the added 1 keeps the outermost layer from vanishing. The shift of 6 and 8 makes it fall
    // downwards. It fills the middle too, so it must come before the body it belongs to.
    for (int i = layers; i > 0; --i) {
        const double grow = i * 1.6;
        QColor c(0, 0, 0, int((isStrong ? 10 : 7) * (1.0 - double(i) / (layers + 1))) + 1);
        p.setBrush(c);
        p.drawRoundedRect(r.adjusted(-grow, -grow + 6, grow, grow + 8), radius + grow, radius + grow);
    }
    p.restore();
}

/// A folder in the Mac's blue: a tab and a body, with a lighter front.
void drawFolder(QPainter& p, const QRectF& r, const DesktopAppearance& a)
{
    p.save();
    p.setPen(Qt::NoPen);
    const double w = r.width(), h = r.height();
    QPainterPath back;
    back.addRoundedRect(QRectF(r.left(), r.top() + h * 0.12, w, h * 0.78), w * 0.06, w * 0.06);
    back.addRoundedRect(QRectF(r.left(), r.top() + h * 0.04, w * 0.42, h * 0.2), w * 0.05, w * 0.05);
    p.setBrush(a.folderIconDark);
    // The tab overlaps the body, and under the path's default odd-even filling that overlap would
    // be a hole. simplified() merges the two into one outline.
    p.drawPath(back.simplified());
    QLinearGradient front(r.topLeft(), r.bottomLeft());
    front.setColorAt(0, a.folderIcon.lighter(112));
    front.setColorAt(1, a.folderIcon);
    p.setBrush(front);
    p.drawRoundedRect(QRectF(r.left(), r.top() + h * 0.26, w, h * 0.64), w * 0.06, w * 0.06);
    p.restore();
}

/// A document: a white page with a folded corner.
void drawDocument(QPainter& p, const QRectF& r, const DesktopAppearance& a)
{
    p.save();
    // The largest page with sides of 4 to 5 that stays within 78% of the box. A box of 100 by 100
    // gives a page of 62.4 by 78, centred.
    const double w = std::min(r.width() * 0.78, r.height() * 0.78 * 0.8);
    const double h = w / 0.8;
    const QRectF page(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
    const double fold = w * 0.28;
    QPainterPath path;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - fold, page.top());
    path.lineTo(page.right(), page.top() + fold);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(a.isDark ? QColor(255, 255, 255, 70) : QColor(0, 0, 0, 60), 0.8));
    p.setBrush(a.isDark ? QColor(224, 224, 228) : QColor(255, 255, 255));
    p.drawPath(path);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    p.setBrush(QColor(210, 210, 216));
    p.drawPath(corner);
    // Text lines are left out on small pages, where they would run together: a 16 by 16 icon has a
    // page about 10 wide. On larger ones five lines run from 38% to 78% of the height.
    if (w > 20) {
        p.setPen(QPen(QColor(0, 0, 0, 40), std::max(1.0, w / 40)));
        for (int i = 0; i < 5; ++i) {
            const double y = page.top() + h * (0.38 + 0.1 * i);
            p.drawLine(QPointF(page.left() + w * 0.18, y), QPointF(page.right() - w * 0.18, y));
        }
    }
    p.restore();
}

// The URL alone decides: a trailing slash marks a folder, and an item without a URL is drawn as a
// folder too.
void drawItemIcon(QPainter& p, const QRectF& r, const std::string& url, const DesktopAppearance& a)
{
    if (url.empty() || url.back() == '/')
        drawFolder(p, r, a);
    else
        drawDocument(p, r, a);
}

/// The sidebar's outline glyph for a row: a folder outline in the accent colour.
void drawSidebarGlyph(QPainter& p, const QRectF& r, const QString& title, const DesktopAppearance& a)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(a.accent, 1.3);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF box = r.adjusted(1.5, 3, -1.5, -2.5);
    // The title picks the glyph. The two contains() tests match anywhere in the name, so
    // `Macintosh HD` gets the screen, and since this branch comes first it wins over those below.
    if (title == "Desktop" || title.contains("Mac") || title.contains("HD") || title == "Network") {
        p.drawRoundedRect(box.adjusted(0, 0, 0, -3), 1.5, 1.5);
        p.drawLine(QPointF(box.center().x() - 3, box.bottom()), QPointF(box.center().x() + 3, box.bottom()));
    } else if (title == "Recents") {
        // A clock: a circle with two hands from its centre.
        p.drawEllipse(box.center(), box.height() / 2 + 0.5, box.height() / 2 + 0.5);
        p.drawLine(box.center(), QPointF(box.center().x(), box.top() + 2));
        p.drawLine(box.center(), QPointF(box.center().x() + 2.5, box.center().y() + 1));
    } else if (title == "Downloads") {
        p.drawEllipse(box.center(), box.height() / 2 + 0.5, box.height() / 2 + 0.5);
        p.drawLine(QPointF(box.center().x(), box.top() + 2), QPointF(box.center().x(), box.bottom() - 2));
        p.drawLine(QPointF(box.center().x() - 2.5, box.bottom() - 4.5), QPointF(box.center().x(), box.bottom() - 2));
        p.drawLine(QPointF(box.center().x() + 2.5, box.bottom() - 4.5), QPointF(box.center().x(), box.bottom() - 2));
    } else if (title == "Applications") {
        p.drawRoundedRect(box.adjusted(1, 0, -1, 0), 3, 3);
        p.drawLine(QPointF(box.left() + 4, box.bottom() - 3), QPointF(box.center().x(), box.top() + 2));
        p.drawLine(QPointF(box.right() - 4, box.bottom() - 3), QPointF(box.center().x(), box.top() + 2));
    } else {
        // Titles not named above get a folder outline, with a line across it below the tab.
        QPainterPath path;
        path.moveTo(box.left(), box.bottom());
        path.lineTo(box.left(), box.top());
        path.lineTo(box.left() + box.width() * 0.4, box.top());
        path.lineTo(box.left() + box.width() * 0.5, box.top() + 2);
        path.lineTo(box.right(), box.top() + 2);
        path.lineTo(box.right(), box.bottom());
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(box.left(), box.top() + 4.5), QPointF(box.right(), box.top() + 4.5));
    }
    p.restore();
}

// Two strokes meet at a tip 2.5 to one side of `c`, making a mark 5 wide and 10 high. The sign `d`
// mirrors it.
void drawChevron(QPainter& p, const QPointF& c, bool pointsLeft, const QColor& colour)
{
    p.save();
    QPen pen(colour, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const double d = pointsLeft ? 1 : -1;
    p.drawLine(QPointF(c.x() + 2.5 * d, c.y() - 5), QPointF(c.x() - 2.5 * d, c.y()));
    p.drawLine(QPointF(c.x() - 2.5 * d, c.y()), QPointF(c.x() + 2.5 * d, c.y() + 5));
    p.restore();
}

void drawButton(QPainter& p, const QRectF& r, const QString& title, bool isDefault, const DesktopAppearance& a)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The half unit on each side keeps the outline inside the button's rectangle, so neighbours
    // and clips do not cut it.
    const QRectF body = r.adjusted(0.5, 0.5, -0.5, -0.5);
    if (isDefault) {
        QLinearGradient fill(body.topLeft(), body.bottomLeft());
        fill.setColorAt(0, a.accent.lighter(108));
        fill.setColorAt(1, a.accent);
        p.setBrush(fill);
        p.setPen(Qt::NoPen);
    } else {
        p.setBrush(a.controlBackground);
        p.setPen(QPen(a.controlBorder, 0.8));
    }
    p.drawRoundedRect(body, 5, 5);
    drawText(p, r, title, a.systemFont, isDefault ? a.selectedText : a.label, Qt::AlignCenter);
    p.restore();
}

// The placeholder shows only while the text is empty, and in the secondary colour.
void drawField(
    QPainter& p, const QRectF& r, const QString& text, const QString& placeholder, const DesktopAppearance& a)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(a.fieldBackground);
    p.setPen(QPen(a.controlBorder, 0.8));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const QRectF inner = r.adjusted(7, 0, -7, 0);
    if (text.isEmpty())
        drawText(p, inner, placeholder, a.systemFont, a.secondaryLabel);
    else
        drawText(p, inner, text, a.systemFont, a.label);
    p.restore();
}

// Declared ahead because paintChildren and paintNode call each other.
void paintNode(Walk& w, ElementNode& node, int depth);

// Draws the ordinary children first, then the rows a row source supplies on demand. Those rows are
// numbered after the ordinary children, so row `i` is child `explicitCount + i`.
void paintChildren(Walk& w, ElementNode& node, int depth)
{
    for (const auto& child : node.children())
        paintNode(w, *child, depth + 1);
    const auto* rows = node.rowSource();
    if (!rows || rows->count == 0)
        return;
    // Only the rows in view are made and drawn.
    const QRectF clip = w.p.clipBoundingRect().isEmpty() ? rectOf(node.frame()) : w.p.clipBoundingRect();
    // With rows of 20 starting at 100 and a clip from 150 to 250, floor(50 / 20) = 2 and ceil(150
    // / 20) = 8, so rows 2 to 7 are drawn, partly visible ones included. Rows above the clip give
    // negative numbers, which must be raised to 0 before the conversion to an unsigned type. The
    // row height must be above zero.
    const double top = node.frame().minY() + rows->top;
    const auto first = std::size_t(std::max(0.0, std::floor((clip.top() - top) / rows->rowHeight)));
    const auto last
        = std::min(rows->count, std::size_t(std::max(0.0, std::ceil((clip.bottom() - top) / rows->rowHeight))));
    const std::size_t explicitCount = node.children().size();
    for (std::size_t i = first; i < last; ++i)
        if (auto* row = node.childAt(explicitCount + i)) {
            // Shading goes by the row's own index and not by its place among the visible ones, so
            // a row keeps its shade while the list scrolls. It is laid down before the row, whose
            // selection then covers it.
            if (w.isListView && !w.isSidebar && i % 2 == 1)
                w.p.fillRect(rectOf(row->frame()), w.a.alternateRow);
            paintNode(w, *row, depth + 1);
        }
}

/// A filled, borderless rounded rectangle: a selection or a highlight.
void fillRounded(QPainter& p, const QRectF& r, const QColor& color, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

// Draws a row entirely by itself: paintNode does not go on to the row's children, so what is to
// show in a row has to be picked out here. The sidebar and the lists differ in layout, and the
// selection is filled before icon and text so that these lie on it.
void paintRow(Walk& w, ElementNode& row, int depth)
{
    const QRectF r = rectOf(row.frame());
    const bool selected = isSelected(row);
    auto& p = w.p;
    if (w.isSidebar) {
        // A section heading is a row too, recognised by an element inside it. It gets small text
        // alone, with no glyph or selection.
        const auto* header = row.find([](const ElementNode& n) { return n.text("AXIdentifier") == "xSidebarHeader"; });
        if (header) {
            drawText(p, r.adjusted(12, 4, -6, 0), qs(textOf(*header, "AXValue")), w.a.headerFont, w.a.sidebarHeader);
            return;
        }
        if (selected)
            fillRounded(p, r.adjusted(8, 1, -8, -1), w.a.sidebarSelection, 5);
        const auto* text = row.find([](const ElementNode& n) { return n.role() == "AXStaticText"; });
        const QString title = text ? qs(textOf(*text, "AXValue")) : QString();
        // A sidebar whose texts fill their rows (a file dialog's) leaves the glyph its own room, as Finder's does.
        const double textX = text && text->frame().minX() >= r.left() + 24 ? text->frame().minX() : r.left() + 34;
        drawSidebarGlyph(p, QRectF(textX - 22, r.top() + 3, 18, r.height() - 6), title, w.a);
        drawText(p, QRectF(textX, r.top(), r.right() - textX - 8, r.height()), title, w.a.systemFont, w.a.label);
        return;
    }
    if (selected)
        fillRounded(p, r.adjusted(6, 0, -6, 0), w.a.accent, 4);
    const std::string url = urlOf(row);
    const auto* image = row.find([](const ElementNode& n) { return n.role() == "AXImage"; });
    const auto* text = row.find([](const ElementNode& n) { return n.role() == "AXStaticText"; });
    // Without an image element the icon is a square taken from the row's height: in a row 20 high
    // it is 16 by 16, starting 8 from the left.
    const QRectF iconBox
        = image ? rectOf(image->frame()) : QRectF(r.left() + 8, r.top() + 2, r.height() - 4, r.height() - 4);
    drawItemIcon(p, iconBox.adjusted(0, 0, 0, 0), url, w.a);
    // A row without a text element is named after its URL. The text's own position counts only
    // when the image has one as well; otherwise the title starts 6 after the icon.
    QString title = text ? qs(textOf(*text, "AXValue")) : nameOfURL(url);
    const double textX = text && image ? text->frame().minX() : iconBox.right() + 6;
    const QRectF textBox(textX, r.top(), r.right() - textX - 8, r.height());
    drawText(p, textBox, title, w.a.systemFont, selected ? w.a.selectedText : w.a.label);
    (void)depth;
}

// Draws what lies beneath a window's content: shadow, rounded body and, for a standard window
// without a toolbar at its top, a title bar. It must run before the window's tree, which the body
// would otherwise cover.
void paintWindowChrome(Walk& w, ElementNode& root, const WindowRecord& record, bool isFront)
{
    auto& p = w.p;
    const QRectF r = rectOf(root.frame());
    const bool isStandard = root.text("AXSubrole") == "AXStandardWindow";
    drawShadow(p, r, 10, isFront);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(w.a.windowBorder, 0.8));
    p.setBrush(w.a.windowBackground);
    p.drawRoundedRect(r, 10, 10);
    p.restore();

    if (!isStandard)
        return;
    // A toolbar within 1 of the window's top takes the title bar's place and is drawn later by
    // paintNode, title included. DesktopPainter::barHeight makes the same test, and the two must
    // stay alike or the round buttons would be centred on the wrong bar.
    const bool hasToolbar = std::any_of(root.children().begin(), root.children().end(), [&](const auto& child) {
        return child->role() == "AXToolbar" && child->frame().minY() <= root.frame().minY() + 1;
    });
    if (!hasToolbar) {
        const QRectF bar(r.left(), r.top(), r.width(), DesktopPainter::titleBarHeight);
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(r, 10, 10);
        p.setClipPath(clip, Qt::IntersectClip);
        p.fillRect(bar, w.a.titleBar);
        p.fillRect(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1), w.a.separator);
        p.restore();
        // The three buttons end 66 from the left edge, so the inset of 80 keeps the title clear of
        // them. The same inset on the right keeps it centred in the window.
        drawText(p, bar.adjusted(80, 0, -80, 0), qs(textOf(root, "AXTitle")), w.a.boldFont,
            isFront ? w.a.label : w.a.secondaryLabel, Qt::AlignCenter);
    }
    (void)record;
}

/// The three buttons of a standard window: close, minimise, zoom; grey in a window at the back.
void paintWindowButtons(QPainter& p, ElementNode& root, const DesktopAppearance& a, bool isFront)
{
    // A height of 0 means the window is not a standard one and has no buttons.
    const double bar = DesktopPainter::barHeight(root);
    if (bar == 0)
        return;
    const QColor colours[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        // The dots are 12 wide and 20 apart, starting 14, 34 and 54 from the window's left edge.
        const QRectF dot = DesktopPainter::closeButton(root.frame(), bar).translated(20 * i, 0);
        const QColor c = isFront ? colours[i] : (a.isDark ? QColor(80, 80, 84) : QColor(208, 208, 210));
        p.setPen(QPen(c.darker(115), 0.6));
        p.setBrush(c);
        p.drawEllipse(dot);
    }
    p.restore();
}

// Handles one element by its role. Most branches return once they have drawn it, some after
// painting its children within a changed clip or context; a role not named here draws nothing
// itself and just passes on to its children.
void paintNode(Walk& w, ElementNode& node, int depth)
{
    // Bounds the recursion: a window's direct children are at depth 1, and elements deeper than 24
    // are skipped with all they hold.
    if (depth > 24)
        return;
    auto& p = w.p;
    const std::string role = node.role();
    const QRectF r = rectOf(node.frame());
    if (role == "AXRow") {
        paintRow(w, node, depth);
        return;
    }
    if (role == "AXToolbar") {
        p.save();
        QPainterPath clip;
        // The bar's background is cut to the window's rounded outline, which keeps its upper
        // corners from sticking out. The clip is dropped again before the children are painted.
        clip.addRoundedRect(rectOf(node.window() ? node.window()->frame() : node.frame()), 10, 10);
        p.setClipPath(clip, Qt::IntersectClip);
        p.fillRect(r, w.a.titleBar);
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), w.a.separator);
        p.restore();
        paintChildren(w, node, depth);
        // A toolbar at the top of its window carries the title after the navigation buttons.
        const auto* window = node.window();
        if (window && node.frame().minY() <= window->frame().minY() + 1)
            drawText(p, QRectF(r.left() + 156, r.top(), r.width() - 170, r.height()), qs(textOf(*window, "AXTitle")),
                w.a.boldFont, w.a.label);
        return;
    }
    if (role == "AXSheet") {
        drawShadow(p, r, 10, true);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(w.a.windowBorder, 0.8));
        p.setBrush(w.a.windowBackground);
        p.drawRoundedRect(r, 10, 10);
        p.restore();
        paintChildren(w, node, depth);
        return;
    }
    if (role == "AXScrollArea") {
        // Only direct children are looked at, so the sidebar's list has to sit immediately inside
        // its scroll area.
        bool holdsSidebar = false;
        for (const auto& child : node.children())
            holdsSidebar = holdsSidebar || child->text("AXDescription") == "sidebar";
        p.save();
        // Besides hiding what is scrolled away, this clip is what paintChildren reads to decide
        // which supplied rows are in view, so it must be set before the children are painted.
        p.setClipRect(r, Qt::IntersectClip);
        if (holdsSidebar) {
            p.fillRect(r, w.a.sidebar);
        } else if (!w.isSidebar) {
            p.fillRect(r, w.a.contentBackground);
        }
        // The changed flag goes into a copy, so it reaches the elements inside this scroll area
        // and not the ones painted after it.
        Walk inner = w;
        inner.isSidebar = holdsSidebar;
        paintChildren(inner, node, depth);
        p.restore();
        return;
    }
    if (role == "AXOutline" || role == "AXList" || role == "AXTable") {
        Walk inner = w;
        inner.isListView = !w.isSidebar;
        if (!w.isSidebar && node.rowSource() && role == "AXOutline")
            inner.isListView = true;
        paintChildren(inner, node, depth);
        return;
    }
    if (role == "AXBrowser") {
        paintChildren(w, node, depth);
        // The dividers come after the columns, whose backgrounds would otherwise cover them.
        for (const auto& column : node.children())
            p.fillRect(QRectF(column->frame().maxX() - 1, r.top(), 1, r.height()), w.a.separator);
        return;
    }
    if (role == "AXSplitter") {
        p.fillRect(r, w.a.separator);
        return;
    }
    if (role == "AXButton") {
        const std::string description = textOf(node, "AXDescription");
        // The navigation buttons are known by their description and drawn as bare chevrons, before
        // the title is looked at.
        if (description == "back" || description == "forward") {
            drawChevron(p, r.center(), description == "back", w.a.secondaryLabel);
            return;
        }
        QString title = qs(textOf(node, "AXTitle"));
        if (title.isEmpty()) {
            // Tool buttons without a title: a small square with an arrow.
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(w.a.controlBackground);
            p.setPen(QPen(w.a.controlBorder, 0.8));
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
            const std::string id = textOf(node, "AXIdentifier");
            // The end of the identifier tells the untitled buttons apart: an upward arrow for the
            // parent folder, a right chevron for forward, and a left chevron for the rest.
            if (id.ends_with("toParentButton")) {
                QPen pen(w.a.secondaryLabel, 1.6);
                pen.setCapStyle(Qt::RoundCap);
                p.setPen(pen);
                p.drawLine(QPointF(r.center().x(), r.center().y() + 5), QPointF(r.center().x(), r.center().y() - 5));
                p.drawLine(
                    QPointF(r.center().x() - 4, r.center().y() - 1), QPointF(r.center().x(), r.center().y() - 5));
                p.drawLine(
                    QPointF(r.center().x() + 4, r.center().y() - 1), QPointF(r.center().x(), r.center().y() - 5));
            } else {
                drawChevron(p, r.center(), !id.ends_with("forwardButton"), w.a.secondaryLabel);
            }
            p.restore();
            return;
        }
        // The accent fill goes by the title, since no attribute is asked for a default button. A
        // confirming button with another title is drawn plain.
        const bool isDefault = title == "Open" || title == "Save" || title == "Go" || title == "OK";
        drawButton(p, r, title, isDefault, w.a);
        return;
    }
    if (role == "AXPopUpButton") {
        // The empty title gives just the button's body. The value is then drawn at the left, and
        // the 24 kept free at the right hold the knob, which runs from 20 to 4 before the edge.
        drawButton(p, r, QString(), false, w.a);
        drawText(p, r.adjusted(10, 0, -24, 0), qs(textOf(node, "AXValue")), w.a.systemFont, w.a.label);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF knob(r.right() - 20, r.top() + 3, 16, r.height() - 6);
        p.setPen(Qt::NoPen);
        p.setBrush(w.a.accent);
        p.drawRoundedRect(knob, 4, 4);
        QPen pen(Qt::white, 1.4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const QPointF c = knob.center();
        p.drawLine(QPointF(c.x() - 3, c.y() - 1.5), QPointF(c.x(), c.y() - 4.5));
        p.drawLine(QPointF(c.x() + 3, c.y() - 1.5), QPointF(c.x(), c.y() - 4.5));
        p.drawLine(QPointF(c.x() - 3, c.y() + 1.5), QPointF(c.x(), c.y() + 4.5));
        p.drawLine(QPointF(c.x() + 3, c.y() + 1.5), QPointF(c.x(), c.y() + 4.5));
        p.restore();
        return;
    }
    if (role == "AXComboBox") {
        // A combo box with children leaves the field to them; one without draws its own from its
        // value.
        if (node.children().empty())
            drawField(p, r, qs(textOf(node, "AXValue")), QString(), w.a);
        else
            paintChildren(w, node, depth);
        drawChevron(p, QPointF(r.right() - 12, r.center().y()), false, QColor());
        p.save();
        QPen pen(w.a.secondaryLabel, 1.4);
        p.setPen(pen);
        p.drawLine(QPointF(r.right() - 16, r.center().y() - 2), QPointF(r.right() - 12, r.center().y() + 2));
        p.drawLine(QPointF(r.right() - 8, r.center().y() - 2), QPointF(r.right() - 12, r.center().y() + 2));
        p.restore();
        return;
    }
    if (role == "AXTextField" || role == "AXTextArea") {
        if (role == "AXTextArea") {
            p.fillRect(r, w.a.contentBackground);
            drawText(p, r.adjusted(14, 10, -14, 0), qs(textOf(node, "AXValue")), w.a.systemFont, w.a.label,
                Qt::AlignLeft | Qt::AlignTop);
            return;
        }
        const bool isSearch = node.text("AXSubrole") == "AXSearchField";
        drawField(p, r, qs(textOf(node, "AXValue")), isSearch ? QStringLiteral("Search") : QString(), w.a);
        return;
    }
    if (role == "AXStaticText") {
        const QColor colour = w.isSelectedRow ? w.a.selectedText : w.a.label;
        drawText(p, r, qs(textOf(node, "AXValue")), w.a.systemFont, colour);
        return;
    }
    if (role == "AXImage") {
        const std::string url = urlOf(node);
        const QString title = qs(textOf(node, "AXTitle"));
        if (!title.isEmpty()) {
            // An icon of icon view or the desktop: the picture with its name below.
            const double side = std::min(r.width(), r.height() - 22);
            const QRectF icon(r.center().x() - side / 2, r.top(), side, side);
            drawItemIcon(p, icon, url, w.a);
            const QRectF label(r.left() - 6, icon.bottom() + 3, r.width() + 12, 18);
            // Elements of the desktop belong to no window. Their names are white with a dark copy
            // one unit lower, which keeps them readable on light parts of the wallpaper.
            const bool onDesktop = node.window() == nullptr;
            if (onDesktop) {
                drawText(p, label.translated(0, 1), title, w.a.systemFont, QColor(0, 0, 0, 120), Qt::AlignCenter);
                drawText(p, label, title, w.a.systemFont, Qt::white, Qt::AlignCenter);
            } else {
                drawText(p, label, title, w.a.systemFont, w.a.label, Qt::AlignCenter);
            }
            return;
        }
        drawItemIcon(p, r, url, w.a);
        return;
    }
    if (role == "AXWebArea") {
        p.fillRect(r, w.a.contentBackground);
        const QString title = qs(textOf(node, "AXDescription"));
        drawText(p, QRectF(r.left(), r.top() + 40, r.width(), 40), title, w.a.boldFont, w.a.label, Qt::AlignCenter);
        // Favourites tiles, as a start page shows them.
        const QString names[] = {"Apple", "iCloud", "Maps", "News", "Wikipedia", "GitHub"};
        const QColor tiles[] = {QColor(90, 90, 96), QColor(60, 140, 230), QColor(60, 180, 110), QColor(240, 70, 80),
            QColor(120, 120, 130), QColor(40, 40, 44)};
        const double tile = 56, gap = 28;
        // Six tiles of 56 and five gaps of 28 make 476, so the row starts 238 left of the centre
        // and steps by 84. The count is repeated in both arrays and in the loop, so a tile added
        // to one must be added to all.
        const double total = 6 * tile + 5 * gap;
        for (int i = 0; i < 6; ++i) {
            const QRectF t(r.center().x() - total / 2 + i * (tile + gap), r.top() + 110, tile, tile);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(tiles[i]);
            p.drawRoundedRect(t, 12, 12);
            p.restore();
            drawText(p, t, names[i].left(1), w.a.boldFont, Qt::white, Qt::AlignCenter);
            drawText(p, QRectF(t.left() - 14, t.bottom() + 6, tile + 28, 16), names[i], w.a.smallFont,
                w.a.secondaryLabel, Qt::AlignCenter);
        }
        return;
    }
    paintChildren(w, node, depth);
}

void paintWallpaper(QPainter& p, const QRectF& r, const DesktopAppearance& a)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, a.wallpaperTop);
    g.setColorAt(1, a.wallpaperBottom);
    p.fillRect(r, g);
    // A soft light right of the middle, laid over the diagonal gradient. It ends fully
    // transparent, so the fill beyond its radius leaves the gradient unchanged.
    QRadialGradient glow(QPointF(r.left() + r.width() * 0.7, r.top() + r.height() * 0.35), r.width() * 0.5);
    glow.setColorAt(0, QColor(255, 255, 255, a.isDark ? 36 : 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, glow);
}

void drawAppleLogo(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double w = r.width();
    // Two overlapping ellipses are merged, since odd-even filling would leave their overlap empty,
    // and then a third is cut out of the right side. The measures come from the width alone: the
    // shape is 1.06 times as high as it is wide, 14.84 for the 14 used in the menu bar.
    QPainterPath body;
    body.addEllipse(QRectF(r.left(), r.top() + w * 0.28, w * 0.56, w * 0.78));
    body.addEllipse(QRectF(r.left() + w * 0.44, r.top() + w * 0.28, w * 0.56, w * 0.78));
    QPainterPath bite;
    bite.addEllipse(QRectF(r.left() + w * 0.78, r.top() + w * 0.46, w * 0.4, w * 0.36));
    p.drawPath(body.simplified().subtracted(bite));
    QPainterPath leaf;
    leaf.addEllipse(QRectF(r.left() + w * 0.48, r.top(), w * 0.22, w * 0.32));
    p.drawPath(leaf);
    p.restore();
}

void paintMenuBar(
    QPainter& p, sim::World& world, const Rect& frame, const DesktopAppearance& a, const DesktopPainter::Extras& extras)
{
    const QRectF r = rectOf(frame);
    p.fillRect(r, a.menuBar);
    double x = r.left() + 16;
    drawAppleLogo(p, QRectF(x, r.top() + 5, 14, 15), a.menuBarText);
    x += 32;
    // Stays in force when the frontmost process is not among the known applications.
    std::string appName = "Finder";
    if (const auto app = world.apps().app(world.apps().frontmostPid()))
        appName = app->name;
    QFontMetricsF bold(a.boldFont), plain(a.systemFont);
    drawText(p, QRectF(x, r.top(), 200, r.height()), qs(appName), a.boldFont, a.menuBarText);
    // The position advances by the measured text plus 20, so the menus follow names of differing
    // length. The rectangles of 200 and 100 only limit where a text is cut.
    x += bold.horizontalAdvance(qs(appName)) + 20;
    const QStringList menus = appName == "Finder" ? QStringList{"File", "Edit", "View", "Go", "Window", "Help"}
                                                  : QStringList{"File", "Edit", "View", "Window", "Help"};
    for (const QString& menu : menus) {
        drawText(p, QRectF(x, r.top(), 100, r.height()), menu, a.systemFont, a.menuBarText);
        x += plain.horizontalAdvance(menu) + 20;
    }
    // The clock, then the status items from the right.
    const double clockWidth = plain.horizontalAdvance(extras.clock);
    // Set from the right by its measured width; the extra 2 keep rounding from cutting the last
    // character. The status item ends 140 from the right edge, so a clock wider than 126 would run
    // into it.
    drawText(p, QRectF(r.right() - 14 - clockWidth, r.top(), clockWidth + 2, r.height()), extras.clock, a.systemFont,
        a.menuBarText);
    const QRectF item = DesktopPainter::statusItem(frame);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (extras.isStatusItemOpen) {
        p.setPen(Qt::NoPen);
        p.setBrush(a.isDark ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 40));
        p.drawRoundedRect(item.adjusted(0, 2, 0, -2), 4, 4);
    }
    // The program's menu-bar extra: a folder with a star.
    const QRectF glyph(item.center().x() - 8, item.center().y() - 7, 16, 14);
    QPen pen(a.menuBarText, 1.4);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath folder;
    folder.moveTo(glyph.left(), glyph.bottom());
    folder.lineTo(glyph.left(), glyph.top() + 1);
    folder.lineTo(glyph.left() + 6, glyph.top() + 1);
    folder.lineTo(glyph.left() + 8, glyph.top() + 3);
    folder.lineTo(glyph.right(), glyph.top() + 3);
    folder.lineTo(glyph.right(), glyph.bottom());
    folder.closeSubpath();
    p.drawPath(folder);
    p.setPen(Qt::NoPen);
    p.setBrush(a.menuBarText);
    QPolygonF star;
    const QPointF c(glyph.center().x(), glyph.center().y() + 2);
    // Corners alternate between radii of 4 and 1.8, starting with a point facing up.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 4 : 1.8;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        star << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    }
    p.drawPolygon(star);
    p.restore();
}

void paintContextMenu(
    QPainter& p, const Rect& frame, const std::vector<std::string>& titles, const DesktopAppearance& a)
{
    const QRectF r = rectOf(frame);
    drawShadow(p, r, 7, true);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(a.windowBorder, 0.8));
    p.setBrush(a.menuBackground);
    p.drawRoundedRect(r, 7, 7);
    p.restore();
    // The rows step by the context menu's own heights, so they fill the frame properly only if
    // `titles` lists the entries that frame was sized for. A title of a single hyphen stands for a
    // separator line.
    double y = r.top() + 2;
    for (const auto& title : titles) {
        if (title == "-") {
            p.fillRect(
                QRectF(r.left() + 10, y + sim::SimContextMenus::separatorHeight / 2, r.width() - 20, 1), a.separator);
            y += sim::SimContextMenus::separatorHeight;
            continue;
        }
        drawText(p, QRectF(r.left() + 20, y, r.width() - 30, sim::SimContextMenus::itemHeight), qs(title), a.systemFont,
            a.label);
        y += sim::SimContextMenus::itemHeight;
    }
}

void paintScreenshotTool(QPainter& p, const Rect& frame, const DesktopAppearance& a)
{
    const QRectF r = rectOf(frame);
    drawShadow(p, r, 12, true);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 44, 230));
    p.drawRoundedRect(r, 12, 12);
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.3));
    p.setBrush(Qt::NoBrush);
    // The icons shrink when the bar is low. With a cell of 34 they are 26 by 20 and 44 apart.
    const double cell = std::min(34.0, r.height() - 12);
    for (int i = 0; i < 5; ++i) {
        const QRectF icon(r.left() + 16 + i * (cell + 10), r.center().y() - cell / 2 + 6, cell - 8, cell - 14);
        // Icons that would come within 80 of the right edge are dropped to leave room for the
        // label. At full size all five need a bar at least 298 wide.
        if (icon.right() > r.right() - 80)
            break;
        // The middle icon is dashed; the pen goes back to solid after it is drawn.
        if (i == 2)
            p.setPen(QPen(QColor(255, 255, 255, 210), 1.3, Qt::DashLine));
        p.drawRoundedRect(icon, 2, 2);
        p.setPen(QPen(QColor(255, 255, 255, 210), 1.3));
    }
    drawText(p, QRectF(r.right() - 90, r.top(), 76, r.height()), QStringLiteral("Capture"), a.systemFont, Qt::white,
        Qt::AlignCenter);
    p.restore();
}

// Gets the number of characters typed and not the password itself, and shows that many bullets.
// The rectangles of the dialog and its buttons come from the DesktopPainter functions below, so
// moving one there moves it here too.
void paintPasswordDialog(
    QPainter& p, const Rect& screen, const std::string& server, int length, const DesktopAppearance& a)
{
    const QRectF r = DesktopPainter::passwordDialog(screen);
    drawShadow(p, r, 12, true);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(a.windowBorder, 0.8));
    p.setBrush(a.windowBackground);
    p.drawRoundedRect(r, 12, 12);
    // A server glyph.
    const QRectF icon(r.center().x() - 26, r.top() + 20, 52, 40);
    p.setBrush(a.isDark ? QColor(120, 120, 128) : QColor(170, 170, 178));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(icon, 5, 5);
    p.setBrush(a.isDark ? QColor(60, 60, 66) : QColor(230, 230, 234));
    p.drawRoundedRect(icon.adjusted(4, 4, -4, -22), 2, 2);
    p.drawRoundedRect(icon.adjusted(4, 22, -4, -4), 2, 2);
    p.restore();
    drawText(p, QRectF(r.left() + 20, r.top() + 70, r.width() - 40, 20),
        QStringLiteral("Enter your name and password for the server \u201c%1\u201d.").arg(qs(server)), a.boldFont,
        a.label, Qt::AlignCenter);
    drawText(p, QRectF(r.left() + 20, r.top() + 104, 80, 24), QStringLiteral("Name:"), a.systemFont, a.label,
        Qt::AlignRight | Qt::AlignVCenter);
    drawField(p, QRectF(r.left() + 108, r.top() + 104, r.width() - 140, 24), QStringLiteral("alex"), {}, a);
    drawText(p, QRectF(r.left() + 20, r.top() + 136, 80, 24), QStringLiteral("Password:"), a.systemFont, a.label,
        Qt::AlignRight | Qt::AlignVCenter);
    drawField(p, QRectF(r.left() + 108, r.top() + 136, r.width() - 140, 24), QString(length, QChar(0x2022)), {}, a);
    drawButton(p, DesktopPainter::passwordCancelButton(screen), QStringLiteral("Cancel"), false, a);
    drawButton(p, DesktopPainter::passwordConnectButton(screen), QStringLiteral("Connect"), true, a);
}

/// The program's panels and its icon picker: real widgets drawn over the screen, not painted here.
bool isProgramPanel(const std::string& id)
{
    return id.starts_with(sim::SimPanelWindow::rootId) || id == sim::SimPickerWindow::windowId;
}

} // namespace

// Three results: 0 for a window that is not standard, the toolbar's height where one sits at the
// window's top, and the plain title bar's height otherwise. The buttons are centred in this height
// and the program's content starts below it.
double DesktopPainter::barHeight(sim::ElementNode& window)
{
    if (window.text("AXSubrole") != "AXStandardWindow")
        return 0;
    for (const auto& child : window.children())
        if (child->role() == "AXToolbar" && child->frame().minY() <= window.frame().minY() + 1)
            return child->frame().size.height;
    return titleBarHeight;
}

// A circle 12 wide, 14 from the left and centred in the bar: in a bar 40 high it starts 14 down.
QRectF DesktopPainter::closeButton(const Rect& frame, double barHeight)
{
    return {frame.minX() + 14, frame.minY() + barHeight / 2 - 6, 12, 12};
}

// Centred across the screen and 160 below its top. On a screen 1440 wide with its origin at 0 it
// starts at 510, and Connect then runs from 820 to 910 and Cancel from 720 to 810.
QRectF DesktopPainter::passwordDialog(const Rect& screen)
{
    const double w = 420, h = 220;
    return {screen.minX() + (screen.size.width - w) / 2, screen.minY() + 160, w, h};
}

QRectF DesktopPainter::passwordConnectButton(const Rect& screen)
{
    const QRectF r = passwordDialog(screen);
    return {r.right() - 110, r.bottom() - 44, 90, 26};
}

QRectF DesktopPainter::passwordCancelButton(const Rect& screen)
{
    const QRectF r = passwordDialog(screen);
    return {r.right() - 210, r.bottom() - 44, 90, 26};
}

// A fixed place, from 170 to 140 before the bar's right end, whatever the clock's width.
QRectF DesktopPainter::statusItem(const Rect& menuBar)
{
    return {menuBar.maxX() - 170, menuBar.minY(), 30, menuBar.size.height};
}

void DesktopPainter::paint(QPainter& p, sim::World& world, const DesktopAppearance& a, const Extras& extras)
{
    // Held until the end, so the tree cannot change under the walk by code that takes the same
    // lock. The program's callback below runs with it held too.
    auto guard = world.lock();
    auto& server = world.windows();
    const auto screens = server.screens();
    for (const auto& screen : screens)
        paintWallpaper(p, rectOf(screen.frame), a);

    const auto stack = server.stack();
    // The stack lists the frontmost window first, so the first match is the active window: on
    // screen, at the normal level and owned by the frontmost application. If there is none this
    // stays null, and the windows are all drawn as inactive.
    std::shared_ptr<const WindowRecord> front;
    for (const auto& record : stack)
        if (record->kind == sim::WindowServer::WindowKind::window && record->isOnScreen && record->root
            && record->layer == windowLevel::normal && record->pid == world.apps().frontmostPid()) {
            front = record;
            break;
        }
    const std::int32_t program = world.apps().ownPid();
    // Runs backwards through the stack, so nearer windows cover those behind them.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const auto& record = *it;
        if (!record->isOnScreen || record->alpha <= 0)
            continue;
        // A new context for each window, so no flag carries over from the one before.
        Walk walk{p, a};
        switch (record->kind) {
        case sim::WindowServer::WindowKind::desktop:
            if (record->root)
                paintChildren(walk, *record->root, 0);
            break;
        case sim::WindowServer::WindowKind::menuBar:
            paintMenuBar(p, world, server.menuBarFrame(), a, extras);
            break;
        case sim::WindowServer::WindowKind::window: {
            if (!record->root)
                break;
            // The owner is checked with the identifier, so a window of another application that
            // happens to share it is drawn as an ordinary one. The titles come from the caller.
            if (record->pid == program && record->id == sim::SimContextMenus::windowId) {
                paintContextMenu(p, record->root->frame(), extras.contextMenuTitles, a);
                break;
            }
            if (record->pid == program && isProgramPanel(record->id))
                break;
            if (record->id == sim::ScreenshotTool::windowId) {
                paintScreenshotTool(p, record->root->frame(), a);
                break;
            }
            p.save();
            // Covers everything drawn for this window, shadow and callback included, until the
            // restore after the buttons.
            if (record->alpha < 1)
                p.setOpacity(record->alpha);
            paintWindowChrome(walk, *record->root, *record, record == front);
            p.save();
            QPainterPath clip;
            // Set after the frame, because it would cut off the shadow outside the window. It also
            // gives paintChildren the bounds for rows that are not inside a scroll area.
            clip.addRoundedRect(rectOf(record->root->frame()), 10, 10);
            p.setClipPath(clip, Qt::IntersectClip);
            paintChildren(walk, *record->root, 0);
            p.restore();
            if (record->pid == program && extras.paintProgramContent) {
                const QRectF frame = rectOf(record->root->frame());
                p.save();
                QPainterPath clip;
                clip.addRoundedRect(frame, 10, 10);
                p.setClipPath(clip, Qt::IntersectClip);
                // The callback gets the window's area below its bar and paints over the elements
                // already drawn there. The clip still follows the whole window, and the save and
                // restore undo whatever the callback changes in the painter.
                extras.paintProgramContent(p, record->id, frame.adjusted(0, barHeight(*record->root), 0, 0));
                p.restore();
            }
            // Comes last because a toolbar or the program's content would otherwise cover the
            // buttons.
            paintWindowButtons(p, *record->root, a, record == front);
            p.restore();
            break;
        }
        }
    }
    // Drawn after the stack, so it lies above every window, and on the first screen only.
    if (extras.passwordServer && !screens.empty())
        paintPasswordDialog(p, screens.front().frame, *extras.passwordServer, extras.passwordLength, a);
}

} // namespace quarrow::gui
