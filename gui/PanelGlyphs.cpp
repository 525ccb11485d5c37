/*
 * Resolves symbol and theme icon names to images and keeps the results in function-local hashes
 * for the life of the program. Failed lookups are kept too, as `false` or a null image, so a
 * missing name costs one search.
 */
#include "gui/PanelGlyphs.h"

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <cmath>

#include "gui/SymbolImages.h"

namespace quarrow::gui::PanelGlyphs {

bool exists(const std::string& name)
{
    static QHash<QString, bool> known;
    const QString key = QString::fromStdString(name);
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    const bool has = symbolImage(name).has_value();
    known.insert(key, has);
    return has;
}

QImage glyph(const std::string& name, const QColor& colour, double scale, double size)
{
    static QHash<QString, QImage> drawn;
    // Everything that changes the pixels belongs in the key. The colour is written with its alpha,
    // so opaque black at scale 2 and size 13 ends in "|ff000000|2|13".
    const QString key = QString::fromStdString(name) + QLatin1Char('|') + QString::number(colour.rgba(), 16)
        + QLatin1Char('|') + QString::number(scale) + QLatin1Char('|') + QString::number(size);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    QImage pixmap;
    if (const auto image = symbolImage(name, size))
        pixmap = image->image(colour, scale);
    drawn.insert(key, pixmap);
    return pixmap;
}

QImage themeIcon(const std::string& name, double scale, double size)
{
    static QHash<QString, QImage> drawn;
    const QString iconName = QString::fromStdString(name);
    const QString key = iconName + QLatin1Char('|') + QString::number(scale) + QLatin1Char('|') + QString::number(size);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    QImage image;
    if (QIcon::hasThemeIcon(iconName)) {
        // Points become pixels through the scale: 16 points at 1.5 are 24 pixels.
        const int points = int(std::lround(size));
        image = QIcon::fromTheme(iconName).pixmap(QSize(points, points), scale).toImage();
        // An icon the theme has only larger or smaller is scaled to the size asked for.
        const QSize pixels(int(std::lround(points * scale)), int(std::lround(points * scale)));
        if (!image.isNull() && image.size() != pixels)
            image = image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Makes the 24 pixels count as 16 points again when drawn. Scaling to `pixels` must come
        // first, since it compares raw pixel sizes.
        image.setDevicePixelRatio(scale);
    }
    drawn.insert(key, image);
    return image;
}

} // namespace quarrow::gui::PanelGlyphs
