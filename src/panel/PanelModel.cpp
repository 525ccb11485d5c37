/*
 * Keeps the panel's levels and the snapshot of what shows, two lists that run in parallel: index 0
 * is the root panel, and each further index is the open sub-panel of the one before. An update has
 * a fixed order: rebuildRows makes the rows and the natural size, setFrame places the panel and
 * has layOut place its contents, and reopenSubmenu repeats this for the next panel, whose position
 * depends on its parent's row. closeSubmenu cuts the chain and clears what refers to the removed
 * panels. New root items wait for a rebuild, so rows and items agree in between.
 */
#include "panel/PanelModel.h"

#include <algorithm>
#include <utility>

#include "panel/PanelFilter.h"
#include "panel/PanelLayout.h"
#include "panel/PanelModelState.h"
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

PanelModel::PanelModel(Dependencies dependencies)
    : state(std::make_unique<State>(dependencies))
{
}

// Defined here, where State is complete, as destroying the unique_ptr requires.
PanelModel::~PanelModel() = default;

std::string PanelModel::localized(const char* english) const
{
    const auto* localizer = state->dependencies.localizer;
    return localizer ? localizer->text(english) : std::string(english);
}

void PanelModel::changed()
{
    if (onChange)
        onChange();
}

// MARK: The owner's operations

void PanelModel::show(std::vector<Item> items, Point at)
{
    closeSubmenu(0);
    state->filter.clear();
    // Pending items would otherwise replace the new ones in rebuildRows.
    state->nextRootItems.reset();
    state->rootItems = std::move(items);
    // A panel already on screen is reused. Level and view are added together to keep their indices
    // parallel.
    if (state->levels.empty()) {
        state->levels.emplace_back();
        state->snapshot.panels.emplace_back();
    }
    auto& view = state->snapshot.panels[0];
    view.isVisible = true;
    view.groupID.reset();
    view.scrollOffset = 0;

    auto& bar = view.topBar;
    const bool hasUp = upFolder && available(upFolder->url);
    bar.showsUpButton = hasUp;
    bar.showsFilter = showsFilter;
    bar.isShown = hasUp || showsFilter;
    bar.filterText.clear();
    bar.isUpHovered = false;
    bar.isUpPressed = false;
    bar.upToolTip.clear();
    if (hasUp) {
        bar.upToolTip = localized("Up one level to “%@”");
        if (const auto slot = bar.upToolTip.find("%@"); slot != std::string::npos)
            bar.upToolTip.replace(slot, 2, upFolder->title);
    }

    // Comes after the bar is set up, since a shown bar adds to the natural height. The size is
    // then capped, and the origin is clamped using the capped size.
    rebuildRows(0);
    const auto screens = screensOf(state->dependencies.screens);
    const auto screen = PanelLayout::screenContaining(screens, at);
    const auto& natural = state->snapshot.panels[0].frame.size;
    const Rect wanted{at, {natural.width, PanelLayout::cappedHeight(natural.height, screen)}};
    setFrame(0, {PanelLayout::clampedOrigin(wanted, at, screens), wanted.size});
    restoreFocus(0);
    updateHover(false);
    changed();
}

const std::vector<PanelModel::Item>& PanelModel::items() const
{
    return state->nextRootItems ? *state->nextRootItems : state->rootItems;
}

// While the panel is shown the new items are held back, because openGroup looks up the groups
// behind the shown rows in rootItems.
void PanelModel::setItems(std::vector<Item> items)
{
    if (state->levels.empty())
        state->rootItems = std::move(items);
    else
        state->nextRootItems = std::move(items);
}

void PanelModel::reload()
{
    if (state->levels.empty()) {
        if (state->nextRootItems)
            state->rootItems = std::move(*std::exchange(state->nextRootItems, std::nullopt));
        return;
    }
    const auto old = state->snapshot.panels[0].frame;
    rebuildRows(0);
    const auto natural = state->snapshot.panels[0].frame.size;
    Rect frame{old.origin, natural};
    const auto screens = screensOf(state->dependencies.screens);
    // The top edge stays unless the bottom would leave the screen: with a visible range of 0 to
    // 800, a top at 500 and a new height of 400, the top moves to 400.
    if (const auto screen = PanelLayout::screenOf(screens, old)) {
        frame.size.height = PanelLayout::cappedHeight(natural.height, screen);
        const auto& visible = screen->visibleFrame;
        frame.origin.y = std::max(visible.minY(), std::min(old.minY(), visible.maxY() - frame.size.height));
    }
    setFrame(0, frame);
    // Comes after setFrame, since a sub-panel is placed beside its parent's row.
    reopenSubmenu(0);
    updateHover(false);
    changed();
}

