#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class UserDefaults;

/** The icon of a favorite or group: a system symbol name and an optional tint name (absent: the symbol's standard
    colour). A plain value. */
struct IconStyle {
    std::string symbol;
    std::optional<std::string> tint;

    /** The default icon stored in the settings: the text of `symbolKey` when present and not empty, else
        `fallback`; the text of `tintKey` when present and not empty, else no tint. */
    static IconStyle fromDefaults(
        const UserDefaults& defaults, const std::string& symbolKey, const std::string& tintKey, std::string fallback);

    friend bool operator==(const IconStyle&, const IconStyle&) = default;
};

/** A colour of the tint palette. The system colours are named, not given: the front end resolves them for the
    appearance it draws in (they differ between light and dark), as it does the label colour. A `fixed` colour is
    the same sRGB colour in every appearance. */
struct TintColor {
    enum class Kind { label, red, orange, yellow, green, purple, gray, fixed };

    Kind kind = Kind::label;
    /// sRGB components from 0 to 1; meaningful for `fixed` only.
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static TintColor system(Kind kind) { return {kind}; }
    static TintColor sRGB(double red, double green, double blue, double alpha = 1)
    {
        return {Kind::fixed, red, green, blue, alpha};
    }

    friend bool operator==(const TintColor&, const TintColor&) = default;
};

/// One entry of the tint palette: its name (absent for "no tint") and its colour.
struct TintPaletteEntry {
    std::optional<std::string> name;
    TintColor color;

    friend bool operator==(const TintPaletteEntry&, const TintPaletteEntry&) = default;
};

/** The eight tints in the order the colour row shows them: no tint (the label colour), then "red", "orange",
    "yellow", "green", "blue", "purple" and "gray". Built on first use and kept for the life of the process. */
const std::vector<TintPaletteEntry>& tintPalette();

/** The colour of the palette entry with exactly that name; absent for an absent name and for a name that is not in
    the palette. */
std::optional<TintColor> tintColor(const std::optional<std::string>& name);
std::optional<TintColor> tintColor(std::string_view name);
inline std::optional<TintColor> tintColor(const char* name)
{
    return tintColor(std::string_view(name));
}

} // namespace quarrow
