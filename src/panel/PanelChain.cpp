/*
 * Turns the owner's items into rows and frames for the root panel and for the sub-panel of each
 * open group. `levels` and `snapshot.panels` run in parallel: they grow, shrink and are indexed
 * together. Showing, reloading and opening a group take the same path: `rebuildRows` makes the
 * rows and a natural size, the caller caps and places that size, and `setFrame` hands it to
 * `layOut`, which gives the rows their frames. A sub-panel is placed from its group's row, so a
 * parent is laid out before its child. Hooks about rows or panels that go run while these still
 * exist.
 */
#include "panel/PanelChain.h"

#include <algorithm>
#include <utility>

#include "panel/PanelFilter.h"
#include "panel/PanelLayout.h"
#include "platform/Localization.h"
#include "platform/Screens.h"
#include "platform/TextMeasurer.h"
#include "platform/UserDefaults.h"

namespace quarrow {

namespace metrics = PanelMetrics;

namespace {

std::vector<Screen> screensOf(const Screens* screens)
{
    return screens ? screens->screens() : std::vector<Screen>{};
}

} // namespace

PanelChain::PanelChain(Dependencies dependencies, const FolderPanelInterface& face, PanelSnapshot& snapshot)
    : dependencies(dependencies)
    , face(face)
    , snapshot(snapshot)
{
}

void PanelChain::changed()
{
    if (hooks.changed)
        hooks.changed();
}

// MARK: The root panel's content

const std::vector<PanelChain::Item>& PanelChain::items() const
{
    // Pending items win, so a caller reads back what it last set even while the rows still show
    // the older list.
    return nextRootItems ? *nextRootItems : rootItems;
}

void PanelChain::setItems(std::vector<Item> items)
{
    // While the panel shows, `rootItems` has to keep matching the rows, because `openGroup` looks
    // up a visible row's children in it. A second call before the rebuild replaces the first
    // pending list.
    if (levels.empty())
        rootItems = std::move(items);
    else
        nextRootItems = std::move(items);
}

void PanelChain::setFilterText(std::string text)
{
    filter = std::move(text);
    if (!snapshot.panels.empty())
        snapshot.panels[0].topBar.filterText = filter;
}

// Only a stored boolean false forbids dragging; a missing value, or one that is not a boolean,
// allows it. `rebuildRows` also picks the separators' height by this answer.
bool PanelChain::canRearrange() const
{
    if (const auto* defaults = dependencies.defaults)
        if (const auto value = defaults->object("dragToRearrange"))
            if (const auto* allowed = value->asBool(); allowed && !*allowed)
                return false;
    return PanelFilter::queryWords(filter).empty();
}

std::string PanelChain::localized(const char* english) const
{
    const auto* localizer = dependencies.localizer;
    return localizer ? localizer->text(english) : std::string(english);
}

// MARK: The root panel

void PanelChain::show(std::vector<Item> items, Point at, std::optional<Rect> centredOn)
{
    // Closing comes first so that `panelsClosing` is told while the old rows are still there. With
    // the panel hidden this does nothing.
    closeSubmenu(0);
    filter.clear();
    // `rebuildRows` would otherwise put a list still pending in place of the items passed here.
    nextRootItems.reset();
    rootItems = std::move(items);
    if (levels.empty()) {
        levels.emplace_back();
        snapshot.panels.emplace_back();
    }
    auto& view = snapshot.panels[0];
    view.isVisible = true;
    view.groupID.reset();
    view.scrollOffset = 0;

    auto& bar = view.topBar;
    // A button needs both a folder and that folder being available now; the bar as a whole shows
    // when it has a button or the filter.
    const bool hasUp = face.upFolder && face.available(face.upFolder->url);
    const bool hasBack = face.backFolder && face.available(face.backFolder->url);
    bar.showsUpButton = hasUp;
    bar.showsBackButton = hasBack;
    bar.showsFilter = face.showsFilter;
    bar.isShown = hasUp || hasBack || face.showsFilter;
    bar.filterText.clear();
    bar.isUpHovered = false;
    bar.isUpPressed = false;
    bar.isBackHovered = false;
    bar.isBackPressed = false;
    bar.upToolTip.clear();
    bar.backToolTip.clear();
    if (hasBack) {
        // The translation carries the slot "%@", two characters long, which the folder's title
        // replaces; a text without the slot stays as it is.
        bar.backToolTip = localized("Back to “%@”");
        if (const auto slot = bar.backToolTip.find("%@"); slot != std::string::npos)
            bar.backToolTip.replace(slot, 2, face.backFolder->title);
    }
    if (hasUp) {
        bar.upToolTip = localized("Up one level to “%@”");
        if (const auto slot = bar.upToolTip.find("%@"); slot != std::string::npos)
            bar.upToolTip.replace(slot, 2, face.upFolder->title);
    }

    // The rows must be built before placing, since only they give the natural size that capping
    // and centring work from.
    rebuildRows(0);
    const auto screens = screensOf(dependencies.screens);
    const auto screen = PanelLayout::screenContaining(screens, at);
    const auto& natural = snapshot.panels[0].frame.size;
    const Size size{natural.width, PanelLayout::cappedHeight(natural.height, screen)};
    // Centring uses the capped size: a centre at x 500 and a width of 200 give a left edge of 400.
    const Point origin
        = centredOn ? Point{centredOn->midX() - size.width / 2, centredOn->midY() - size.height / 2} : at;
    const Rect wanted{origin, size};
    setFrame(0, {PanelLayout::clampedOrigin(wanted, at, screens), wanted.size});
}

bool PanelChain::reload()
{
    if (levels.empty()) {
        // `exchange` leaves the optional empty. A plain move would leave it holding a moved-from
        // list, which `items` would then return.
        if (nextRootItems)
            rootItems = std::move(*std::exchange(nextRootItems, std::nullopt));
        return false;
    }
    // A copy, because `rebuildRows` overwrites the size in the snapshot.
    const auto old = snapshot.panels[0].frame;
    rebuildRows(0);
    const auto natural = snapshot.panels[0].frame.size;
    Rect frame{old.origin, natural};
    const auto screens = screensOf(dependencies.screens);
    if (const auto screen = PanelLayout::screenOf(screens, old)) {
        frame.size.height = PanelLayout::cappedHeight(natural.height, screen);
        const auto& visible = screen->visibleFrame;
        // The top edge stays unless the bottom would leave the screen. With a visible range of 25
        // to 825, an old top of 700 and a height of 300, the top becomes 525. The outer `max` lets
        // the upper limit win.
        frame.origin.y = std::max(visible.minY(), std::min(old.minY(), visible.maxY() - frame.size.height));
    }
    setFrame(0, frame);
    // Comes after `setFrame`, as the sub-panel is placed beside the group row's new frame.
    reopenSubmenu(0);
    return true;
}

// The filter text and any pending items stay; `builds` is not reset either, so a row reference
// from before does not match rows built after the next `show`.
void PanelChain::hide()
{
    levels.clear();
    snapshot.panels.clear();
    keyPanel.reset();
}

std::vector<std::string> PanelChain::openGroupIDs() const
{
    std::vector<std::string> ids;
    for (const auto& level : levels)
        if (level.childGroupID)
            ids.push_back(*level.childGroupID);
    return ids;
}

std::optional<std::string> PanelChain::matchRowID() const
{
    if (levels.empty() || !levels[0].matchRow)
        return std::nullopt;
    return snapshot.panels[0].rows[*levels[0].matchRow].id;
}

// MARK: Rows and frames

void PanelChain::rebuildRows(std::size_t panel)
{
    // Told before anything is cleared, while the old rows and their generation can still be read.
    if (hooks.rowsReplacing)
        hooks.rowsReplacing(panel);
    auto& level = levels[panel];
    auto& view = snapshot.panels[panel];
    // The counter is shared by the whole chain. If panel 1 was build 5, closes and opens again as
    // build 6, a reference to build 5 is no longer current although the panel index is the same.
    level.generation = ++builds;
    level.rowTops.clear();
    level.matchRow.reset();
    view.rows.clear();
    view.dropIndicator.reset();

    std::vector<std::string> words;
    if (panel == 0) {
        if (nextRootItems)
            rootItems = std::move(*std::exchange(nextRootItems, std::nullopt));
        words = PanelFilter::queryWords(filter);
        view.topBar.filterText = filter;
    }
    const auto& source = panel == 0 ? rootItems : level.items;
    level.shown.clear();
    if (!words.empty())
        level.shown = PanelFilter::filtered(source, words);
    // Whether there are words decides, not whether `shown` is empty: a filter without matches must
    // not fall back to the full list.
    const auto& shown = words.empty() ? source : level.shown;

    const double separatorHeight = canRearrange() ? metrics::separatorHeight : metrics::compactSeparatorHeight;
    const auto& measurer = dependencies.measurer;
    view.rows.reserve(shown.size() + 1);
    level.rowTops.reserve(shown.size() + 1);
    double top = 0;
    double widest = 0;
    // Gives a row its height only; position and width come in `layOut`. Heights of 20, 8 and 20
    // would give tops of 0, 20 and 28 and leave `top` at 48, the content's height.
    auto add = [&](PanelRow row, double height) {
        row.frame.size.height = height;
        level.rowTops.push_back(top);
        top += height;
        view.rows.push_back(std::move(row));
    };
    for (const auto& item : shown) {
        PanelRow row;
        row.id = item.id();
        if (const auto* folder = item.asFolder()) {
            row.kind = PanelRow::Kind::folder;
            row.title = folder->title;
            row.url = folder->url;
            row.icon = folder->icon;
            if (folder->icon) {
                row.symbol = folder->icon->symbol;
                row.tint = folder->icon->tint;
            }
            // A folder that is not available keeps its row but explains itself: with the owner's
            // reason if there is one, else with a general text.
            row.isEnabled = face.available(folder->url);
            if (row.isEnabled)
                row.toolTip = folder->tooltip;
            else if (auto reason = face.whyUnavailable ? face.whyUnavailable(folder->url) : std::nullopt)
                row.toolTip = std::move(*reason);
            else
                row.toolTip = localized("Not available in this window");
            // The first available folder becomes the match; groups and disabled folders are passed
            // over. The row is not added yet, so the current row count is the index it will get.
            if (row.isEnabled && !words.empty() && !level.matchRow) {
                level.matchRow = view.rows.size();
                row.isHighlighted = true;
            }
        } else if (const auto* group = item.asGroup()) {
            row.kind = PanelRow::Kind::group;
            row.title = group->title;
            row.icon = group->icon;
            row.symbol = group->icon ? group->icon->symbol : "arrow.forward.folder";
            if (group->icon)
                row.tint = group->icon->tint;
            row.toolTip = localized("Group — right-click for options");
            row.trailingSymbol = "chevron.right";
            // `childGroupID` outlives the rebuild, so the open group's new row is highlighted
            // again.
            row.isHighlighted = level.childGroupID == group->id;
        } else {
            row.kind = PanelRow::Kind::separator;
            // A separator of no favorite (after the open windows' rows) has no options.
            if (!item.id().empty())
                row.toolTip = localized("Separator — right-click for options");
            add(std::move(row), separatorHeight);
            continue;
        }
        // The cap keeps one long title from widening the panel without limit.
        row.labelWidth = std::min(measurer.width(row.title), metrics::maximumLabelWidth);
        widest = std::max(widest, row.labelWidth + metrics::rowChrome);
        add(std::move(row), metrics::rowHeight);
    }
    // An empty sub-panel says so, while an empty root panel without a filter gets no row at all.
    // Sub-panels have no words, so "No matches" can appear in the root panel only.
    const char* placeholder = nullptr;
    if (panel > 0 && source.empty())
        placeholder = "Empty";
    else if (!words.empty() && shown.empty())
        placeholder = "No matches";
    if (placeholder) {
        PanelRow row;
        row.kind = PanelRow::Kind::placeholder;
        row.title = localized(placeholder);
        row.isEnabled = false;
        add(std::move(row), metrics::rowHeight);
    }

    view.contentHeight = top;
    const bool hasBar = panel == 0 && view.topBar.isShown;
    const double chrome = 2 * metrics::inset + (hasBar ? metrics::topBarHeight + metrics::topBarSpacing : 0);
    // The natural size, not yet capped to a screen. The origin is left alone.
    view.frame.size = {std::max(metrics::minimumWidth, widest + 2 * metrics::inset), chrome + top};
}

void PanelChain::setFrame(std::size_t panel, Rect frame)
{
    snapshot.panels[panel].frame = frame;
    layOut(panel);
}

// Works from the panel's frame, the row tops and the scroll offset, so it can run alone after
// scrolling, without a rebuild.
void PanelChain::layOut(std::size_t panel)
{
    auto& view = snapshot.panels[panel];
    const auto& level = levels[panel];
    const auto& frame = view.frame;
    const double x = frame.minX() + metrics::inset;
    const double width = frame.size.width - 2 * metrics::inset;
    double top = frame.minY() + metrics::inset;

    auto& bar = view.topBar;
    if (panel == 0 && bar.isShown) {
        bar.frame = {x, top, width, metrics::topBarHeight};
        // Moves right past each button shown, and the filter takes the rest. With x 10, width 200
        // and a bar 22 high, a back button starts at 12, the next element at 40, and a filter
        // there is 170 wide.
        double filterLeft = x + 2;
        bar.backButtonFrame = {};
        bar.upButtonFrame = {};
        if (bar.showsBackButton) {
            bar.backButtonFrame = {filterLeft, top, metrics::topBarHeight, metrics::topBarHeight};
            filterLeft = bar.backButtonFrame.maxX() + 6;
        }
        if (bar.showsUpButton) {
            bar.upButtonFrame = {filterLeft, top, metrics::topBarHeight, metrics::topBarHeight};
            filterLeft = bar.upButtonFrame.maxX() + 6;
        }
        bar.filterFrame
            = bar.showsFilter ? Rect{filterLeft, top, x + width - filterLeft, metrics::topBarHeight} : Rect{};
        top += metrics::topBarHeight + metrics::topBarSpacing;
    } else {
        bar.frame = bar.backButtonFrame = bar.upButtonFrame = bar.filterFrame = {};
    }

    view.listFrame = {x, top, width, std::max(0.0, frame.maxY() - metrics::inset - top)};
    // Never below 0, which `clamp` needs for its upper bound. Content of 500 in a list of 300
    // scrolls by at most 200, so an offset of 250 left from a longer list becomes 200.
    const double maxScroll = std::max(0.0, view.contentHeight - view.listFrame.size.height);
    view.scrollOffset = std::clamp(view.scrollOffset, 0.0, maxScroll);
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        auto& row = view.rows[i];
        row.frame = {x, top + level.rowTops[i] - view.scrollOffset, width, row.frame.size.height};
    }
    if (hooks.laidOut)
        hooks.laidOut(panel);
}

