/*
 * Reads default icons from the settings and maps tint names to colours. Both name lookups end in
 * one scan of the shared palette, which the picker's colour row also uses.
 */
#include "panel/IconStyle.h"

#include "platform/UserDefaults.h"

namespace quarrow {

IconStyle IconStyle::fromDefaults(
    const UserDefaults& defaults, const std::string& symbolKey, const std::string& tintKey, std::string fallback)
{
    IconStyle style;
    auto symbol = defaults.string(symbolKey);
    // An empty stored text counts as missing, so it cannot leave the icon without its fallback
    // symbol.
    style.symbol = symbol && !symbol->empty() ? *symbol : std::move(fallback);
    if (auto tint = defaults.string(tintKey); tint && !tint->empty())
        style.tint = *tint;
    return style;
}

const std::vector<TintPaletteEntry>& tintPalette()
{
    using Kind = TintColor::Kind;
    // The order is the display order. Blue is the one fixed colour here; the others are left to
    // the front end to resolve.
    static const std::vector<TintPaletteEntry> palette{
        {std::nullopt, TintColor::system(Kind::label)},
        {"red", TintColor::system(Kind::red)},
        {"orange", TintColor::system(Kind::orange)},
        {"yellow", TintColor::system(Kind::yellow)},
        {"green", TintColor::system(Kind::green)},
        {"blue", TintColor::sRGB(87.0 / 255, 188.0 / 255, 233.0 / 255)},
        {"purple", TintColor::system(Kind::purple)},
        {"gray", TintColor::system(Kind::gray)},
    };
    return palette;
}

std::optional<TintColor> tintColor(std::string_view name)
{
    // The nameless entry is skipped, so even an empty name finds no colour. Case matters: "Red" is
    // not "red".
    for (const auto& entry : tintPalette())
        if (entry.name && *entry.name == name)
            return entry.color;
    return std::nullopt;
}

std::optional<TintColor> tintColor(const std::optional<std::string>& name)
{
    if (!name)
        return std::nullopt;
    return tintColor(std::string_view(*name));
}

} // namespace quarrow
