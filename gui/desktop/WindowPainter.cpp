/*
 * Draws simulated windows and the desktop from their accessibility trees: roles pick the shape,
 * attributes give the texts, and frames give the places. paintNode() and paintChildren() call each
 * other down the tree, carrying a Walk with the painter, the colours and a few flags about the
 * surroundings. Rows are drawn whole by paintRow() instead of being walked further. A window is
 * painted from back to front: surface and title bar, its nodes, optional content from the caller,
 * then the three buttons. Nothing is kept between calls, so each paint reflects the tree as it
 * stands.
 */
#include "gui/desktop/WindowPainter.h"

#include <QPainterPath>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "gui/desktop/DesktopAppearance.h"
#include "gui/desktop/DesktopShapes.h"
#include "sim/ElementNode.h"

namespace quarrow::gui::WindowPainter {

namespace {

using namespace DesktopShapes;
using sim::ElementNode;

// A missing attribute and one that holds no text both give an empty string, so callers need no
// check of their own.
std::string textOf(const ElementNode& node, std::string_view name)
{
    if (const auto* value = node.attribute(name))
        if (const auto text = axText(*value))
            return *text;
    return {};
}

// Empty when the attribute is missing or holds another type than a URL.
std::string urlOf(const ElementNode& node)
{
    if (const auto* value = node.attribute("AXURL"))
        if (const auto* url = std::get_if<AXURL>(value))
            return url->text;
    return {};
}

// A node without the attribute counts as not selected.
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
    // A folder's URL ends in a slash, after which the last section would be empty.
    // "/Projects/Website/" loses its slash and gives "Website"; a lone "/" is kept and gives an
    // empty name.
    while (path.endsWith('/') && path.size() > 1)
        path.chop(1);
    return path.section('/', -1);
}

/// What the painter knows while it walks one window's tree.
struct Walk {
    // Painter and appearance are references, so copying a Walk is cheap and both copies draw to
    // the same place. A node that changes a flag for its subtree does so in a copy, which leaves
    // its siblings unaffected.
    QPainter& p;
    const DesktopAppearance& a;
    bool isSidebar = false;
    bool isSelectedRow = false;
    bool isListView = false;
};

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
    if (title == "Desktop" || title.contains("Mac") || title.contains("HD") || title == "Network") {
        p.drawRoundedRect(box.adjusted(0, 0, 0, -3), 1.5, 1.5);
        p.drawLine(QPointF(box.center().x() - 3, box.bottom()), QPointF(box.center().x() + 3, box.bottom()));
    } else if (title == "Recents") {
        // A clock face: a circle with two hands from its centre.
        p.drawEllipse(box.center(), box.height() / 2 + 0.5, box.height() / 2 + 0.5);
        p.drawLine(box.center(), QPointF(box.center().x(), box.top() + 2));
        p.drawLine(box.center(), QPointF(box.center().x() + 2.5, box.center().y() + 1));
    } else if (title == "Downloads") {
        // An arrow pointing down inside a circle.
        p.drawEllipse(box.center(), box.height() / 2 + 0.5, box.height() / 2 + 0.5);
        p.drawLine(QPointF(box.center().x(), box.top() + 2), QPointF(box.center().x(), box.bottom() - 2));
        p.drawLine(QPointF(box.center().x() - 2.5, box.bottom() - 4.5), QPointF(box.center().x(), box.bottom() - 2));
        p.drawLine(QPointF(box.center().x() + 2.5, box.bottom() - 4.5), QPointF(box.center().x(), box.bottom() - 2));
    } else if (title == "Applications") {
        p.drawRoundedRect(box.adjusted(1, 0, -1, 0), 3, 3);
        p.drawLine(QPointF(box.left() + 4, box.bottom() - 3), QPointF(box.center().x(), box.top() + 2));
        p.drawLine(QPointF(box.right() - 4, box.bottom() - 3), QPointF(box.center().x(), box.top() + 2));
    } else {
        // Every other title gets a folder: the tab runs over 40% of the width and slopes down 2 by
        // 50%. In a box 15 wide that is a tab to 6 and a slope to 7.5.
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

// Declared ahead because paintChildren() and paintNode() call each other.
void paintNode(Walk& w, ElementNode& node, int depth);

// Paints the node's explicit children, then those rows of its row source that fall in the clip. A
// long list therefore costs only what is visible.
void paintChildren(Walk& w, ElementNode& node, int depth)
{
    for (const auto& child : node.children())
        paintNode(w, *child, depth + 1);
    const auto* rows = node.rowSource();
    if (!rows || rows->count == 0)
        return;
    // Only the rows in view are made and drawn.
    const QRectF clip = w.p.clipBoundingRect().isEmpty() ? rectOf(node.frame()) : w.p.clipBoundingRect();
    // The y of row 0, from which the visible range follows. With rows 20 high starting at 100 and
    // a clip from 150 to 215, first is floor(2.5) = 2 and last is ceil(5.75) = 6, so rows 2 to 5
    // are drawn.
    const double top = node.frame().minY() + rows->top;
    // Clamped to 0 before the cast, since a clip starting above the rows gives a negative number
    // that an unsigned type cannot hold.
    const auto first = std::size_t(std::max(0.0, std::floor((clip.top() - top) / rows->rowHeight)));
    const auto last
        = std::min(rows->count, std::size_t(std::max(0.0, std::ceil((clip.bottom() - top) / rows->rowHeight))));
    // childAt() counts the explicit children first, so row i sits at this offset plus i.
    const std::size_t explicitCount = node.children().size();
    for (std::size_t i = first; i < last; ++i)
        if (auto* row = node.childAt(explicitCount + i)) {
            // The stripe goes by the row's index in the whole list, not by its place in view, so
            // it stays with its row when the list scrolls.
            if (w.isListView && !w.isSidebar && i % 2 == 1)
                w.p.fillRect(rectOf(row->frame()), w.a.alternateRow);
            paintNode(w, *row, depth + 1);
        }
}

// Draws a row from the first matching text and image found below it, without painting its
// descendants one by one. Sidebar rows and content rows have separate layouts.
void paintRow(Walk& w, ElementNode& row, int depth)
{
    const QRectF r = rectOf(row.frame());
    const bool selected = isSelected(row);
    auto& p = w.p;
    if (w.isSidebar) {
        // A section header has neither glyph nor selection, so it is done after its text.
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
        // The glyph is 18 wide and starts 22 before the text, which leaves a gap of 4. If the text
        // begins less than 24 into the row, it is moved to 34, and the glyph then starts at 12.
        drawSidebarGlyph(p, QRectF(textX - 22, r.top() + 3, 18, r.height() - 6), title, w.a);
        drawText(p, QRectF(textX, r.top(), r.right() - textX - 8, r.height()), title, w.a.systemFont, w.a.label);
        return;
    }
    // Filled first, so that icon and name lie on top of it.
    if (selected)
        fillRounded(p, r.adjusted(6, 0, -6, 0), w.a.accent, 4);
    const std::string url = urlOf(row);
    const auto* image = row.find([](const ElementNode& n) { return n.role() == "AXImage"; });
    const auto* text = row.find([](const ElementNode& n) { return n.role() == "AXStaticText"; });
    // Without an image node the icon is a square 2 in from the row's top and bottom: a row 24 high
    // gets one of 20 by 20.
    const QRectF iconBox
        = image ? rectOf(image->frame()) : QRectF(r.left() + 8, r.top() + 2, r.height() - 4, r.height() - 4);
    drawItemIcon(p, iconBox.adjusted(0, 0, 0, 0), url, w.a);
    // A row without a text node is named after the file its URL points to.
    QString title = text ? qs(textOf(*text, "AXValue")) : nameOfURL(url);
    // The text's own position is used only when the row has both image and text; otherwise the
    // name starts 6 after the icon.
    const double textX = text && image ? text->frame().minX() : iconBox.right() + 6;
    const QRectF textBox(textX, r.top(), r.right() - textX - 8, r.height());
    drawText(p, textBox, title, w.a.systemFont, selected ? w.a.selectedText : w.a.label);
    (void)depth;
}

// Paints what lies under the window's nodes: the surface, and for a standard window without a
// toolbar at its top also a title bar with the title. With such a toolbar, paintNode() draws bar
// and title when it reaches it.
void paintWindowChrome(Walk& w, ElementNode& root, bool isFront)
{
    auto& p = w.p;
    const QRectF r = rectOf(root.frame());
    const bool isStandard = root.text("AXSubrole") == "AXStandardWindow";
    drawSurface(p, r, 10, w.a.windowBackground, isFront, w.a);

    if (!isStandard)
        return;
    // The toolbar may start up to 1 below the window's top and still count. barHeight() and the
    // toolbar case in paintNode() use the same test; if they differed, a window could get two bars
    // or none.
    const bool hasToolbar = std::any_of(root.children().begin(), root.children().end(), [&](const auto& child) {
        return child->role() == "AXToolbar" && child->frame().minY() <= root.frame().minY() + 1;
    });
    if (!hasToolbar) {
        const QRectF bar(r.left(), r.top(), r.width(), titleBarHeight);
        p.save();
        QPainterPath clip;
        // The bar is a plain rectangle, so it is clipped to the window's rounded outline to keep
        // its corners from sticking out. Intersecting preserves a clip the caller has set.
        clip.addRoundedRect(r, 10, 10);
        p.setClipPath(clip, Qt::IntersectClip);
        p.fillRect(bar, w.a.titleBar);
        p.fillRect(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1), w.a.separator);
        p.restore();
        // The three buttons end 66 from the left edge, so 80 clears them; the same on the right
        // keeps the title centred.
        drawText(p, bar.adjusted(80, 0, -80, 0), qs(textOf(root, "AXTitle")), w.a.boldFont,
            isFront ? w.a.label : w.a.secondaryLabel, Qt::AlignCenter);
    }
}

/// The three buttons of a standard window: close, minimise, zoom; grey in a window at the back.
void paintWindowButtons(QPainter& p, ElementNode& root, const DesktopAppearance& a, bool isFront)
{
    // Zero means the window is not a standard one and has no buttons.
    const double bar = barHeight(root);
    if (bar == 0)
        return;
    const QColor colours[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        // Each button is 12 wide and 20 after the last, so they start at 14, 34 and 54.
        const QRectF dot = closeButton(root.frame(), bar).translated(20 * i, 0);
        const QColor c = isFront ? colours[i] : (a.isDark ? QColor(80, 80, 84) : QColor(208, 208, 210));
        p.setPen(QPen(c.darker(115), 0.6));
        p.setBrush(c);
        p.drawEllipse(dot);
    }
    p.restore();
}

// Paints one node by its role. Most cases return after drawing their subtree or the whole control
// themselves; a role not handled here draws nothing of its own and just passes on to its children.
void paintNode(Walk& w, ElementNode& node, int depth)
{
    // Ends the recursion in a tree that is too deep. A window's direct children have depth 1, so
    // 24 levels are painted.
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
        // The toolbar touches the window's top corners, so it is clipped to the window's outline;
        // without a window its own frame serves.
        clip.addRoundedRect(rectOf(node.window() ? node.window()->frame() : node.frame()), 10, 10);
        p.setClipPath(clip, Qt::IntersectClip);
        p.fillRect(r, w.a.titleBar);
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), w.a.separator);
        p.restore();
        paintChildren(w, node, depth);
        // A toolbar at the top of its window carries the title after the navigation buttons.
        const auto* window = node.window();
        // The title starts 156 in, past the window's and the navigation buttons, and ends 14
        // before the right edge.
        if (window && node.frame().minY() <= window->frame().minY() + 1)
            drawText(p, QRectF(r.left() + 156, r.top(), r.width() - 170, r.height()), qs(textOf(*window, "AXTitle")),
                w.a.boldFont, w.a.label);
        return;
    }
    if (role == "AXSheet") {
        // A sheet is drawn as a front surface whether or not its window is in front.
        drawSurface(p, r, 10, w.a.windowBackground, true, w.a);
        paintChildren(w, node, depth);
        return;
    }
    if (role == "AXScrollArea") {
        bool holdsSidebar = false;
        for (const auto& child : node.children())
            holdsSidebar = holdsSidebar || child->text("AXDescription") == "sidebar";
        p.save();
        // Besides cutting off what has scrolled out, this clip is what paintChildren() reads back
        // to decide which rows to make.
        p.setClipRect(r, Qt::IntersectClip);
        if (holdsSidebar) {
            // A scroll area already inside a sidebar but without a sidebar child falls through
            // both cases, so the sidebar's colour stays visible behind it.
            p.fillRect(r, w.a.sidebar);
        } else if (!w.isSidebar) {
            p.fillRect(r, w.a.contentBackground);
        }
        Walk inner = w;
        // Set either way, so a nested area that holds no sidebar turns the flag off for its own
        // subtree.
        inner.isSidebar = holdsSidebar;
        paintChildren(inner, node, depth);
        p.restore();
        return;
    }
    if (role == "AXOutline" || role == "AXList" || role == "AXTable") {
        Walk inner = w;
        // Turns on the striping in paintChildren(), which sidebar lists do without.
        inner.isListView = !w.isSidebar;
        if (!w.isSidebar && node.rowSource() && role == "AXOutline")
            inner.isListView = true;
        paintChildren(inner, node, depth);
        return;
    }
    if (role == "AXBrowser") {
        paintChildren(w, node, depth);
        // Drawn after the columns, on the last point of each, so their contents cannot cover the
        // lines.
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
        // The navigation buttons are bare chevrons without a box around them.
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
            // Matched by its ending, so an identifier may carry any prefix.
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
                // Only an identifier ending in "forwardButton" turns the chevron round; any other
                // untitled button gets the same one as back.
                drawChevron(p, r.center(), !id.ends_with("forwardButton"), w.a.secondaryLabel);
            }
            p.restore();
            return;
        }
        // The default button is recognised by its title, so a confirming button with another title
        // is drawn as a plain one.
        const bool isDefault = title == "Open" || title == "Save" || title == "Go" || title == "OK";
        drawButton(p, r, title, isDefault, w.a);
        return;
    }
    if (role == "AXPopUpButton") {
        drawButton(p, r, QString(), false, w.a);
        // The text stops 24 before the right edge and the knob starts 20 before it, so a long
        // value stays 4 clear of the knob.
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
        // Two small arrowheads, mirrored about the knob's centre: one pointing up from 1.5 to 4.5
        // above it, the other down.
        p.drawLine(QPointF(c.x() - 3, c.y() - 1.5), QPointF(c.x(), c.y() - 4.5));
        p.drawLine(QPointF(c.x() + 3, c.y() - 1.5), QPointF(c.x(), c.y() - 4.5));
        p.drawLine(QPointF(c.x() - 3, c.y() + 1.5), QPointF(c.x(), c.y() + 4.5));
        p.drawLine(QPointF(c.x() + 3, c.y() + 1.5), QPointF(c.x(), c.y() + 4.5));
        p.restore();
        return;
    }
    if (role == "AXComboBox") {
        // A combo box with children leaves the field to them; drawing it here as well would put
        // the value on screen twice.
        if (node.children().empty())
            drawField(p, r, qs(textOf(node, "AXValue")), QString(), w.a);
        else
            paintChildren(w, node, depth);
        drawChevron(p, QPointF(r.right() - 12, r.center().y()), false, QColor());
        p.save();
        QPen pen(w.a.secondaryLabel, 1.4);
        p.setPen(pen);
        // The arrow follows the field so that it is not painted over: 8 wide, with its tip 12 from
        // the right edge.
        p.drawLine(QPointF(r.right() - 16, r.center().y() - 2), QPointF(r.right() - 12, r.center().y() + 2));
        p.drawLine(QPointF(r.right() - 8, r.center().y() - 2), QPointF(r.right() - 12, r.center().y() + 2));
        p.restore();
        return;
    }
    if (role == "AXTextField" || role == "AXTextArea") {
        if (role == "AXTextArea") {
            // Text fills from the top left with a margin, unlike the one-line field below.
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
            // The 22 taken off the height makes room for the name. In a frame of 80 by 90 the icon
            // is 68 square, and the label runs from 71 to 89, just inside.
            const QRectF icon(r.center().x() - side / 2, r.top(), side, side);
            drawItemIcon(p, icon, url, w.a);
            const QRectF label(r.left() - 6, icon.bottom() + 3, r.width() + 12, 18);
            // An icon that belongs to no window lies on the desktop, where the background can have
            // any colour.
            const bool onDesktop = node.window() == nullptr;
            if (onDesktop) {
                // A dark copy 1 lower acts as a shadow, so the white name stays readable on a
                // light background.
                drawText(p, label.translated(0, 1), title, w.a.systemFont, QColor(0, 0, 0, 120), Qt::AlignCenter);
                drawText(p, label, title, w.a.systemFont, Qt::white, Qt::AlignCenter);
            } else {
                drawText(p, label, title, w.a.systemFont, w.a.label, Qt::AlignCenter);
            }
            return;
        }
        // Without a title the picture fills the whole frame.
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
        // Six tiles of 56 and five gaps of 28 make 476. Around a centre at 500 the first tile
        // starts at 262 and the next at 346.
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
            // The caption reaches half a gap past its tile on both sides, so it is 84 wide,
            // exactly the distance between tiles, and neighbours meet without overlapping.
            drawText(p, QRectF(t.left() - 14, t.bottom() + 6, tile + 28, 16), names[i], w.a.smallFont,
                w.a.secondaryLabel, Qt::AlignCenter);
        }
        return;
    }
    paintChildren(w, node, depth);
}

} // namespace