// MARK: Sub-panels

bool PanelChain::openGroup(std::size_t panel, const std::string& id)
{
    if (panel >= levels.size())
        return false;
    const auto& rows = snapshot.panels[panel].rows;
    // Both are needed: the row gives the place to open beside, the item gives the children.
    const auto row = std::find_if(rows.begin(), rows.end(),
        [&](const PanelRow& candidate) { return candidate.kind == PanelRow::Kind::group && candidate.id == id; });
    const auto& level = levels[panel];
    // `shown` is also empty when a filter matches nothing; the root items are then searched, but
    // no group row exists, so the call still fails below.
    const auto& list = panel == 0 ? (level.shown.empty() ? rootItems : level.shown) : level.items;
    const auto item = std::find_if(
        list.begin(), list.end(), [&](const Item& candidate) { return candidate.isGroup() && candidate.id() == id; });
    if (row == rows.end() || item == list.end()) {
        closeSubmenu(panel);
        changed();
        return false;
    }
    // Adding a level below can move the elements of both vectors, so the row is kept as an index
    // and the children as a copy; `level`, `row` and `item` must not be used after that.
    const auto rowIndex = std::size_t(row - rows.begin());
    auto children = item->asGroup()->children;
    // Opening the group that is already open keeps its sub-panel, with its scroll offset and the
    // groups open deeper in it.
    if (levels[panel].childGroupID != id)
        closeSubmenu(panel);
    const bool isNew = levels.size() == panel + 1;
    if (isNew) {
        levels.emplace_back();
        snapshot.panels.emplace_back();
    }
    auto& child = snapshot.panels[panel + 1];
    if (child.groupID != id)
        child.scrollOffset = 0;
    child.isVisible = true;
    child.groupID = id;
    levels[panel].childGroupID = id;
    auto& parent = snapshot.panels[panel];
    parent.rows[rowIndex].isHighlighted = true;
    showSubmenu(panel + 1, std::move(children), parent.rows[rowIndex].frame, parent.frame);
    changed();
    return true;
}

