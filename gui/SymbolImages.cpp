/*
 * Looks up glyphs by name in an embedded table, wraps each one in a full SVG document and renders
 * it in a chosen colour. symbolImage asks the shared table for the document and puts it in a
 * SymbolImage, which rasterises nothing until it is drawn. Rendering is layered: templateImage
 * draws in black, image recolours the result, and pixmap, icon and paint build on image. The
 * folder and favorite helpers choose a name and end in symbolImageOrFolder, while resolvedColor
 * and symbolColor supply the colour to draw with.
 */
#include "gui/SymbolImages.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QRectF>
#include <QSvgRenderer>
#include <cmath>

#include "folders/FolderInfo.h"
#include "folders/FolderInfoContext.h"
#include "values/FileURL.h"
#include "values/Place.h"

namespace quarrow::gui {
namespace {

/// The glyphs of the system's symbol set, compiled into the program: one line per symbol name, "name", tab, "outline"
/// or "filled", tab, the SVG elements of the glyph on a 24 × 24 grid.
constexpr auto glyphResource = ":/quarrow/symbols/glyphs.tsv";

/// The glyphs, read on first use and kept for the life of the process.
class GlyphTable final {
public:
    static const GlyphTable& shared()
    {
        // Built by the first call, under the thread-safe initialisation of a local static; the
        // resource is not read again after that.
        static const GlyphTable table;
        return table;
    }

    /// The whole SVG document of a symbol, drawn in opaque black; empty when there is no such symbol.
    QByteArray svg(const QByteArray& name) const
    {
        const auto found = glyphs.constFind(name);
        if (found == glyphs.constEnd())
            return {};
        // mid() copies the body, so the replacement leaves the shared text, and the offsets into
        // it, intact.
        const QByteArray body = text.mid(found->bodyStart, found->bodyLength).replace("currentColor", "#000");
        // Outline glyphs are strokes of width 2 on the 24-point grid: the regular weight.
        static const QByteArray outline = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" "
                                          "fill=\"none\" stroke=\"#000\" stroke-width=\"2\" stroke-linecap=\"round\" "
                                          "stroke-linejoin=\"round\">";
        static const QByteArray filled
            = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"#000\" stroke=\"none\">";
        return (found->isFilled ? filled : outline) + body + "</svg>";
    }

private:
    struct Glyph {
        bool isFilled = false;
        // The body is kept as an offset and a length into `text`, so `text` must not change once
        // the constructor has filled the table.
        qsizetype bodyStart = 0;
        qsizetype bodyLength = 0;
    };

    // When the resource can't be opened the table stays empty, and every lookup then finds no
    // symbol.
    GlyphTable()
    {
        QFile file(glyphResource);
        if (!file.open(QIODevice::ReadOnly))
            return;
        text = file.readAll();
        qsizetype lineStart = 0;
        while (lineStart < text.size()) {
            qsizetype lineEnd = text.indexOf('\n', lineStart);
            // The last line may lack its newline; it then ends where the text ends.
            if (lineEnd < 0)
                lineEnd = text.size();
            // Both tab searches can run on into later lines, so the test below also wants the
            // second tab before this line's end. For "doc", tab, "outline", tab, "<path/>" at
            // offset 0 the tabs are at 3 and 11, and the body starts at 12 with length 19 - 11 - 1
            // = 7.
            const qsizetype firstTab = text.indexOf('\t', lineStart);
            const qsizetype secondTab = firstTab < 0 ? -1 : text.indexOf('\t', firstTab + 1);
            if (firstTab > lineStart && secondTab > firstTab && secondTab < lineEnd) {
                const auto style = QByteArrayView(text).sliced(firstTab + 1, secondTab - firstTab - 1);
                // A style other than "filled" counts as outline, and a repeated name replaces the
                // earlier entry.
                glyphs.insert(text.mid(lineStart, firstTab - lineStart),
                    Glyph{style == "filled", secondTab + 1, lineEnd - secondTab - 1});
            }
            lineStart = lineEnd + 1;
        }
    }

