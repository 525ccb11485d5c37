/*
 * Holds the drawing primitives that the desktop's painters share: conversions, elided text,
 * shadows, surfaces, icons and controls. Larger shapes are built from smaller ones, as a surface
 * is a shadow with a bordered body over it, and buttons and fields put their text through
 * `drawText`. Shapes that set a pen, brush or hint wrap the change in `save` and `restore`;
 * `drawText` does not, and leaves its font and pen on the painter. Colours come from the caller or
 * the `DesktopAppearance`, so the same code serves light and dark.
 */
#include "gui/desktop/DesktopShapes.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>

#include "gui/desktop/DesktopAppearance.h"

namespace quarrow::gui::DesktopShapes {

QRectF rectOf(const Rect& r)
{
    return {r.minX(), r.minY(), r.size.width, r.size.height};
}

// Reads the bytes as UTF-8, as `QString::fromStdString` does.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Shortens the text with an ellipsis at its right end to fit the rectangle's width before aligning
// it, so a long path keeps its start and loses its end. Callers that need their own font or pen
// afterwards must save the painter around the call.
void drawText(
    QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& colour, Qt::Alignment align)
{
    p.setFont(font);
    p.setPen(colour);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.width());
    p.drawText(r, int(align), shown);
}

// Imitates a blur by stacking translucent rounded rectangles, the largest first, so that the
// darkness adds up towards the body. The layers are filled, not hollow, so draw the body after the
// shadow. Antialiasing is left as the caller set it.
void drawShadow(QPainter& p, const QRectF& r, double radius, bool isStrong)
{
    p.save();
    p.setPen(Qt::NoPen);
    const int layers = isStrong ? 14 : 8;
    for (int i = layers; i > 0; --i) {
        const double grow = i * 1.6;
        // The alpha rises inwards: in a strong shadow from 1 at the outermost layer (`i` = 14) to
        // 10 at the innermost, in a weak one from 1 to 7. The added 1 keeps the outer layers from
        // being rounded down to nothing.
        QColor c(0, 0, 0, int((isStrong ? 10 : 7) * (1.0 - double(i) / (layers + 1))) + 1);
        p.setBrush(c);
        // The uneven offsets push the shadow downwards: the outermost strong layer, with a `grow`
        // of 22.4, reaches 16.4 points above the body and 30.4 below it.
        p.drawRoundedRect(r.adjusted(-grow, -grow + 6, grow, grow + 8), radius + grow, radius + grow);
    }
    p.restore();
}

void drawSurface(
    QPainter& p, const QRectF& r, double radius, const QColor& fill, bool isStrong, const DesktopAppearance& a)
{
    drawShadow(p, r, radius, isStrong);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(a.windowBorder, 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

// Proportions are fractions of the rectangle, so the icon scales with it. The tab starts at 4% of
// the height, the back at 12% and the lighter front at 26%, which leaves part of the darker back
// visible above the front; front and back both end at 90%.
void drawFolder(QPainter& p, const QRectF& r, const DesktopAppearance& a)
{
    p.save();
    p.setPen(Qt::NoPen);
    const double w = r.width(), h = r.height();
    QPainterPath back;
    back.addRoundedRect(QRectF(r.left(), r.top() + h * 0.12, w, h * 0.78), w * 0.06, w * 0.06);
    back.addRoundedRect(QRectF(r.left(), r.top() + h * 0.04, w * 0.42, h * 0.2), w * 0.05, w * 0.05);
    p.setBrush(a.folderIconDark);
    p.drawPath(back.simplified());
    QLinearGradient front(r.topLeft(), r.bottomLeft());
    front.setColorAt(0, a.folderIcon.lighter(112));
    front.setColorAt(1, a.folderIcon);
    p.setBrush(front);
    p.drawRoundedRect(QRectF(r.left(), r.top() + h * 0.26, w, h * 0.64), w * 0.06, w * 0.06);
    p.restore();
}

void drawDocument(QPainter& p, const QRectF& r, const DesktopAppearance& a)
{
    p.save();
    // Fits a page with a width-to-height ratio of 0.8 into 78% of the rectangle, whichever side is
    // tighter. A 100 by 100 rectangle gives a page 62.4 wide and 78 high, centred.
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
    // Left open on purpose of the stroke: filling closes the triangle by itself, while the pen
    // draws just the two inner edges of the fold, as the page outline already has the diagonal.
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    p.setBrush(QColor(210, 210, 216));
    p.drawPath(corner);
    // Small pages go without text lines: a 32-point square gives a width of about 19.97 and stays
    // blank. Larger ones get five lines, from 38% to 78% of the page's height.
    if (w > 20) {
        p.setPen(QPen(QColor(0, 0, 0, 40), std::max(1.0, w / 40)));
        for (int i = 0; i < 5; ++i) {
            const double y = page.top() + h * (0.38 + 0.1 * i);
            p.drawLine(QPointF(page.left() + w * 0.18, y), QPointF(page.right() - w * 0.18, y));
        }
    }
    p.restore();
}

void drawItemIcon(QPainter& p, const QRectF& r, const std::string& url, const DesktopAppearance& a)
{
    // A trailing slash marks a folder; an empty URL is drawn as a folder too, and testing it first
    // keeps `back()` off an empty string.
    if (url.empty() || url.back() == '/')
        drawFolder(p, r, a);
    else
        drawDocument(p, r, a);
}

void drawChevron(QPainter& p, const QPointF& c, bool pointsLeft, const QColor& colour)
{
    p.save();
    QPen pen(colour, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // The sign mirrors the shape about `c`: with 1 the tip lies 2.5 points left of the centre,
    // with -1 the same distance right.
    const double d = pointsLeft ? 1 : -1;
    p.drawLine(QPointF(c.x() + 2.5 * d, c.y() - 5), QPointF(c.x() - 2.5 * d, c.y()));
    p.drawLine(QPointF(c.x() - 2.5 * d, c.y()), QPointF(c.x() + 2.5 * d, c.y() + 5));
    p.restore();
}

void drawButton(QPainter& p, const QRectF& r, const QString& title, bool isDefault, const DesktopAppearance& a)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The half-point inset keeps the 0.8-point border, which is centred on the path, inside `r`.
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

void drawField(
    QPainter& p, const QRectF& r, const QString& text, const QString& placeholder, const DesktopAppearance& a)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(a.fieldBackground);
    p.setPen(QPen(a.controlBorder, 0.8));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // The 7-point side margins also narrow the width at which the text is elided, so it stays
    // clear of the border.
    const QRectF inner = r.adjusted(7, 0, -7, 0);
    if (text.isEmpty())
        drawText(p, inner, placeholder, a.systemFont, a.secondaryLabel);
    else
        drawText(p, inner, text, a.systemFont, a.label);
    p.restore();
}

// Without a pen the fill ends exactly at `r`; an outline would spread past it.
void fillRounded(QPainter& p, const QRectF& r, const QColor& color, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

} // namespace quarrow::gui::DesktopShapes
