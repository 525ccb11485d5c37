#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <optional>
#include <string>

namespace quarrow::gui {

/** The look of the favorites panel in one appearance, light or dark: the system colours the rows, the top bar and
    the backdrop are drawn with, the fonts and the radii. Sizes are in points, which the panel draws as device-
    independent pixels. A plain value; `light()` and `dark()` are built once. */
struct PanelAppearance {
    bool isDark = false;

    // Text and glyphs.
    QColor label;
    QColor secondaryLabel;
    QColor tertiaryLabel;
    QColor disabledControlText;
    /// Text and glyphs on the selection capsule.
    QColor alternateSelectedControlText;

    // Fills.
    /// The selection capsule behind a hovered, open or matching row.
    QColor selectedContentBackground;
    QColor separator;
    /// The drop indicator line.
    QColor controlAccent;
    /// Behind the inline rename field.
    QColor textBackground;
    /// The panel's material.
    QColor backdrop;
    /// A hairline just inside the backdrop's edge.
    QColor backdropEdge;
    /// The soft shadow under the panel, at its darkest.
    QColor shadow;
    /// The capsules of the top bar, at rest; hovering adds half a step, pressing a full step.
    QColor capsule;
    double capsuleStep = 0;

    // Fonts.
    /// Row titles and placeholders (the menu font at its standard size).
    QFont menuFont;
    /// The filter field (the system font at its standard size).
    QFont systemFont;
    /// The appearance as a palette, for the colour rules shared with other windows (tints).
    QPalette palette;

    static constexpr double backdropRadius = 10;
    static constexpr double selectionRadius = 5;
    static constexpr double indicatorRadius = 1;
    /// Room around the backdrop for its shadow, on each side.
    static constexpr double shadowBlur = 14;
    static constexpr double shadowOffsetY = 5;
    static constexpr double glyphSize = 13;
    /// The icon theme's folder icons in the rows, the size file managers list folders at.
    static constexpr double themeIconSize = 16;
    static constexpr double toolTipFontSize = 13;

    static const PanelAppearance& light();
    static const PanelAppearance& dark();
    static const PanelAppearance& of(bool isDark) { return isDark ? dark() : light(); }

    /** The colour of a tint name of the icon palette in this appearance; nothing for no name and for a name the
        palette does not have. */
    std::optional<QColor> tintColor(const std::optional<std::string>& name) const;
};

} // namespace quarrow::gui
