#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <optional>
#include <string_view>

#include "panel/IconStyle.h"

class QPainter;
class QPalette;
class QRectF;

namespace quarrow {
class FolderInfoContext;
}

namespace quarrow::gui {

/** A system symbol image: a template, which holds the symbol's shape only and takes its colour when it is drawn,
    the way text does. It renders from vectors at whatever pixel ratio it is drawn at, so it stays sharp on high-DPI
    screens. A default-constructed image is the empty image: it has no size and draws nothing. Cheap to copy. */
class SymbolImage final {
public:
    SymbolImage() = default;

    bool isNull() const { return svg.isEmpty(); }
    /// The symbol name it was made from; empty for the empty image.
    const QString& name() const { return symbolName; }
    /// The point size it was configured with (13 for row and picker glyphs).
    qreal pointSize() const { return points; }
    /** Its size in points: a square a little larger than the point size, as the glyph's strokes reach the point size
        and need room for their round ends. Empty for the empty image. */
    QSizeF size() const;

    /// The shape in opaque black on transparent, `size()` points at `devicePixelRatio` (which the image carries).
    QImage templateImage(qreal devicePixelRatio = 1) const;
    /// The shape drawn in `color`, `size()` points at `devicePixelRatio`.
    QImage image(const QColor& color, qreal devicePixelRatio = 1) const;
    QPixmap pixmap(const QColor& color, qreal devicePixelRatio = 1) const;
    /// An icon drawn in `color` with sharp pixmaps for pixel ratios 1, 2 and 3; a null icon for the empty image.
    QIcon icon(const QColor& color) const;
    /** Draws the shape in `color` at its own size, centred in `target`, sharp at the painter's device pixel ratio.
        Draws nothing for the empty image. */
    void paint(QPainter& painter, const QRectF& target, const QColor& color) const;

private:
    friend std::optional<SymbolImage> symbolImage(std::string_view name, qreal pointSize);
    SymbolImage(QString name, qreal pointSize, QByteArray svg);

    QString symbolName;
    qreal points = 0;
    QByteArray svg;
};

/// The point size of row, menu and picker symbols.
inline constexpr qreal standardSymbolPointSize = 13;

/** The system symbol of that name configured at `pointSize` points, regular weight, as a template image; absent
    when the system's symbol set has no symbol of that name (and for every name when the build had no symbol set). */
std::optional<SymbolImage> symbolImage(std::string_view name, qreal pointSize = standardSymbolPointSize);

/** `symbolImage` of `name`, else of "folder", else the empty image. */
SymbolImage symbolImageOrFolder(std::string_view name);

/** The icon of a folder path: the special-folder or volume symbol of the path (one trailing "/" ignored), else
    "folder"; drawn as `symbolImageOrFolder`. Never absent, though it may be the empty image. */
SymbolImage folderIcon(FolderInfoContext& context, std::string_view path);

/** The standard icon of a favorite's URL: a special place's symbol, falling back to "folder"; for a file URL the
    `folderIcon` of its path; for anything else the "folder" symbol (or the empty image). */
SymbolImage standardIcon(FolderInfoContext& context, std::string_view url);

/** A tint resolved for the appearance `palette` stands for (dark when its window colour is dark): the label colour
    is the palette's window text; the system colours take their light or dark shades. */
QColor resolvedColor(const TintColor& color, const QPalette& palette);

/** The colour a symbol is drawn in: its tint's colour when `tint` names a palette entry, else the label colour. */
QColor symbolColor(const std::optional<std::string>& tint, const QPalette& palette);

} // namespace quarrow::gui