void PanelModel::hide()
{
    if (state->levels.empty())
        return;
    // Sub-panels, drag and rename are ended while the panels still exist, because they refer to
    // them by index.
    closeSubmenu(0);
    cancelDrag(0);
    cancelEditing(0);
    state->levels.clear();
    state->snapshot.panels.clear();
    state->snapshot.rename.reset();
    state->keyPanel.reset();
    state->press.reset();
    state->hover.reset();
    state->pointer.reset();
    changed();
}

void PanelModel::closeSubmenu()
{
    closeSubmenu(0);
}

void PanelModel::closeSubmenus(std::size_t after)
{
    closeSubmenu(after);
    changed();
}

void PanelModel::cancelEditing()
{
    cancelEditing(0);
}

void PanelModel::cancelDrag()
{
    if (state->drag)
        cancelDrag(state->drag->row.panel);
}

bool PanelModel::isShowingAny() const
{
    return !state->levels.empty();
}

bool PanelModel::isEditingAny() const
{
    return state->rename.has_value();
}

void PanelModel::restoreFocus()
{
    restoreFocus(0);
    changed();
}

std::string PanelModel::filterText() const
{
    return state->filter;
}

// The bar takes the text at once; the rows and the match row stay as they are until reload.
void PanelModel::setFilterText(std::string text)
{
    state->filter = std::move(text);
    if (!state->snapshot.panels.empty())
        state->snapshot.panels[0].topBar.filterText = state->filter;
}

Rect PanelModel::frame() const
{
    return state->snapshot.panels.empty() ? Rect{} : state->snapshot.panels[0].frame;
}

bool PanelModel::beginRename(const std::string& entryID, const std::string& text, const std::string& placeholder,
    std::function<void(std::optional<std::string>)> onDone)
{
    const bool began = beginRename(0, entryID, text, placeholder, onDone);
    if (began)
        changed();
    return began;
}

// The group at index i is looked for in panel i, which exists only once the group before it has
// opened: {a, b} opens a in panel 0, then b in panel 1. The first failure therefore ends the
// chain.
void PanelModel::openGroups(const std::vector<std::string>& ids)
{
    for (std::size_t panel = 0; panel < ids.size(); ++panel)
        if (!openGroup(panel, ids[panel]))
            break;
}

void PanelModel::setIconPickerOpen(bool isOpen)
{
    state->iconPickerOpen = isOpen;
}

// MARK: What shows

const PanelSnapshot& PanelModel::snapshot() const
{
    return state->snapshot;
}

bool PanelModel::canRearrange() const
{
    // The setting forbids dragging only as an explicit false; a missing value or one that is no
    // boolean allows it.
    if (const auto* defaults = state->dependencies.defaults)
        if (const auto value = defaults->object("dragToRearrange"))
            if (const auto* allowed = value->asBool(); allowed && !*allowed)
                return false;
    // A filtered list is flat, so a position in it would not name a place in the tree. Spaces
    // alone do not count as a filter.
    return PanelFilter::queryWords(state->filter).empty();
}

std::vector<std::string> PanelModel::openGroupIDs() const
{
    std::vector<std::string> ids;
    for (const auto& level : state->levels)
        if (level.childGroupID)
            ids.push_back(*level.childGroupID);
    return ids;
}

std::optional<std::string> PanelModel::matchRowID() const
{
    if (state->levels.empty() || !state->levels[0].matchRow)
        return std::nullopt;
    return state->snapshot.panels[0].rows[*state->levels[0].matchRow].id;
}

std::optional<std::string> PanelModel::editingEntryID() const
{
    if (!state->rename)
        return std::nullopt;
    return state->rename->entryID;
}

int PanelModel::focusCount() const
{
    return state->focusRestores;
}

// MARK: Rows and frames

