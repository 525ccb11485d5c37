/*
 * Lays out the picker as a snapshot of cells in screen points and turns pointer and keyboard input
 * into choices. rebuildGrid fills the snapshot from the search text and the current choice; reload
 * does the same, then keeps the result on screen and notifies the view. A press is stored as a
 * cell index, and a release over the same cell goes through click to choose, which reports the
 * choice and then either asks to close or reloads. Since each rebuild replaces all cells, indices
 * and references into them do not outlive one.
 */
#include "panel/IconPickerPanel.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "panel/SymbolCatalogue.h"
#include "platform/Localization.h"

namespace quarrow {

namespace {

using namespace PickerMetrics;

// Cuts white space at both ends only: "  a b " gives "a b". For text that is all white space both
// searches run through to the far end, the range is empty and so is the result. The characters
// pass as unsigned char because isspace is undefined for negative values.
std::string trimmed(const std::string& text)
{
    const auto first = std::find_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) == 0; });
    const auto last = std::find_if(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c) == 0; });
    return first < last.base() ? std::string(first, last.base()) : std::string();
}

/// "red" → "Red".
std::string capitalized(std::string name)
{
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

} // namespace

IconPickerPanel::IconPickerPanel(Dependencies dependencies)
    : dependencies(dependencies)
{
    look.placeholder = localized("Search all symbols");
    // Only the origin lasts: rebuildGrid replaces the size with what the content needs.
    look.frame = {0, 0, 200, 200};
}

std::string IconPickerPanel::localized(const char* english) const
{
    return dependencies.localizer ? dependencies.localizer->text(english) : std::string(english);
}

void IconPickerPanel::changed()
{
    if (onChange)
        onChange();
}

void IconPickerPanel::rebuildGrid()
{
    look.cells.clear();
    look.separators.clear();
    look.emptyText.clear();
    look.emptyFrame = {};
    // The index refers to the cells just cleared, so a press does not survive a rebuild.
    pressed.reset();

    const double left = look.frame.minX() + inset;
    // y runs down the panel, each block adding its height and the spacing. With the frame's top at
    // 0 the search field takes 6 to 28, the "Default" cell 30 to 58, the separator 60 to 67, and
    // the grid starts at 69.
    double y = look.frame.minY() + inset;
    look.searchFrame = {left, y, contentWidth, searchHeight};
    y += searchHeight + spacing;

    const auto tintColour = tintColor(tint);

    PickerCell standardCell;
    standardCell.kind = PickerCell::Kind::standard;
    standardCell.symbol = standard.image;
    standardCell.label = localized("Default");
    standardCell.color = standard.tint;
    standardCell.pointSize = wideImageSize;
    standardCell.toolTip = localized("Use the standard icon");
    standardCell.isSelected = !symbol;
    standardCell.frame = {left, y, contentWidth, wideCellHeight};
    look.cells.push_back(std::move(standardCell));
    y += wideCellHeight + spacing;

    look.separators.push_back({left, y, contentWidth, separatorHeight});
    y += separatorHeight + spacing;

    // A search of spaces alone trims to nothing and shows the curated symbols.
    const auto query = trimmed(look.searchText);
    shownNames = query.empty() ? dependencies.catalogue.curatedSymbols()
                               : dependencies.catalogue.searchSymbols(query, SymbolCatalogue::searchLimit);
    if (shownNames.empty()) {
        look.emptyText = localized("No matching symbols");
        look.emptyFrame = {left, y, contentWidth, emptyLabelHeight};
        y += emptyLabelHeight + spacing;
    } else {
        // Rounds up to whole rows: 9 names in 8 columns give (9 + 7) / 8 = 2. The tenth name, i =
        // 9, then lands in column 1 of row 1, 28 points right and 30 down from the grid's corner.
        const auto rows = (shownNames.size() + columns - 1) / columns;
        for (std::size_t i = 0; i < shownNames.size(); ++i) {
            PickerCell cell;
            cell.kind = PickerCell::Kind::symbol;
            cell.symbol = shownNames[i];
            cell.color = tintColour;
            cell.toolTip = shownNames[i];
            cell.isSelected = symbol == shownNames[i];
            const auto row = i / columns;
            cell.frame = {left + static_cast<double>(i % columns) * cellSize,
                y + static_cast<double>(row) * (cellSize + spacing), cellSize, cellSize};
            look.cells.push_back(std::move(cell));
        }
        y += static_cast<double>(rows) * (cellSize + spacing);
    }

    look.separators.push_back({left, y, contentWidth, separatorHeight});
    y += separatorHeight + spacing;

    double x = left;
    for (const auto& entry : tintPalette()) {
        PickerCell cell;
        cell.kind = PickerCell::Kind::tint;
        cell.symbol = entry.name ? "circle.fill" : "circle";
        cell.color = entry.color;
        cell.tintName = entry.name;
        cell.pointSize = tintPointSize;
        cell.toolTip = entry.name ? localized(capitalized(*entry.name).c_str()) : localized("No color");
        // An absent tint equals the nameless palette entry, so a symbol without a tint selects "No
        // color". With no symbol chosen nothing in this row is selected.
        cell.isSelected = symbol && entry.name == tint;
        cell.frame = {x, y, cellSize, cellSize};
        look.cells.push_back(std::move(cell));
        x += cellSize;
    }
    y += cellSize + inset;
    // The height follows the number of grid rows, so it can change with each search.
    look.frame.size = {width, y - look.frame.minY()};
}

