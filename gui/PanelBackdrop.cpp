/*
 * Paints the panel's backdrop, either with a blurred shadow or as a flat opaque fill, and the
 * capsules of the top bar. A shadow tile is rendered and blurred on first use, cached by
 * appearance and scale, then stretched by a nine-slice blit. `shadowMargins` and `windowRect` size
 * the window so that the stretched shadow fits, and `bodyShape` rasterises the same rounded
 * rectangle into the mask that `cutToBody` sets. Margins, shadow target and tile rest on the same
 * blur, offset and radius constants, so they must change together.
 */
#include "gui/PanelBackdrop.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/PanelAppearance.h"

namespace quarrow::gui::PanelBackdrop {

namespace {

/// Three box blurs of the alpha channel in each direction: close to a Gaussian of the given radius.
void blurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(std::size_t(std::max(w, h)));
    // Half the box's width in pixels, the centre left out: a radius of 7 gives round(7 / 1.73) =
    // 4, so each output pixel averages 9 inputs.
    const int box = std::max(1, int(std::lround(radius / std::sqrt(3.0))));
    // Blurs `count` lines of `length` pixels through `at`, which hides whether a line is a row or
    // a column. Each line is copied to the buffer first, because the results overwrite the pixels
    // that later sums still need.
    auto pass = [&](int count, int length, auto&& at) {
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < length; ++k)
                line[std::size_t(k)] = at(i, k);
            int sum = 0;
            // Positions beyond either end repeat the edge pixel, so the divisor stays the same
            // along the whole line.
            for (int k = -box; k <= box; ++k)
                sum += line[std::size_t(std::clamp(k, 0, length - 1))];
            // On entry `sum` covers k - box to k + box. Adding the next pixel and dropping the
            // oldest slides that window, so the cost does not grow with the radius.
            for (int k = 0; k < length; ++k) {
                at(i, k) = sum / (2 * box + 1);
                sum += line[std::size_t(std::min(k + box + 1, length - 1))];
                sum -= line[std::size_t(std::max(k - box, 0))];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(h, w, [&](int y, int x) -> uchar& { return image.scanLine(y)[x]; });
        pass(w, h, [&](int x, int y) -> uchar& { return image.scanLine(y)[x]; });
    }
}

/// The shadow of a small rounded rectangle, blurred: its corners and edges stretch to any panel size.
struct ShadowTile {
    QImage image;
    /// The width in points of each fixed border of the tile (blur plus corner).
    double border = 0;
};

// Renders the tile for one appearance and scale. Each border is 14 + 10 = 24 points and the side
// 50, which leaves 2 points in the middle to stretch. At scale 1.25 the side is 62.5 pixels,
// rounded up to 63.
ShadowTile makeShadowTile(const PanelAppearance& appearance, double scale)
{
    const double blur = PanelAppearance::shadowBlur;
    const double radius = PanelAppearance::backdropRadius;
    const double border = blur + radius;
    const double side = 2 * border + 2;
    const int pixels = int(std::ceil(side * scale));
    QImage alpha(pixels, pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        // The scope ends this painter before `blurAlpha` reads and writes the pixels directly.
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawRoundedRect(QRectF(blur, blur, side - 2 * blur, side - 2 * blur), radius, radius);
    }
    // The blur works in pixels, hence the scale. At scale 1 the radius is 7 and three passes of
    // half-width 4 spread at most 12 pixels, inside the 14 left around the shape.
    blurAlpha(alpha, int(std::lround(blur * scale / 2)));
    QImage tile(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter p(&tile);
        p.drawImage(0, 0, alpha);
        // SourceIn keeps the blurred coverage as alpha and replaces the colour, so the shadow
        // colour's own alpha is multiplied by the coverage.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tile.rect(), appearance.shadow);
    }
    // Set only after painting, so that the steps above address the tile in raw pixels.
    tile.setDevicePixelRatio(scale);
    return {tile, border};
}

// Gives the cached tile, made on first request. The reference points into the hash and a later
// insertion may move the entry, so use it at once and do not keep it.
const ShadowTile& shadowTile(const PanelAppearance& appearance, double scale)
{
    static QHash<QPair<bool, int>, ShadowTile> tiles;
    // The scale is keyed in hundredths, 1.25 as 125. The shadow colour is not part of the key:
    // `isDark` alone must determine it.
    const auto key = qMakePair(appearance.isDark, int(std::lround(scale * 100)));
    auto found = tiles.find(key);
    if (found == tiles.end())
        found = tiles.insert(key, makeShadowTile(appearance, scale));
    return *found;
}

/// Draws `tile` stretched over `target` with its borders kept at their size: a nine-slice blit.
void drawNineSlice(QPainter& painter, const QRectF& target, const ShadowTile& tile)
{
    const double scale = tile.image.devicePixelRatio();
    const double b = tile.border;
    // Taken from the real pixel width, not the nominal 50 points: 63 pixels at scale 1.25 are 50.4
    // points, and the far borders are measured from that edge.
    const double side = tile.image.width() / scale;
    const double xs[] = {target.left(), target.left() + b, target.right() - b, target.right()};
    const double ys[] = {target.top(), target.top() + b, target.bottom() - b, target.bottom()};
    const double us[] = {0, b, side - b, side};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]);
            // A target under 48 points wide or high has no room between its borders; the middle
            // slices are then skipped.
            if (to.width() <= 0 || to.height() <= 0)
                continue;
            // The source rectangle is in image pixels while the target is in points, so only the
            // source is multiplied by the scale.
            const QRectF from(us[column] * scale, us[row] * scale, (us[column + 1] - us[column]) * scale,
                (us[row + 1] - us[row]) * scale);
            painter.drawImage(to, tile.image, from);
        }
    }
}

} // namespace