void PanelChain::showSubmenu(std::size_t panel, std::vector<Item> items, Rect rowRect, Rect parentFrame)
{
    levels[panel].items = std::move(items);
    rebuildRows(panel);
    const auto natural = snapshot.panels[panel].frame.size;
    const auto screens = screensOf(dependencies.screens);
    const auto screen = PanelLayout::screenMeeting(screens, rowRect);
    // Opens to the right, overlapping the parent slightly, and flips to the left when that passes
    // the screen's edge. With a parent from 600 to 800, an overlap of 4 and a width of 240, x is
    // 796; on a screen ending at 1000 it becomes 364.
    double x = parentFrame.maxX() - metrics::submenuOverlap;
    if (screen && screen->visibleFrame.maxX() < x + natural.width)
        x = parentFrame.minX() - natural.width + metrics::submenuOverlap;
    // Starting one inset above the group's row puts the first child row level with it, unless
    // clamping or scrolling moves it.
    const Rect wanted{
        x, rowRect.minY() - metrics::inset, natural.width, PanelLayout::cappedHeight(natural.height, screen)};
    const Point anchor{rowRect.midX(), rowRect.midY()};
    setFrame(panel, {PanelLayout::clampedOrigin(wanted, anchor, screens), wanted.size});
    // Carries on down the chain: each deeper group is looked up in the new rows and opened again,
    // or closed if it has gone.
    reopenSubmenu(panel);
}