// Height of the strip at the top that holds the buttons: that of a toolbar at the window's top,
// else the plain title bar, and 0 for a window that is not standard. paintWindow() starts the
// caller's content below it.
double barHeight(sim::ElementNode& window)
{
    if (window.text("AXSubrole") != "AXStandardWindow")
        return 0;
    for (const auto& child : window.children())
        if (child->role() == "AXToolbar" && child->frame().minY() <= window.frame().minY() + 1)
            return child->frame().size.height;
    return titleBarHeight;
}

// A square of 12 centred on the bar's height, 14 in from the left: in a bar 52 high it starts 20
// below the window's top. The other two buttons are this one moved right. Meant for a bar height
// above 0.
QRectF closeButton(const Rect& frame, double barHeight)
{
    return {frame.minX() + 14, frame.minY() + barHeight / 2 - 6, 12, 12};
}

// Paints just what lies on the desktop; no surface or background is drawn, so that has to be there
// already.
void paintDesktop(QPainter& p, sim::ElementNode& desktop, const DesktopAppearance& a)
{
    Walk walk{p, a};
    paintChildren(walk, desktop, 0);
}

// Paints one window in the painter's coordinates, which must be those of the tree's frames. The
// order matters: each step covers the one before it.
void paintWindow(QPainter& p, sim::ElementNode& window, bool isFront, const DesktopAppearance& a,
    const std::function<void(const QRectF& content)>& paintContent)
{
    Walk walk{p, a};
    paintWindowChrome(walk, window, isFront);
    p.save();
    QPainterPath clip;
    // The nodes are clipped to the rounded outline, so their square backgrounds cannot fill the
    // window's corners.
    clip.addRoundedRect(rectOf(window.frame()), 10, 10);
    p.setClipPath(clip, Qt::IntersectClip);
    paintChildren(walk, window, 0);
    p.restore();
    if (paintContent) {
        const QRectF frame = rectOf(window.frame());
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(frame, 10, 10);
        p.setClipPath(clip, Qt::IntersectClip);
        // The content gets the frame less the bar and lies over the nodes. For a window that is
        // not standard the bar is 0 and the content takes the whole frame. The save and restore
        // around it undo what the callback changes in the painter.
        paintContent(frame.adjusted(0, barHeight(window), 0, 0));
        p.restore();
    }
    // Last, because a toolbar's background is painted with the nodes and would otherwise hide the
    // buttons.
    paintWindowButtons(p, window, a, isFront);
}

} // namespace quarrow::gui::WindowPainter
