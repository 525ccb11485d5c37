/*
 * Turns pointer, wheel and key events into changes of the panel state and calls to the owner's
 * callbacks. A point is resolved to a panel by panelAt and to a row by rowAt; hover and press keep
 * that row together with the generation of its row list, so that a reference from before a rebuild
 * is recognised as stale. A press picks on release, unless it has turned into a drag. One rename
 * can be open at a time: its text is edited in the snapshot, and endRename hands it to the waiting
 * callback.
 */
#include <algorithm>
#include <utility>

#include "panel/PanelModel.h"
#include "panel/PanelModelState.h"

// What the user does to the panel: focus and the inline rename, the pointer, presses and clicks, the wheel and the
// keys of the filter and rename fields.

namespace quarrow {

namespace metrics = PanelMetrics;

// MARK: Focus and rename

void PanelModel::restoreFocus(std::size_t)
{
    // A sub-panel hands the focus to its parent, and so on up to the root panel.
    if (state->levels.empty())
        return;
    state->keyPanel = 0;
    ++state->focusRestores;
    for (std::size_t i = 0; i < state->snapshot.panels.size(); ++i)
        state->snapshot.panels[i].isKey = i == 0;
    auto& bar = state->snapshot.panels[0].topBar;
    bar.filterHasFocus = bar.showsFilter;
}

// Searches from the given panel down the open chain. onDone is a reference and is moved from only
// once the row is found, so a failed search leaves the caller's function intact.
bool PanelModel::beginRename(std::size_t panel, const std::string& entryID, const std::string& text,
    const std::string& placeholder, std::function<void(std::optional<std::string>)>& onDone)
{
    if (state->rename || panel >= state->levels.size())
        return false;
    auto& rows = state->snapshot.panels[panel].rows;
    const auto row = std::find_if(
        rows.begin(), rows.end(), [&](const PanelRow& r) { return isFolderOrGroup(r) && r.id == entryID; });
    if (row == rows.end())
        return state->levels[panel].childGroupID && beginRename(panel + 1, entryID, text, placeholder, onDone);
    const auto index = std::size_t(row - rows.begin());
    if (row->kind == PanelRow::Kind::group)
        closeSubmenu(panel);
    state->rename = State::Rename{panel, entryID, std::move(onDone)};
    auto& shown = state->snapshot.panels[panel].rows[index];
    shown.isRenaming = true;
    shown.isHovered = false;
    state->snapshot.rename = PanelRename{panel, entryID, text, placeholder, {}};
    state->keyPanel = panel;
    for (std::size_t i = 0; i < state->snapshot.panels.size(); ++i)
        state->snapshot.panels[i].isKey = i == panel;
    state->snapshot.panels[0].topBar.filterHasFocus = false;
    // Places the text field, so it has to follow isRenaming and snapshot.rename, which layOut
    // reads.
    layOut(panel);
    return true;
}

void PanelModel::endRename(bool commit)
{
    if (!state->rename)
        return;
    // The rename is taken out of the state before onDone runs. If the owner reloads from the
    // callback, the rebuild's cancelEditing then finds no rename and cannot call onDone a second
    // time.
    auto rename = std::move(*state->rename);
    auto text = state->snapshot.rename ? state->snapshot.rename->text : std::string();
    state->rename.reset();
    state->snapshot.rename.reset();
    if (rename.panel < state->snapshot.panels.size())
        for (auto& row : state->snapshot.panels[rename.panel].rows)
            row.isRenaming = false;
    if (rename.onDone)
        rename.onDone(commit ? std::optional<std::string>(std::move(text)) : std::nullopt);
    restoreFocus(0);
    changed();
}

void PanelModel::cancelEditing(std::size_t panel)
{
    if (state->rename && state->rename->panel >= panel)
        endRename(false);
}

// MARK: Input

std::optional<std::size_t> PanelModel::panelAt(Point point) const
{
    const auto& panels = state->snapshot.panels;
    // From the deepest panel back: a sub-panel overlaps its parent, and where both contain the
    // point the sub-panel wins.
    for (std::size_t i = panels.size(); i-- > 0;)
        if (panels[i].isVisible && panels[i].frame.contains(point))
            return i;
    return std::nullopt;
}

std::optional<std::size_t> PanelModel::rowAt(std::size_t panel, Point point) const
{
    const auto& view = state->snapshot.panels[panel];
    if (!view.listFrame.contains(point))
        return std::nullopt;
    // Rows are in order from the top: find the first that ends below the point.
    const auto& rows = view.rows;
    // A point on the border belongs to the lower row: with rows at 0 to 20 and 20 to 40, y = 20
    // skips the first. The binary search relies on the ascending positions layOut assigns.
    const auto row = std::partition_point(
        rows.begin(), rows.end(), [&](const PanelRow& candidate) { return candidate.frame.maxY() <= point.y; });
    if (row == rows.end() || !row->frame.contains(point) || !isListRow(*row))
        return std::nullopt;
    return std::size_t(row - rows.begin());
}

// Moves the hover mark to the row under the stored pointer. With acts false, as after a scroll or
// reload, the mark moves but no sub-panel opens or closes and the match row stays.
void PanelModel::updateHover(bool acts)
{
    std::optional<State::RowRef> now;
    bool overUp = false;
    if (state->pointer)
        if (const auto panel = panelAt(*state->pointer)) {
            if (const auto row = rowAt(*panel, *state->pointer))
                now = State::RowRef{*panel, *row, state->levels[*panel].generation};
            overUp = *panel == 0 && state->snapshot.panels[0].topBar.showsUpButton
                && state->snapshot.panels[0].topBar.upButtonFrame.contains(*state->pointer);
        }
    if (!state->snapshot.panels.empty())
        state->snapshot.panels[0].topBar.isUpHovered = overUp;
    const auto old = state->hover;
    // Moves within one row end here, so rowEntered is not repeated for them. After a rebuild the
    // generations differ, and the same position is marked again on the new row.
    const bool same
        = old && now && old->panel == now->panel && old->row == now->row && old->generation == now->generation;
    if (same)
        return;
    // An index from another generation could point past the end of the rebuilt rows, so it is left
    // alone.
    if (old && old->panel < state->levels.size() && state->levels[old->panel].generation == old->generation)
        state->snapshot.panels[old->panel].rows[old->row].isHovered = false;
    state->hover = now;
    if (!now)
        return;
    auto& row = state->snapshot.panels[now->panel].rows[now->row];
    if (row.kind == PanelRow::Kind::separator) {
        if (acts && !state->drag && !state->rename && !state->iconPickerOpen)
            closeSubmenu(now->panel);
        return;
    }
    if (state->drag)
        return;
    row.isHovered = !row.isRenaming;
    if (acts)
        rowEntered(now->panel, now->row);
}

void PanelModel::rowEntered(std::size_t panel, std::size_t row)
{
    if (state->drag || state->rename || state->iconPickerOpen || panel >= state->levels.size())
        return;
    auto& level = state->levels[panel];
    auto& rows = state->snapshot.panels[panel].rows;
    if (row >= rows.size())
        return;
    const auto& entered = rows[row];
    // The match row follows the pointer, so Return picks the folder last entered: with row 0
    // matched, entering the enabled folder in row 2 moves the highlight and matchRow to 2.
    if (level.matchRow && *level.matchRow != row && entered.kind == PanelRow::Kind::folder && entered.isEnabled
        && !entered.isRenaming) {
        rows[*level.matchRow].isHighlighted = false;
        rows[row].isHighlighted = true;
        level.matchRow = row;
    }
    if (entered.kind == PanelRow::Kind::group) {
        // Copied, since opening the group can grow the panel list that holds this row while the id
        // is still in use.
        const auto id = entered.id;
        openGroup(panel, id);
    } else {
        closeSubmenu(panel);
    }
}

void PanelModel::pointerMoved(Point point)
{
    state->pointer = point;
    updateHover(true);
    changed();
}

void PanelModel::pointerExited()
{
    state->pointer.reset();
    updateHover(false);
    changed();
}

// Returns whether the row could be acted on. A click on an already open group refreshes its
// sub-panel instead of closing it.
bool PanelModel::clickRow(std::size_t panel, std::size_t row)
{
    if (panel >= state->levels.size() || row >= state->snapshot.panels[panel].rows.size())
        return false;
    const auto& clicked = state->snapshot.panels[panel].rows[row];
    if (clicked.isRenaming)
        return false;
    if (clicked.kind == PanelRow::Kind::group) {
        const auto id = clicked.id;
        return openGroup(panel, id);
    }
    if (clicked.kind != PanelRow::Kind::folder || !clicked.isEnabled)
        return false;
    // Copied because the owner may hide or rebuild the panel inside onPick.
    const auto url = clicked.url;
    if (onPick)
        onPick(url);
    return true;
}

bool PanelModel::clickUpButton()
{
    if (state->levels.empty() || !state->snapshot.panels[0].topBar.showsUpButton || !upFolder)
        return false;
    const auto url = upFolder->url;
    if (onPick)
        onPick(url);
    return true;
}

// Records what was pressed; picking waits for leftMouseUp. A press beside the rows and the up
// button records nothing, so its drag and release do nothing.
void PanelModel::leftMouseDown(Point point)
{
    state->press.reset();
    const auto panel = panelAt(point);
    if (!panel)
        return;
    auto& bar = state->snapshot.panels[0].topBar;
    if (*panel == 0 && bar.showsUpButton && bar.upButtonFrame.contains(point)) {
        state->press = State::Press{std::nullopt, true, point, false};
        bar.isUpPressed = true;
        changed();
        return;
    }
    if (const auto row = rowAt(*panel, point))
        state->press = State::Press{State::RowRef{*panel, *row, state->levels[*panel].generation}, false, point, false};
}

void PanelModel::leftMouseDragged(Point point)
{
    if (!state->press || !state->press->row)
        return;
    state->pointer = point;
    const auto ref = *state->press->row;
    if (ref.panel >= state->levels.size() || state->levels[ref.panel].generation != ref.generation) {
        state->press.reset();
        return;
    }
    if (state->snapshot.panels[ref.panel].rows[ref.row].id.empty() || !canRearrange())
        return;
    // Movement up to and including the threshold still counts as a click. The event that exceeds
    // it also gives the drag its first position.
    if (!state->press->isDraggingSelf && distance(point, state->press->point) > metrics::dragThreshold) {
        state->press->isDraggingSelf = true;
        beginDrag(ref.panel, ref.row);
    }
    if (state->press && state->press->isDraggingSelf)
        dragMoved(point);
}

void PanelModel::leftMouseUp(Point point)
{
    auto press = std::exchange(state->press, std::nullopt);
    if (!press)
        return;
    if (press->isUpButton) {
        if (!state->snapshot.panels.empty())
            state->snapshot.panels[0].topBar.isUpPressed = false;
        changed();
        // Releasing outside the button picks nothing. The panels are tested again because
        // changed() has called the owner, who may have hidden them.
        if (!state->snapshot.panels.empty() && state->snapshot.panels[0].topBar.upButtonFrame.contains(point))
            clickUpButton();
        return;
    }
    if (press->isDraggingSelf) {
        endDrag();
        return;
    }
    const auto ref = *press->row;
    if (ref.panel >= state->levels.size() || state->levels[ref.panel].generation != ref.generation)
        return;
    if (state->snapshot.panels[ref.panel].rows[ref.row].frame.contains(point))
        clickRow(ref.panel, ref.row);
}

// Returns whether the event fell on a panel, even where no menu follows: during a drag or on the
// row being renamed.
bool PanelModel::rightMouseDown(const InputEvent& event)
{
    const auto panel = panelAt(event.location);
    if (!panel)
        return false;
    if (state->drag)
        return true;
    const auto& view = state->snapshot.panels[*panel];
    if (const auto row = rowAt(*panel, event.location)) {
        const auto& clicked = view.rows[*row];
        if (clicked.isRenaming)
            return true;
        if (onContextMenu)
            onContextMenu(std::string(clicked.id), event, Anchor{clicked.frame, view.frame, *panel});
        return true;
    }
    if (onBackgroundMenu)
        onBackgroundMenu(view.groupID, event, Anchor{view.frame, view.frame, *panel});
    return true;
}

void PanelModel::scrolled(Point point, double dy)
{
    const auto panel = panelAt(point);
    if (!panel)
        return;
    auto& view = state->snapshot.panels[*panel];
    const double before = view.scrollOffset;
    view.scrollOffset += dy;
    layOut(*panel);
    // layOut clamps the offset, so an unchanged value means the list was already at its end: at
    // offset 0, dy = -5 comes back as 0.
    if (view.scrollOffset == before)
        return;
    updateHover(false);
    if (state->drag && state->pointer)
        dragMoved(*state->pointer);
    changed();
}

void PanelModel::filterTextChanged(std::string text)
{
    setFilterText(std::move(text));
    if (state->levels.empty())
        return;
    // Done before reload, which would otherwise try to reopen the group.
    closeSubmenu(0);
    reload();
}

// An open rename takes Return first. Otherwise the key is consumed while the panel is shown, with
// or without a match row.
bool PanelModel::returnPressed()
{
    if (state->rename) {
        commitRename();
        return true;
    }
    if (state->levels.empty())
        return false;
    if (const auto match = state->levels[0].matchRow)
        clickRow(0, *match);
    return true;
}

bool PanelModel::escapePressed()
{
    if (!state->rename)
        return false;
    cancelRename();
    return true;
}

void PanelModel::renameTextChanged(std::string text)
{
    if (!state->snapshot.rename)
        return;
    state->snapshot.rename->text = std::move(text);
    changed();
}

void PanelModel::commitRename()
{
    endRename(true);
}

void PanelModel::cancelRename()
{
    endRename(false);
}

// Losing the key status commits the typed text, whereas closing or rebuilding the panel discards
// it.
void PanelModel::keyStatusLost(std::size_t panel)
{
    if (state->rename && state->rename->panel == panel)
        endRename(true);
}

} // namespace quarrow
