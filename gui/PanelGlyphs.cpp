/*
 * Looks up symbol images by name and keeps the answers in two hashes that are never emptied, one
 * for whether a name exists and one for the tinted images.
 */
#include "gui/PanelGlyphs.h"

#include <QHash>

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
    // The key holds all that changes the picture, as in "folder|ff000000|2|13".
    const QString key = QString::fromStdString(name) + QLatin1Char('|') + QString::number(colour.rgba(), 16)
        + QLatin1Char('|') + QString::number(scale) + QLatin1Char('|') + QString::number(size);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    QImage pixmap;
    if (const auto image = symbolImage(name, size))
        pixmap = image->image(colour, scale);
    // A null image is stored too, so a missing symbol is looked up once per key.
    drawn.insert(key, pixmap);
    return pixmap;
}

} // namespace quarrow::gui::PanelGlyphs