ShadowMargins shadowMargins()
{
    // The shadow is shifted down by 5, so with a blur of 14 the margins are 14 left and right, 9
    // on top and 19 below.
    const double blur = PanelAppearance::shadowBlur;
    const double offset = PanelAppearance::shadowOffsetY;
    return {blur, std::max(0.0, blur - offset), blur, blur + offset};
}

QRect windowRect(const Rect& frame)
{
    // Rounds outwards so no shadow is cut off. QRect's bottom-right corner is inclusive, hence the
    // - 1: a frame from x 100.5 to 300.5 becomes 86 to 314, 229 pixels wide.
    const auto m = shadowMargins();
    return QRect(QPoint(int(std::floor(frame.minX() - m.left)), int(std::floor(frame.minY() - m.top))),
        QPoint(int(std::ceil(frame.maxX() + m.right)) - 1, int(std::ceil(frame.maxY() + m.bottom)) - 1));
}

QRegion bodyShape(QSize size, const QRectF& body)
{
    // The body drawn as `draw` draws it, one byte of coverage a pixel, then kept where at least half covered.
    QImage coverage(size, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawRoundedRect(body, PanelAppearance::backdropRadius, PanelAppearance::backdropRadius);
    }
    // Each row adds its runs of kept pixels as rectangles one pixel high, so the region follows
    // the rounded corners row by row.
    QRegion shape;
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar* line = coverage.constScanLine(y);
        for (int x = 0; x < coverage.width();) {
            if (line[x] < 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < coverage.width() && line[x] >= 128)
                ++x;
            shape += QRect(start, y, x - start, 1);
        }
    }
    return shape;
}

void cutToBody(QWidget& window, const QRectF& body, bool cuts)
{
    // `present` calls this on each update, so the mask is touched only when it really changes.
    if (!cuts) {
        if (!window.mask().isEmpty())
            window.clearMask();
        return;
    }
    // In points: the window system scales it to the screen's pixels as it does the window.
    const QRegion shape = bodyShape(window.size(), body);
    if (window.mask() != shape)
        window.setMask(shape);
}

void draw(QPainter& painter, const QRectF& rect, const PanelAppearance& appearance, bool opaque)
{
    painter.save();
    const double radius = PanelAppearance::backdropRadius;
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (opaque) {
        // The window is cut to the body's shape: the material fills all of it, so no pixel the cut keeps (its edges
        // rounded to whole pixels) is left unpainted.
        QColor material = appearance.backdrop;
        material.setAlpha(255);
        painter.fillRect(QRectF(painter.window()).united(rect), material);
    } else {
        QPainterPath body;
        body.addRoundedRect(rect, radius, radius);
        const double blur = PanelAppearance::shadowBlur;
        // The body's rectangle grown by the blur and moved down by the offset. For a body at (14,
        // 9) it starts at (0, 0), which matches `shadowMargins`.
        drawNineSlice(painter,
            rect.adjusted(-blur, -blur + PanelAppearance::shadowOffsetY, blur, blur + PanelAppearance::shadowOffsetY),
            shadowTile(appearance, scale));
        painter.setRenderHint(QPainter::Antialiasing);
        // The shadow must not darken the translucent material: clear what lies under the body first.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(body, Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillPath(body, appearance.backdrop);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // One device pixel: 0.5 points at scale 2. Insetting by half of that, 0.25, keeps the whole
    // stroke inside the body, and the radius shrinks equally so the curves stay parallel.
    const double hairline = 1.0 / std::max(1.0, scale);
    painter.setPen(QPen(appearance.backdropEdge, hairline));
    painter.setBrush(Qt::NoBrush);
    const double inset = hairline / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.restore();
}

void drawCapsule(
    QPainter& painter, const QRectF& rect, const PanelAppearance& appearance, bool isHovered, bool isPressed)
{
    // Pressed wins over hovered. The step is added to the resting alpha, so the sum must stay
    // within the 0 to 1 that `setAlphaF` accepts.
    const double boost = isPressed ? 1.0 : isHovered ? 0.5 : 0.0;
    QColor fill = appearance.capsule;
    fill.setAlphaF(float(appearance.capsule.alphaF() + appearance.capsuleStep * boost));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const double radius = rect.height() / 2;
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

} // namespace quarrow::gui::PanelBackdrop
