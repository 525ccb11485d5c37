#pragma once

#include <QColor>
#include <QImage>
#include <string>

namespace quarrow::gui {

/** The small symbol glyphs of the panel (row icons, the chevron of a group, the magnifier, the up arrow) as
    tinted copies of the system's symbol images, and the icon theme's folder icons, drawn at the screen's scale. Each
   name, colour, size and scale is drawn once and kept, since every keystroke in the filter field repaints the rows.
   Main thread only. */
namespace PanelGlyphs {

/// Whether the system's symbol set has a symbol of that name.
bool exists(const std::string& name);

/// The symbol `name` at `size` points in `colour`; a null image when the symbol set has no such symbol.
QImage glyph(const std::string& name, const QColor& colour, double scale, double size = 13);

/** The icon `name` of the desktop's icon theme (or a theme it inherits from), `size` points square, in its own
    colours; a null image when the theme has no such icon. */
QImage themeIcon(const std::string& name, double scale, double size);

} // namespace PanelGlyphs

} // namespace quarrow::gui