void PanelModel::rebuildRows(std::size_t panel)
{
    // Rename and drag refer to rows of this panel, so they end before the rows go. The rebuild
    // sets the panel's size but neither its origin nor the rows' positions: setFrame has to
    // follow.
    cancelEditing(panel);
    cancelDrag(panel);
    auto& level = state->levels[panel];
    auto& view = state->snapshot.panels[panel];
    // Makes the row references held by hover and press stale.
    ++level.generation;
    level.rowTops.clear();
    level.matchRow.reset();
    level.dropIntoRow.reset();
    view.rows.clear();
    view.dropIndicator.reset();

    std::vector<std::string> words;
    if (panel == 0) {
        if (state->nextRootItems)
            state->rootItems = std::move(*std::exchange(state->nextRootItems, std::nullopt));
        words = PanelFilter::queryWords(state->filter);
        view.topBar.filterText = state->filter;
    }
    // Unfiltered rows come straight from the source. A filtered list is stored in level.shown,
    // where openGroup can search the items behind the rows.
    const auto& source = panel == 0 ? state->rootItems : level.items;
    level.shown.clear();
    if (!words.empty())
        level.shown = PanelFilter::filtered(source, words);
    const auto& shown = words.empty() ? source : level.shown;

    const double separatorHeight = canRearrange() ? metrics::separatorHeight : metrics::compactSeparatorHeight;
    const auto& measurer = state->dependencies.measurer;
    view.rows.reserve(shown.size() + 1);
    level.rowTops.reserve(shown.size() + 1);
    double top = 0;
    double widest = 0;
    // Keeps rowTops and rows the same length. A top is relative to the start of the list; layOut
    // adds the screen position and subtracts the scroll offset.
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
            row.isEnabled = available(folder->url);
            if (row.isEnabled)
                row.toolTip = folder->tooltip;
            else if (auto reason = whyUnavailable ? whyUnavailable(folder->url) : std::nullopt)
                row.toolTip = std::move(*reason);
            else
                row.toolTip = localized("Not available in this window");
            // The first enabled folder becomes the match that Return picks. Its index is the row
            // count before add.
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
            // An open group keeps its highlight through a rebuild; when none is open, the empty
            // optional equals no id.
            row.isHighlighted = level.childGroupID == group->id;
        } else {
            row.kind = PanelRow::Kind::separator;
            row.toolTip = localized("Separator — right-click for options");
            add(std::move(row), separatorHeight);
            continue;
        }
        row.labelWidth = std::min(measurer.width(row.title), metrics::maximumLabelWidth);
        widest = std::max(widest, row.labelWidth + metrics::rowChrome);
        add(std::move(row), metrics::rowHeight);
    }
    // An empty root panel without a filter gets no placeholder row. Words are set for the root
    // panel alone, so a sub-panel cannot show “No matches”.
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
    view.frame.size = {std::max(metrics::minimumWidth, widest + 2 * metrics::inset), chrome + top};
}

void PanelModel::setFrame(std::size_t panel, Rect frame)
{
    state->snapshot.panels[panel].frame = frame;
    layOut(panel);
}

void PanelModel::layOut(std::size_t panel)
{
    // Derives the inner frames from the panel's frame, in screen points. This can be repeated
    // after a scroll or a move, but needs rowTops to match the rows.
    auto& view = state->snapshot.panels[panel];
    const auto& level = state->levels[panel];
    const auto& frame = view.frame;
    const double x = frame.minX() + metrics::inset;
    const double width = frame.size.width - 2 * metrics::inset;
    double top = frame.minY() + metrics::inset;

    auto& bar = view.topBar;
    if (panel == 0 && bar.isShown) {
        bar.frame = {x, top, width, metrics::topBarHeight};
        double filterLeft = x + 2;
        bar.upButtonFrame = {};
        if (bar.showsUpButton) {
            bar.upButtonFrame = {x + 2, top, metrics::topBarHeight, metrics::topBarHeight};
            filterLeft = bar.upButtonFrame.maxX() + 6;
        }
        // The field takes what is left of the width: with x = 8, width = 200 and no up button it
        // starts at 10 and is 198 wide.
        bar.filterFrame
            = bar.showsFilter ? Rect{filterLeft, top, x + width - filterLeft, metrics::topBarHeight} : Rect{};
        top += metrics::topBarHeight + metrics::topBarSpacing;
    } else {
        bar.frame = bar.upButtonFrame = bar.filterFrame = {};
    }

    view.listFrame = {x, top, width, std::max(0.0, frame.maxY() - metrics::inset - top)};
    // With 500 of content in a list of 300 the offset can reach 200, so a stored 250 is pulled
    // back; content that fits gives 0.
    const double maxScroll = std::max(0.0, view.contentHeight - view.listFrame.size.height);
    view.scrollOffset = std::clamp(view.scrollOffset, 0.0, maxScroll);
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        auto& row = view.rows[i];
        row.frame = {x, top + level.rowTops[i] - view.scrollOffset, width, row.frame.size.height};
    }
    // The text field follows its row when the list scrolls or the panel moves.
    if (auto& rename = state->snapshot.rename; rename && rename->panel == panel)
        for (const auto& row : view.rows)
            if (row.isRenaming) {
                const double left = row.frame.minX() + metrics::labelLeading - 2;
                rename->frame = {left, row.frame.minY() + 2, row.frame.maxX() - 6 - left, row.frame.size.height - 4};
            }
}

// MARK: Sub-panels