    QByteArray text;
    QHash<QByteArray, Glyph> glyphs;
};

/// The side of a symbol's square in points: the glyph's 20-point drawing area of its 24-point grid spans the point
/// size.
qreal squareSide(qreal pointSize)
{
    // 13 points give 15.6, rounded to a side of 16; 10 points give 12.
    return std::round(pointSize * 24 / 20);
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

SymbolImage::SymbolImage(QString name, qreal pointSize, QByteArray svg)
    : symbolName(std::move(name))
    , points(pointSize)
    , svg(std::move(svg))
{
}

QSizeF SymbolImage::size() const
{
    if (isNull())
        return {};
    const qreal side = squareSide(points);
    return {side, side};
}

QImage SymbolImage::templateImage(qreal devicePixelRatio) const
{
    if (isNull() || devicePixelRatio <= 0)
        return {};
    const QSizeF points = size();
    // Rounded up to whole pixels: a side of 10 points at ratio 1.25 is 12.5, so 13 pixels.
    const QSize pixels(qCeil(points.width() * devicePixelRatio), qCeil(points.height() * devicePixelRatio));
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the glyph covers only some of them.
    out.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    // The target is in pixels because the image still has ratio 1 here; the ratio is set only
    // after painting has ended.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

QImage SymbolImage::image(const QColor& color, qreal devicePixelRatio) const
{
    QImage out = templateImage(devicePixelRatio);
    if (out.isNull())
        return out;
    QPainter painter(&out);
    // SourceIn keeps the alpha already in the image and takes the new colour, so the smooth edges
    // survive and a translucent colour thins the whole shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), size()), color);
    return out;
}

QPixmap SymbolImage::pixmap(const QColor& color, qreal devicePixelRatio) const
{
    return QPixmap::fromImage(image(color, devicePixelRatio));
}

QIcon SymbolImage::icon(const QColor& color) const
{
    QIcon out;
    if (isNull())
        return out;
    for (const qreal ratio : {1.0, 2.0, 3.0})
        out.addPixmap(pixmap(color, ratio));
    return out;
}

void SymbolImage::paint(QPainter& painter, const QRectF& target, const QColor& color) const
{
    if (isNull())
        return;
    // The image is rendered at the device's own ratio, so drawing it at its size in points needs
    // no rescaling.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage drawn = image(color, ratio);
    const QSizeF points = size();
    // Whole points keep the glyph on the pixel grid.
    const QPointF origin(
        std::round(target.center().x() - points.width() / 2), std::round(target.center().y() - points.height() / 2));
    painter.drawImage(QRectF(origin, points), drawn);
}

std::optional<SymbolImage> symbolImage(std::string_view name, qreal pointSize)
{
    if (name.empty() || pointSize <= 0)
        return std::nullopt;
    // The view need not end in a null byte, so its length is passed along.
    const QByteArray key(name.data(), qsizetype(name.size()));
    QByteArray svg = GlyphTable::shared().svg(key);
    if (svg.isEmpty())
        return std::nullopt;
    return SymbolImage(QString::fromUtf8(key), pointSize, std::move(svg));
}

SymbolImage symbolImageOrFolder(std::string_view name)
{
    if (auto image = symbolImage(name))
        return *image;
    if (auto folder = symbolImage("folder"))
        return *folder;
    return {};
}

SymbolImage folderIcon(FolderInfoContext& context, std::string_view path)
{
    return symbolImageOrFolder(FolderInfo::folderIconSymbol(context, path));
}

SymbolImage standardIcon(FolderInfoContext& context, std::string_view url)
{
    // Special places are tried before file paths, so a URL that is both gets the place's symbol.
    if (auto place = Place::fromURL(url))
        return symbolImageOrFolder(place->symbol(context.system()));
    if (auto path = FileURL::path(url))
        return folderIcon(context, *path);
    return symbolImageOrFolder("folder");
}

QColor resolvedColor(const TintColor& color, const QPalette& palette)
{
    using Kind = TintColor::Kind;
    const bool dark = isDark(palette);
    switch (color.kind) {
    case Kind::label:
        return palette.color(QPalette::WindowText);
    case Kind::red:
        return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case Kind::orange:
        return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    case Kind::yellow:
        return dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    case Kind::green:
        return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    case Kind::purple:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case Kind::gray:
        return dark ? QColor(152, 152, 157) : QColor(142, 142, 147);
    case Kind::fixed:
        return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
    }
    // Reached only by a value outside the enumeration, as each kind returns above.
    return palette.color(QPalette::WindowText);
}

QColor symbolColor(const std::optional<std::string>& tint, const QPalette& palette)
{
    if (auto color = tintColor(tint))
        return resolvedColor(*color, palette);
    return palette.color(QPalette::WindowText);
}

} // namespace quarrow::gui
