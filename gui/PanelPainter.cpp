/*
 * Paints one panel from back to front: backdrop, top bar, clipped rows, then the drop indicator.
 * The model's frames are in global points, and `local` moves them into the painter's coordinates
 * by subtracting the context's origin. For a folder row's icon the theme's picture is tried first,
 * then a symbol; a null image or empty name means falling back or drawing nothing. Helpers that
 * change painter state they do not set again themselves save and restore it, so one row's opacity
 * does not reach the next.
 */
#include "gui/PanelPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "gui/PanelAppearance.h"
#include "gui/PanelBackdrop.h"
#include "gui/PanelGlyphs.h"

namespace quarrow::gui::PanelPainter {

namespace {

// Row layout in points. The icon's box spans 6 to 26 from the row's left edge; the trailing
// glyph's box is 12 wide and ends 8 before the right edge.
constexpr double iconLeading = 6;
constexpr double iconWidth = 20;
constexpr double iconHeight = 18;
constexpr double trailingInset = 8;
constexpr double trailingWidth = 12;
constexpr double separatorInset = 8;
// Used by both `paintTopBar` and `filterTextRect`, which keeps the typed text clear of the
// magnifier.
constexpr double magnifierLeading = 7;
constexpr double filterFieldGap = 5;
constexpr double filterFieldTrailing = 10;
constexpr double indicatorInset = 6;
constexpr double draggedOpacity = 0.35;
constexpr double disabledIconOpacity = 0.5;

/// Whole points: edges of fills and lines fall on pixel boundaries at any scale of 1 or more.
QRectF snapped(const QRectF& r)
{
    // Rounds the edges, not the size, so rectangles that share an edge still meet: 10.4 to 20.6
    // becomes 10 to 21, a width of 11.
    const double left = std::round(r.left());
    const double top = std::round(r.top());
    return {left, top, std::round(r.right()) - left, std::round(r.bottom()) - top};
}

double scaleOf(const QPainter& painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

/// Draws `image` centred in `box`.
void drawCentred(QPainter& painter, const QImage& image, const QRectF& box)
{
    // A symbol or icon that could not be found arrives here as a null image and leaves its box
    // empty.
    if (image.isNull())
        return;
    // The size in points, not pixels: 26 pixels at ratio 2 count as 13. In an icon box starting at
    // x 6 and 20 wide, that gives 16 - 6.5 = 9.5, rounded to 10.
    const QSizeF points = image.deviceIndependentSize();
    // Whole points keep the image on the pixel grid.
    painter.drawImage(
        QPointF(std::round(box.center().x() - points.width() / 2), std::round(box.center().y() - points.height() / 2)),
        image);
}

/// Draws the glyph `name` centred in `box`.
void drawGlyph(QPainter& painter, const std::string& name, const QColor& colour, const QRectF& box,
    double size = PanelAppearance::glyphSize)
{
    drawCentred(painter, PanelGlyphs::glyph(name, colour, scaleOf(painter), size), box);
}

// Draws one line of text, elided in the middle when too long. Half a point of tolerance absorbs
// rounding in the measured width: for a width of 100, text of 100.4 is drawn whole and 100.6 is
// elided. The drawing box is 2 points wider so the last letter is not clipped. Only the left, top
// and height of `box` are used.
void drawLabel(
    QPainter& painter, const QString& text, const QRectF& box, double width, const QColor& colour, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QString shown
        = metrics.horizontalAdvance(text) > width + 0.5 ? metrics.elidedText(text, Qt::ElideMiddle, width + 0.5) : text;
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(box.left(), box.top(), std::max(width, 0.0) + 2, box.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

/// A folder row whose symbol the system lacks shows its standard icon; a group row then shows none.
std::string iconSymbol(const PanelRow& row, const Context& context)
{
    // A group's symbol goes through unchecked, because an unknown name ends as a null image and
    // draws nothing.
    if (!row.symbol.empty() && (row.kind == PanelRow::Kind::group || PanelGlyphs::exists(row.symbol)))
        return row.symbol;
    if (row.kind == PanelRow::Kind::group)
        return {};
    // Both the pointer and the function are tested, since calling an empty std::function throws.
    if (context.standardSymbol && *context.standardSymbol)
        return (*context.standardSymbol)(row.url);
    return "folder";
}

/** The icon theme's picture of a folder row in the standard style: its standard icon, a symbol the system lacks, or
    the plain folder without a tint. A null image for any other row, and where the theme has no such icon. */
QImage themePicture(const PanelRow& row, const Context& context, double scale)
{
    if (row.kind != PanelRow::Kind::folder || !context.themeIconName || !*context.themeIconName)
        return {};
    // A tinted "folder" does not count as standard: theme icons come in their own colours, so the
    // tint would be lost.
    const bool isStandard
        = row.symbol.empty() || (row.symbol == "folder" && !row.tint) || !PanelGlyphs::exists(row.symbol);
    if (!isStandard)
        return {};
    const std::string name = (*context.themeIconName)(row.url);
    // An empty name gives a null image, which sends `paintFolderRow` on to the symbol.
    return name.empty() ? QImage() : PanelGlyphs::themeIcon(name, scale, PanelAppearance::themeIconSize);
}

// Paints folder and group rows. A disabled row gets no capsule even when hovered, and its disabled
// colours take precedence over the selected ones.
void paintFolderRow(QPainter& painter, const PanelRow& row, const QRectF& r, const Context& context)
{
    const PanelAppearance& a = context.appearance;
    const bool isSelected = row.isEnabled && (row.isHovered || row.isHighlighted);
    painter.save();
    // Set before the capsule, so it fades with the icon and the title.
    if (row.isDragged)
        painter.setOpacity(draggedOpacity);
    if (isSelected) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(a.selectedContentBackground);
        painter.drawRoundedRect(snapped(r), PanelAppearance::selectionRadius, PanelAppearance::selectionRadius);
    }
    QColor labelColour = a.label;
    // A row without a tint, or with a name the palette does not have, uses the secondary label
    // colour.
    QColor iconColour = a.tintColor(row.tint).value_or(a.secondaryLabel);
    QColor trailingColour = a.tertiaryLabel;
    double iconOpacity = 1;
    if (!row.isEnabled) {
        labelColour = iconColour = a.disabledControlText;
        iconOpacity = disabledIconOpacity;
    } else if (isSelected) {
        labelColour = iconColour = trailingColour = a.alternateSelectedControlText;
    }
    const QRectF iconBox(r.left() + iconLeading, r.center().y() - iconHeight / 2, iconWidth, iconHeight);
    // Multiplying keeps the drag's fading: a dragged, disabled row draws its icon at 0.35 * 0.5 =
    // 0.175. The division below brings back 0.35 for the title, so `iconOpacity` must never be 0.
    painter.setOpacity(painter.opacity() * iconOpacity);
    if (const QImage picture = themePicture(row, context, scaleOf(painter)); !picture.isNull())
        drawCentred(painter, picture, iconBox);
    else if (const std::string symbol = iconSymbol(row, context); !symbol.empty())
        drawGlyph(painter, symbol, iconColour, iconBox);
    painter.setOpacity(painter.opacity() / iconOpacity);
    // While renaming, the title and the trailing glyph are left out because the rename field lies
    // over them; the capsule and icon stay.
    if (!row.isRenaming) {
        drawLabel(painter, QString::fromStdString(row.title),
            QRectF(r.left() + PanelMetrics::labelLeading, r.top(), row.labelWidth, r.height()), row.labelWidth,
            labelColour, a.menuFont);
        if (row.trailingSymbol) {
            const QRectF box(r.right() - trailingInset - trailingWidth, r.top(), trailingWidth, r.height());
            drawGlyph(painter, *row.trailingSymbol, trailingColour, box, 11);
        }
    }
    painter.restore();
}

void paintRow(QPainter& painter, const PanelRow& row, const Context& context)
{
    const PanelAppearance& a = context.appearance;
    const QRectF r = local(row.frame, context);
    switch (row.kind) {
    case PanelRow::Kind::folder:
    case PanelRow::Kind::group:
        paintFolderRow(painter, row, r, context);
        break;
    case PanelRow::Kind::separator: {
        const double scale = scaleOf(painter);
        // Snaps to device pixels instead of whole points. With the centre at 20 and scale 2 the
        // line starts at 19.5 and sits evenly around the centre; at scale 1 it starts at 20.
        const double y = std::round((r.center().y() - 0.5) * scale) / scale;
        const QRectF line(std::round(r.left() + separatorInset), y,
            std::round(r.right() - separatorInset) - std::round(r.left() + separatorInset), 1);
        // Dragging scales the colour's alpha directly, 100 becoming 35, so there is no painter
        // opacity to put back.
        painter.fillRect(line,
            row.isDragged ? QColor(
                a.separator.red(), a.separator.green(), a.separator.blue(), int(a.separator.alpha() * draggedOpacity))
                          : a.separator);
        break;
    }
    case PanelRow::Kind::placeholder:
        // The text may use the rest of the row when that is wider than the label width, so a long
        // message is elided only at the row's end.
        drawLabel(painter, QString::fromStdString(row.title),
            QRectF(r.left() + PanelMetrics::labelLeading, r.top(), row.labelWidth, r.height()),
            std::max(row.labelWidth, r.width() - PanelMetrics::labelLeading), a.disabledControlText, a.menuFont);
        break;
    }
}

void paintTopBar(QPainter& painter, const PanelTopBar& bar, const Context& context)
{
    const PanelAppearance& a = context.appearance;
    if (bar.showsBackButton) {
        const QRectF back = local(bar.backButtonFrame, context);
        PanelBackdrop::drawCapsule(painter, back, a, bar.isBackHovered, bar.isBackPressed);
        drawGlyph(painter, "chevron.left", a.secondaryLabel, back);
    }
    if (bar.showsUpButton) {
        const QRectF up = local(bar.upButtonFrame, context);
        PanelBackdrop::drawCapsule(painter, up, a, bar.isUpHovered, bar.isUpPressed);
        drawGlyph(painter, "arrow.turn.left.up", a.secondaryLabel, up);
    }
    if (bar.showsFilter) {
        const QRectF filter = local(bar.filterFrame, context);
        // The field's capsule is always drawn in its resting state; the typed text belongs to the
        // line edit above it.
        PanelBackdrop::drawCapsule(painter, filter, a);
        const QRectF magnifier(
            filter.left() + magnifierLeading, filter.top(), PanelAppearance::glyphSize, filter.height());
        drawGlyph(painter, "magnifyingglass", a.secondaryLabel, magnifier);
    }
}

} // namespace

QRectF local(const Rect& rect, const Context& context)
{
    return {rect.minX() - context.origin.x(), rect.minY() - context.origin.y(), rect.size.width, rect.size.height};
}

QRectF bodyRect(const PanelView& view, const Context& context)
{
    // `PanelWindow` passes this same rectangle to `cutToBody`, so the mask and the painted body
    // agree to the point.
    return snapped(local(view.frame, context));
}

QRectF filterTextRect(const QRectF& filter)
{
    // The text starts 7 + 13 + 5 = 25 points in and ends 10 before the right edge: a capsule 200
    // wide leaves 165. One too narrow gives a width of 0, not a negative one.
    const double left = filter.left() + magnifierLeading + PanelAppearance::glyphSize + filterFieldGap;
    return {left, filter.top(), std::max(0.0, filter.right() - filterFieldTrailing - left), filter.height()};
}

void paint(QPainter& painter, const PanelView& view, const Context& context, const QRectF& exposed)
{
    if (!view.isVisible)
        return;
    PanelBackdrop::draw(painter, bodyRect(view, context), context.appearance, context.isOpaque);
    if (view.topBar.isShown)
        paintTopBar(painter, view.topBar, context);

    // Limits the clip to the rows. It is lifted before the drop indicator, which may reach past
    // the list's edge.
    painter.save();
    const QRectF list = local(view.listFrame, context);
    // Rows scrolled out of the list are cut at its edges.
    const QRectF visible = list.intersected(exposed);
    painter.setClipRect(visible);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PanelRow& row : view.rows) {
        const QRectF r = local(row.frame, context);
        // Rows partly inside are painted whole and cut by the clip; only those entirely outside
        // are skipped.
        if (r.bottom() < visible.top() || r.top() > visible.bottom())
            continue;
        paintRow(painter, row, context);
    }
    painter.restore();

    if (view.dropIndicator) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(context.appearance.controlAccent);
        QRectF line = local(*view.dropIndicator, context);
        // An indicator without a width spans the list less 6 points on each side, 2 points high,
        // and keeps the top it was given.
        if (line.width() <= 0)
            line = QRectF(list.left() + indicatorInset, line.top(), list.width() - 2 * indicatorInset, 2);
        painter.drawRoundedRect(line, PanelAppearance::indicatorRadius, PanelAppearance::indicatorRadius);
        painter.restore();
    }
}

} // namespace quarrow::gui::PanelPainter
