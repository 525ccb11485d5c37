#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "panel/IconStyle.h"

namespace quarrow {

class NotificationCenter;
class SymbolCatalogue;
class UserDefaults;

/** The settings window's control for a default icon: a button showing the stored symbol in the stored tint, and a
    popover with a search field, a grid of symbols (the curated ones while the search is empty, else the first
    `SymbolCatalogue::searchLimit` found), "Standard" and the tint swatches. Every choice is written to the defaults at
    once and posts "QuarrowPanelLooksChanged"; the popover stays open. Main queue only; the ports must outlive it. */
class IconChooser final {
public:
    /// Measures in points.
    struct Layout {
        /// The button's face.
        static constexpr double faceWidth = 24;
        static constexpr double faceHeight = 16;
        /// The popover's parts stand 10 apart, 12 in from its edges.
        static constexpr double spacing = 10;
        static constexpr double inset = 12;
        /// The grid: 8 columns of 28-point cells, 2 apart both ways, in a scrolling area 240 high.
        static constexpr int columns = 8;
        static constexpr double cell = 28;
        static constexpr double cellSpacing = 2;
        static constexpr double gridHeight = 240;
        static constexpr double cellSymbolSize = 14;
        static constexpr double selectionRadius = 5;
        static constexpr double selectionOpacity = 0.25;
        /// A swatch: a circle 16 across with 2 around it; the current one ringed at 70 % of the label colour.
        static constexpr double swatch = 16;
        static constexpr double swatchPadding = 2;
        static constexpr double ringOpacity = 0.7;
    };

    struct Swatch {
        /// Absent for the swatch of no tint.
        std::optional<std::string> name;
        TintColor color;
        bool isCurrent = false;
    };

    struct Dependencies {
        UserDefaults& defaults;
        NotificationCenter& notifications;
        SymbolCatalogue& symbols;
    };

    /** Bound to the text settings `symbolKey` and `tintKey`; `standard` is the symbol "Standard" restores (and the
        one shown while the setting is empty). */
    IconChooser(Dependencies dependencies, std::string symbolKey, std::string tintKey, std::string standard);

    const std::string& symbolKey() const { return symbolSetting; }
    const std::string& tintKey() const { return tintSetting; }
    const std::string& standard() const { return standardSymbol; }

    /// The stored symbol, else the standard one.
    std::string symbol() const;
    /// The stored tint; empty for none.
    std::string tint() const;
    /// The colour of the button's face: the tint's, when it names one of the palette; else absent (the label colour).
    std::optional<TintColor> faceColor() const;

    /// Whether the popover shows.
    bool isShowing() const { return showing; }
    /// The button: opens the popover, or closes it.
    void toggle();
    /// The popover closed (the user clicked elsewhere); the search text stays.
    void close();

    const std::string& query() const { return search; }
    void setQuery(std::string text);
    /// The grid's symbols: the curated list while the query is empty, else the search's results.
    std::vector<std::string> symbols() const;
    /// The eight swatches in palette order, the current tint's marked.
    std::vector<Swatch> swatches() const;

    /// A cell of the grid: stores the symbol.
    void choose(const std::string& symbol);
    /// "Standard": the standard symbol and no tint.
    void chooseStandard();
    /// A swatch: stores its name, or the empty text for no tint.
    void chooseTint(const std::optional<std::string>& name);

    /// Told after anything the button or the popover shows changed.
    std::function<void()> onChange;

private:
    void store(const std::string& key, const std::string& value);
    void changed();

    Dependencies ports;
    std::string symbolSetting;
    std::string tintSetting;
    std::string standardSymbol;
    bool showing = false;
    std::string search;
};

} // namespace quarrow