bool PanelModel::openGroup(std::size_t panel, const std::string& id)
{
    if (panel >= state->levels.size())
        return false;
    const auto& rows = state->snapshot.panels[panel].rows;
    const auto row = std::find_if(rows.begin(), rows.end(),
        [&](const PanelRow& candidate) { return candidate.kind == PanelRow::Kind::group && candidate.id == id; });
    const auto& level = state->levels[panel];
    const auto& list = panel == 0 ? (level.shown.empty() ? state->rootItems : level.shown) : level.items;
    const auto item = std::find_if(
        list.begin(), list.end(), [&](const Item& candidate) { return candidate.isGroup() && candidate.id() == id; });
    // A group that has gone, or that the filter has dropped, takes the sub-panel open at this
    // level with it.
    if (row == rows.end() || item == list.end()) {
        closeSubmenu(panel);
        changed();
        return false;
    }
    // Index and children are taken now: adding a level below can move the lists that row, item and
    // level refer to.
    const auto rowIndex = std::size_t(row - rows.begin());
    auto children = item->asGroup()->children;
    // The same group keeps its level, and with it the scroll offset and the group open inside it;
    // another group starts afresh.
    if (state->levels[panel].childGroupID != id)
        closeSubmenu(panel);
    const bool isNew = state->levels.size() == panel + 1;
    if (isNew) {
        state->levels.emplace_back();
        state->snapshot.panels.emplace_back();
    }
    auto& child = state->snapshot.panels[panel + 1];
    if (child.groupID != id)
        child.scrollOffset = 0;
    child.isVisible = true;
    child.groupID = id;
    state->levels[panel].childGroupID = id;
    auto& parent = state->snapshot.panels[panel];
    parent.rows[rowIndex].isHighlighted = true;
    showSubmenu(panel + 1, std::move(children), parent.rows[rowIndex].frame, parent.frame);
    changed();
    return true;
}

void PanelModel::showSubmenu(std::size_t panel, std::vector<Item> items, Rect rowRect, Rect parentFrame)
{
    state->levels[panel].items = std::move(items);
    rebuildRows(panel);
    const auto natural = state->snapshot.panels[panel].frame.size;
    const auto screens = screensOf(state->dependencies.screens);
    const auto screen = PanelLayout::screenMeeting(screens, rowRect);
    // To the right of the parent, or to its left where that does not fit. For a parent from 700 to
    // 900, a width of 200, an overlap of 4 and a screen ending at 1000, x = 896 would reach 1096,
    // so x becomes 504.
    double x = parentFrame.maxX() - metrics::submenuOverlap;
    if (screen && screen->visibleFrame.maxX() < x + natural.width)
        x = parentFrame.minX() - natural.width + metrics::submenuOverlap;
    // Raising the panel by the inset puts its first row level with the group's row, unless the
    // clamping below moves it.
    const Rect wanted{
        x, rowRect.minY() - metrics::inset, natural.width, PanelLayout::cappedHeight(natural.height, screen)};
    const Point anchor{rowRect.midX(), rowRect.midY()};
    setFrame(panel, {PanelLayout::clampedOrigin(wanted, anchor, screens), wanted.size});
    // Leads back here through openGroup for the next panel, so the open chain is refreshed down to
    // its end or to a group that no longer exists.
    reopenSubmenu(panel);
}

void PanelModel::reopenSubmenu(std::size_t panel)
{
    // A copy, because openGroup may clear or assign childGroupID while it is still using the id.
    const auto id = state->levels[panel].childGroupID;
    if (!id) {
        closeSubmenu(panel);
        return;
    }
    openGroup(panel, *id);
}

void PanelModel::closeSubmenu(std::size_t panel)
{
    if (panel >= state->levels.size())
        return;
    if (const auto open = state->levels[panel].childGroupID)
        for (auto& row : state->snapshot.panels[panel].rows)
            if (row.kind == PanelRow::Kind::group && row.id == *open)
                row.isHighlighted = false;
    if (state->levels.size() > panel + 1) {
        // Edits and drags end while their panels exist; the recursion then removes the deepest
        // level first.
        cancelEditing(panel + 1);
        cancelDrag(panel + 1);
        closeSubmenu(panel + 1);
        state->levels.resize(panel + 1);
        state->snapshot.panels.resize(panel + 1);
        // Hover, press and key panel may still name a removed panel, and their indices would be
        // out of range.
        if (state->hover && state->hover->panel > panel)
            state->hover.reset();
        if (state->press && state->press->row && state->press->row->panel > panel)
            state->press.reset();
        if (state->keyPanel && *state->keyPanel > panel)
            state->keyPanel.reset();
    }
    state->levels[panel].childGroupID.reset();
}

} // namespace quarrow