void PanelChain::reopenSubmenu(std::size_t panel)
{
    // A copy, because `openGroup` can clear `childGroupID` while its argument still refers to the
    // text.
    const auto id = levels[panel].childGroupID;
    if (!id) {
        closeSubmenu(panel);
        return;
    }
    openGroup(panel, *id);
}

void PanelChain::closeSubmenu(std::size_t panel)
{
    if (panel >= levels.size())
        return;
    if (const auto open = levels[panel].childGroupID)
        for (auto& row : snapshot.panels[panel].rows)
            if (row.kind == PanelRow::Kind::group && row.id == *open)
                row.isHighlighted = false;
    if (levels.size() > panel + 1) {
        // Told before the recursion, so the hook runs from the outer panel inwards while the
        // deeper panels still exist; they are then removed from the innermost out.
        if (hooks.panelsClosing)
            hooks.panelsClosing(panel);
        closeSubmenu(panel + 1);
        levels.resize(panel + 1);
        snapshot.panels.resize(panel + 1);
        // The key panel is among those removed. No other panel becomes key here; that takes
        // `focus` or `restoreFocus`.
        if (keyPanel && *keyPanel > panel)
            keyPanel.reset();
    }
    levels[panel].childGroupID.reset();
}

// MARK: Focus

void PanelChain::focus(std::size_t panel)
{
    keyPanel = panel;
    for (std::size_t i = 0; i < snapshot.panels.size(); ++i)
        snapshot.panels[i].isKey = i == panel;
    snapshot.panels[0].topBar.filterHasFocus = false;
}