Size IconPickerPanel::fittingSize() const
{
    return look.frame.size;
}

void IconPickerPanel::reload()
{
    const double top = look.frame.minY();
    rebuildGrid();
    if (dependencies.screens) {
        const auto screens = dependencies.screens->screens();
        const Screen* holder = nullptr;
        // The screen is the one holding the middle of the top edge, measured with the width the
        // rebuild has just set; if none does, the first one serves.
        for (const auto& screen : screens)
            if (screen.frame.contains({look.frame.midX(), top})) {
                holder = &screen;
                break;
            }
        if (!holder && !screens.empty())
            holder = &screens.front();
        if (holder) {
            const auto& visible = holder->visibleFrame;
            // Moves the picker up just enough to fit: with a visible range of 0 to 800, a height
            // of 300 and a top of 600, y becomes 500. The outer max lets the top edge win when the
            // picker is taller than the screen, so the search field stays in view.
            const double y = std::max(visible.minY(), std::min(top, visible.maxY() - look.frame.size.height));
            if (y != top) {
                look.frame.origin.y = y;
                // Cell frames are absolute, so a new origin means laying them all out again.
                rebuildGrid();
            }
        }
    }
    changed();
}

Point IconPickerPanel::placement(Size size, Rect rowFrame, Rect panelFrame, const std::vector<Screen>& screens)
{
    double x = panelFrame.maxX() + 4;
    double y = rowFrame.minY() - 6;
    const Screen* holder = nullptr;
    for (const auto& screen : screens) {
        const auto& f = screen.frame;
        // Strict comparisons: a row that merely touches a screen's edge is not on it.
        if (rowFrame.minX() < f.maxX() && f.minX() < rowFrame.maxX() && rowFrame.minY() < f.maxY()
            && f.minY() < rowFrame.maxY()) {
            holder = &screen;
            break;
        }
    }
    if (!holder && !screens.empty())
        holder = &screens.front();
    if (!holder)
        return {x, y};
    const auto& visible = holder->visibleFrame;
    // For a panel from 900 to 1100 on a screen ending at 1200, a picker 236 wide would reach from
    // 1104 to 1340, so it goes to 900 - 236 - 4 = 660 instead.
    if (visible.maxX() < x + size.width)
        x = panelFrame.minX() - size.width - 4;
    // If the picker is larger than the visible frame, its right edge wins horizontally and its top
    // edge vertically.
    return {std::min(visible.maxX() - size.width, std::max(x, visible.minX())),
        std::max(visible.minY(), std::min(y, visible.maxY() - size.height))};
}

void IconPickerPanel::show(Rect frame)
{
    look.frame = frame;
    look.isVisible = true;
    rebuildGrid();
    changed();
}

