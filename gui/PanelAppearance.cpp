/*
 * Builds the light and dark looks of the panel once each and hands them out by reference. Both are
 * filled field by field, and their palette is derived last from the finished colours; tintColor()
 * later resolves a named tint against that palette.
 */
#include "gui/PanelAppearance.h"

#include <QStringList>

#include "gui/SymbolImages.h"
#include "panel/IconStyle.h"

namespace quarrow::gui {

namespace {

/// The interface font: the closest face installed to the system font, sized in points as device-independent
/// pixels, hinted as little as the platform allows so its shapes and widths stay those of the design.
QFont interfaceFont(double size)
{
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Helvetica Neue"), QStringLiteral("Helvetica"),
        QStringLiteral("DejaVu Sans")});
    // The fraction is cut off, not rounded: 13.6 would give 13 pixels.
    font.setPixelSize(static_cast<int>(size));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Level 0 is black and 255 white; the opacity runs from 0 to 1.
QColor grey(int level, double opacity)
{
    QColor c(level, level, level);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

/// The palette the shared colour rules read: the material as the window colour, the label colour as its text.
QPalette paletteOf(const PanelAppearance& a)
{
    QPalette palette;
    QColor window = a.backdrop;
    // The backdrop is translucent, for example alpha 242 in light, while the palette's window
    // colour is made fully opaque.
    window.setAlpha(255);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, a.label);
    return palette;
}

PanelAppearance makeLight()
{
    PanelAppearance a;
    a.isDark = false;
    a.label = grey(0, 0.85);
    a.secondaryLabel = grey(0, 0.50);
    a.tertiaryLabel = grey(0, 0.26);
    a.disabledControlText = grey(0, 0.25);
    a.alternateSelectedControlText = QColor(255, 255, 255);
    a.selectedContentBackground = QColor(0, 100, 225);
    a.separator = grey(0, 0.10);
    a.controlAccent = QColor(0, 122, 255);
    a.textBackground = QColor(255, 255, 255);
    a.backdrop = QColor(246, 246, 248, 242);
    a.backdropEdge = grey(0, 0.14);
    a.shadow = grey(0, 0.30);
    a.capsule = grey(0, 0.06);
    // As large as the capsule's own opacity, so a full step doubles it from 0.06 to 0.12; dark
    // keeps the same ratio with 0.12.
    a.capsuleStep = 0.06;
    a.menuFont = interfaceFont(13);
    a.systemFont = interfaceFont(13);
    // Must come after label and backdrop are set, since paletteOf() reads both.
    a.palette = paletteOf(a);
    return a;
}

PanelAppearance makeDark()
{
    PanelAppearance a;
    a.isDark = true;
    a.label = grey(255, 0.85);
    a.secondaryLabel = grey(255, 0.55);
    a.tertiaryLabel = grey(255, 0.25);
    a.disabledControlText = grey(255, 0.25);
    a.alternateSelectedControlText = QColor(255, 255, 255);
    a.selectedContentBackground = QColor(0, 88, 208);
    a.separator = grey(255, 0.10);
    a.controlAccent = QColor(10, 132, 255);
    a.textBackground = QColor(30, 30, 30);
    a.backdrop = QColor(40, 40, 42, 240);
    a.backdropEdge = grey(255, 0.16);
    // Shadows stay black in the dark look, and are denser than the light look's 0.30 to show
    // against dark surroundings.
    a.shadow = grey(0, 0.55);
    a.capsule = grey(255, 0.12);
    a.capsuleStep = 0.12;
    a.menuFont = interfaceFont(13);
    a.systemFont = interfaceFont(13);
    a.palette = paletteOf(a);
    return a;
}

} // namespace

const PanelAppearance& PanelAppearance::light()
{
    // Built on the first call, not at program start, and kept until the program ends, so callers
    // may hold the reference.
    static const PanelAppearance appearance = makeLight();
    return appearance;
}

const PanelAppearance& PanelAppearance::dark()
{
    static const PanelAppearance appearance = makeDark();
    return appearance;
}

std::optional<QColor> PanelAppearance::tintColor(const std::optional<std::string>& name) const
{
    // The qualifier is needed: inside this member, the plain name would find the member itself and
    // not the free function.
    const auto colour = quarrow::tintColor(name);
    if (!colour)
        return std::nullopt;
    return resolvedColor(*colour, palette);
}

} // namespace quarrow::gui