void PanelChain::restoreFocus()
{
    // A sub-panel hands the focus to its parent, and so on up to the root panel.
    if (levels.empty())
        return;
    keyPanel = 0;
    // Counts each call made while the chain shows, even if the root panel was key already.
    ++focusRestores;
    for (std::size_t i = 0; i < snapshot.panels.size(); ++i)
        snapshot.panels[i].isKey = i == 0;
    auto& bar = snapshot.panels[0].topBar;
    bar.filterHasFocus = bar.showsFilter;
}

void PanelChain::resignFocus()
{
    keyPanel.reset();
    for (auto& panel : snapshot.panels)
        panel.isKey = false;
    if (!snapshot.panels.empty())
        snapshot.panels[0].topBar.filterHasFocus = false;
}

// MARK: Where a point is

std::optional<std::size_t> PanelChain::panelAt(Point point) const
{
    const auto& panels = snapshot.panels;
    // Goes from the last panel back, because a sub-panel overlaps its parent and must win there.
    // Testing before the decrement ends the loop at 0 without wrapping the unsigned index.
    for (std::size_t i = panels.size(); i-- > 0;)
        if (panels[i].isVisible && panels[i].frame.contains(point))
            return i;
    return std::nullopt;
}

std::optional<std::size_t> PanelChain::rowAt(std::size_t panel, Point point) const
{
    const auto& view = snapshot.panels[panel];
    // Rows scrolled out of view keep frames beyond the list, so the point is tested against the
    // list first.
    if (!view.listFrame.contains(point))
        return std::nullopt;
    // Rows are in order from the top: find the first that ends below the point.
    const auto& rows = view.rows;
    // A binary search, possible because the rows follow each other downwards. A point on a shared
    // edge belongs to the lower row: at y 40, a row ending at 40 is skipped.
    const auto row = std::partition_point(
        rows.begin(), rows.end(), [&](const PanelRow& candidate) { return candidate.frame.maxY() <= point.y; });
    if (row == rows.end() || !row->frame.contains(point) || !isListRow(*row))
        return std::nullopt;
    return std::size_t(row - rows.begin());
}

} // namespace quarrow