void IconPickerPanel::hide()
{
    // Hiding twice notifies the view once.
    if (!look.isVisible)
        return;
    look.isVisible = false;
    pressed.reset();
    for (auto& cell : look.cells)
        cell.isHovered = cell.isPressed = false;
    changed();
}

void IconPickerPanel::choose(
    const std::optional<std::string>& chosenSymbol, const std::optional<std::string>& chosenTint, bool close)
{
    symbol = chosenSymbol;
    // chosenTint may refer to the member `tint` itself, as it does from returnPressed; the
    // conditional makes a copy before assigning, so that is harmless.
    tint = chosenSymbol ? chosenTint : std::nullopt;
    // The owner hears of the choice before it is asked to close.
    if (onChoose)
        onChoose(symbol, tint);
    if (close) {
        if (onClose)
            onClose();
    } else {
        reload();
    }
}

void IconPickerPanel::searchTextChanged(std::string text)
{
    look.searchText = std::move(text);
    reload();
}

void IconPickerPanel::returnPressed()
{
    // The first test also guards front(), which needs a non-empty list.
    if (!shownNames.empty() && !look.searchText.empty())
        choose(shownNames.front(), tint, true);
}

std::optional<std::size_t> IconPickerPanel::cellAt(Point point) const
{
    for (std::size_t i = 0; i < look.cells.size(); ++i)
        if (look.cells[i].frame.contains(point))
            return i;
    return std::nullopt;
}

void IconPickerPanel::pointerMoved(Point point)
{
    const auto at = cellAt(point);
    bool isChanged = false;
    for (std::size_t i = 0; i < look.cells.size(); ++i) {
        // An empty `at` equals no index, so a point outside all cells clears every hover.
        const bool hovered = at == i;
        isChanged = isChanged || look.cells[i].isHovered != hovered;
        look.cells[i].isHovered = hovered;
    }
    if (isChanged)
        changed();
}

void IconPickerPanel::pointerExited()
{
    // A point far outside any cell, so the hover is cleared by the usual path.
    pointerMoved({-1e9, -1e9});
}

void IconPickerPanel::mouseDown(Point point)
{
    pressed = cellAt(point);
    if (pressed) {
        look.cells[*pressed].isPressed = true;
        changed();
    }
}

void IconPickerPanel::mouseUp(Point point)
{
    if (!pressed)
        return;
    const auto index = *pressed;
    // Cleared before the click, whose callbacks may rebuild the grid or start over.
    pressed.reset();
    look.cells[index].isPressed = false;
    if (look.cells[index].frame.contains(point)) {
        // A copy, because choosing can rebuild the cells while click still reads this one.
        const auto cell = look.cells[index];
        click(cell);
    } else {
        changed();
    }
}

void IconPickerPanel::click(const PickerCell& cell)
{
    switch (cell.kind) {
    case PickerCell::Kind::standard:
        choose(std::nullopt, std::nullopt, true);
        break;
    case PickerCell::Kind::symbol:
        choose(cell.symbol, tint, true);
        break;
    case PickerCell::Kind::tint:
        // A tint needs a symbol to colour. With none chosen, clicking "red" reports the standard
        // symbol, "folder.fill" by default, together with "red", and the entry then has an icon of
        // its own. The picker stays open so that other tints can be tried.
        choose(symbol ? symbol : std::optional<std::string>(standard.symbol), cell.tintName, false);
        break;
    }
}

bool IconPickerPanel::clickSymbol(const std::string& name)
{
    for (const auto& cell : look.cells)
        if (cell.kind == PickerCell::Kind::symbol && cell.symbol == name) {
            // Clicks a copy and returns at once, as the loop's cells may be gone afterwards.
            click(PickerCell(cell));
            return true;
        }
    return false;
}

bool IconPickerPanel::clickTint(const std::optional<std::string>& name)
{
    for (const auto& cell : look.cells)
        if (cell.kind == PickerCell::Kind::tint && cell.tintName == name) {
            click(PickerCell(cell));
            return true;
        }
    return false;
}

void IconPickerPanel::clickDefault()
{
    choose(std::nullopt, std::nullopt, true);
}

} // namespace quarrow
