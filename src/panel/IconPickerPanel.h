#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "panel/IconStyle.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"

namespace quarrow {

class Localizer;
class SymbolCatalogue;

/// The picker's sizes, in points.
namespace PickerMetrics {
inline constexpr double inset = 6;
inline constexpr double spacing = 2;
inline constexpr double contentWidth = 224;
inline constexpr double width = contentWidth + 2 * inset;
inline constexpr double searchHeight = 22;
inline constexpr double cellSize = 28;
inline constexpr double wideCellHeight = 28;
inline constexpr double separatorHeight = 7;
inline constexpr double emptyLabelHeight = 17;
inline constexpr std::size_t columns = 8;
/// The symbol cells' glyphs, and the colour row's.
inline constexpr double symbolPointSize = 13;
inline constexpr double tintPointSize = 14;
/// The image of the "Default" cell, 6 points inside its leading edge; its label 6 points after the image.
inline constexpr double wideImageSize = 16;
inline constexpr double wideImageLeading = 6;
} // namespace PickerMetrics

/** How an entry looks without its own icon: what the "Default" cell draws, and the symbol a tint is applied to when
    no symbol is chosen. */
struct PickerStandard {
    /// The symbol drawn in the "Default" cell; empty draws nothing.
    std::string image;
    /// Its colour; absent: the secondary label colour.
    std::optional<TintColor> tint;
    std::string symbol = "folder.fill";

    friend bool operator==(const PickerStandard&, const PickerStandard&) = default;
};

/// One cell of the picker as a view draws it.
struct PickerCell {
    enum class Kind { standard, symbol, tint };
    Kind kind = Kind::symbol;
    /// The symbol drawn: the standard image, a symbol of the grid, or "circle"/"circle.fill" in the colour row.
    std::string symbol;
    /// "Default" on the standard cell; empty elsewhere.
    std::string label;
    /// The icon's colour; absent: the label colour (the secondary label colour on the standard cell).
    std::optional<TintColor> color;
    /// The colour row's tint name (absent: no tint).
    std::optional<std::string> tintName;
    double pointSize = PickerMetrics::symbolPointSize;
    std::string toolTip;
    /// Outlined in the accent colour.
    bool isSelected = false;
    /// Filled with the selection colour at 0.35 opacity.
    bool isHovered = false;
    bool isPressed = false;
    /// In global screen points.
    Rect frame;
};

/// Everything the picker's view draws. Rectangles are in global screen points (origin top left, y downwards).
struct PickerSnapshot {
    bool isVisible = false;
    Rect frame;
    /// The search field: "Search all symbols" while empty.
    Rect searchFrame;
    std::string searchText;
    std::string placeholder;
    std::vector<PickerCell> cells;
    /// The separator lines' boxes: 224 × 7, the line inset 4 points left and right, centred.
    std::vector<Rect> separators;
    /// "No matching symbols" where the grid would be; empty while the grid shows.
    std::string emptyText;
    Rect emptyFrame;
};

/** The icon picker without pixels: a small floating panel in which the user chooses a symbol and a tint for one
    entry. Its owner configures it (`symbol`, `tint`, `standard`), empties the search, calls `rebuildGrid`, places it
    with `placement` and shows it; the picker only reports choices through `onChoose` and asks to be closed through
    `onClose`. The grid shows the curated symbols, or up to 64 search results; then the colour row.

    A view draws `snapshot()` whenever `onChange` runs and reports the pointer, the search field's text and Return.
    Main queue only; `catalogue` must outlive the picker. */
class IconPickerPanel final {
public:
    struct Dependencies {
        SymbolCatalogue& catalogue;
        /// Null: nothing is kept on screen.
        const Screens* screens = nullptr;
        /// Null: the texts stay in English.
        const Localizer* localizer = nullptr;
    };

    explicit IconPickerPanel(Dependencies dependencies);
    IconPickerPanel(const IconPickerPanel&) = delete;
    IconPickerPanel& operator=(const IconPickerPanel&) = delete;

    /// A choice: (symbol, tint); both absent puts the entry back to its standard icon.
    std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)> onChoose;
    /// The picker should close: a symbol or "Default" was chosen.
    std::function<void()> onClose;
    /// Called after every change of the snapshot.
    std::function<void()> onChange;

    /// The chosen symbol; absent: the standard icon.
    std::optional<std::string> symbol;
    std::optional<std::string> tint;
    PickerStandard standard;

    /// The symbol names in the grid now.
    const std::vector<std::string>& shown() const { return shownNames; }
    const PickerSnapshot& snapshot() const { return look; }
    bool isVisible() const { return look.isVisible; }

    /// Builds the cells again from the search text, `symbol`, `tint` and `standard`; keeps the frame's origin.
    void rebuildGrid();
    /// Rebuilds the grid keeping the top edge, then keeps the picker inside the visible frame vertically.
    void reload();
    /** Records a choice: `symbol`, and `tint` only with a symbol (the standard icon carries none); reports it; then
        asks to close when `close`, else reloads to show the new selection. */
    void choose(const std::optional<std::string>& symbol, const std::optional<std::string>& tint, bool close);

    /// The size the content needs.
    Size fittingSize() const;
    /** Where a picker of `size` goes beside a right-clicked row: 4 points right of the panel, its top 6 points above
        the row's, on the left of the panel when the right has no room, and inside the visible frame of the screen
        that holds the row (else the main screen). */
    static Point placement(Size size, Rect rowFrame, Rect panelFrame, const std::vector<Screen>& screens);

    /// Shows the picker at `frame`; the search field takes the keys.
    void show(Rect frame);
    void hide();

    std::string searchText() const { return look.searchText; }
    /// Empties the search field without rebuilding.
    void clearSearch() { look.searchText.clear(); }

    // Input from a view, in global screen points.

    /// The search field's text changed: the grid follows.
    void searchTextChanged(std::string text);
    /// Return in the search field: picks the first symbol shown, unless the field is empty or nothing shows. The
    /// key counts as used in any case.
    void returnPressed();
    void pointerMoved(Point point);
    void pointerExited();
    void mouseDown(Point point);
    /// Runs the pressed cell's choice when released over it.
    void mouseUp(Point point);

    // For tests and scenarios: act on a cell as a click would.

    /// Clicks the grid's cell of `name`; false when the grid does not show it.
    bool clickSymbol(const std::string& name);
    /// Clicks the colour row's cell of `name` (absent: no tint); false for a name not in the palette.
    bool clickTint(const std::optional<std::string>& name);
    /// Clicks the "Default" cell.
    void clickDefault();

private:
    std::string localized(const char* english) const;
    std::optional<std::size_t> cellAt(Point point) const;
    void click(const PickerCell& cell);
    void changed();

    Dependencies dependencies;
    PickerSnapshot look;
    std::vector<std::string> shownNames;
    std::optional<std::size_t> pressed;
};

} // namespace quarrow
