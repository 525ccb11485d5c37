/*
 * Turns pointer, wheel and key input into changes of the panel's state and into calls to the
 * owner. The chain resolves a point to a panel and a row; a press keeps that row as a reference,
 * which is tested with `isCurrent` before later use. A press starts on mouse down, becomes a drag
 * once the pointer has gone far enough, and ends on mouse up as a click or a drop. Pointer
 * movement may open and close sub-panels through `updateHover`, while scrolling only refreshes the
 * highlight.
 */
#include <algorithm>
#include <utility>

#include "panel/PanelModel.h"
#include "panel/PanelModelState.h"

// What the user does to the panel: the pointer, presses and clicks, the wheel and the keys of the filter and rename
// fields.

namespace quarrow {

namespace metrics = PanelMetrics;

// Finds what lies under the stored pointer, then moves the hover marks there. With `acts` false
// only the marks change and no sub-panel opens or closes, which suits calls where the content
// moved and not the pointer.
void PanelModel::updateHover(bool acts)
{
    auto& chain = state->chain;
    std::optional<State::RowRef> now;
    bool overUp = false;
    bool overBack = false;
    if (state->pointer)
        if (const auto panel = chain.panelAt(*state->pointer)) {
            if (const auto row = chain.rowAt(*panel, *state->pointer))
                now = chain.refTo(*panel, *row);
            const auto& bar = state->snapshot.panels[0].topBar;
            overUp = *panel == 0 && bar.showsUpButton && bar.upButtonFrame.contains(*state->pointer);
            overBack = *panel == 0 && bar.showsBackButton && bar.backButtonFrame.contains(*state->pointer);
        }
    // Without a pointer both flags are still false here, so this also clears the buttons when the
    // pointer has left.
    if (!state->snapshot.panels.empty()) {
        state->snapshot.panels[0].topBar.isUpHovered = overUp;
        state->snapshot.panels[0].topBar.isBackHovered = overBack;
    }
    const auto old = state->hover;
    // Staying on the same row does not enter it again, so small movements do not reopen or close
    // anything.
    if (old && now && *old == *now)
        return;
    // The right-clicked row stays hovered while its menu is open.
    if (old && chain.isCurrent(*old) && old != state->menuRow)
        state->snapshot.panels[old->panel].rows[old->row].isHovered = false;
    state->hover = now;
    if (!now)
        return;
    auto& row = state->snapshot.panels[now->panel].rows[now->row];
    if (row.kind == PanelRow::Kind::separator) {
        // Hovered only for its tool tip: a separator draws no selection.
        row.isHovered = !state->drag.isDragging();
        // Separators return before `rowEntered`, so its conditions are repeated here; like a
        // folder row, a separator closes the sub-panel beside it.
        if (acts && !state->drag.isDragging() && !state->rename.isOpen() && !state->iconPickerOpen)
            chain.closeSubmenu(now->panel);
        return;
    }
    // The hovered row is recorded during a drag but neither marked nor entered, leaving the
    // display to the drop target.
    if (state->drag.isDragging())
        return;
    row.isHovered = !row.isRenaming;
    if (acts)
        rowEntered(now->panel, now->row);
}

void PanelModel::rowEntered(std::size_t panel, std::size_t row)
{
    auto& chain = state->chain;
    if (state->drag.isDragging() || state->rename.isOpen() || state->iconPickerOpen || panel >= chain.size())
        return;
    auto& level = chain.level(panel);
    auto& rows = state->snapshot.panels[panel].rows;
    if (row >= rows.size())
        return;
    const auto& entered = rows[row];
    // Moves an existing match to the folder under the pointer, so Return picks what is
    // highlighted. With the match on row 0, entering an enabled folder on row 3 in the root panel
    // makes `returnPressed` click row 3. Without a match none is created.
    if (level.matchRow && *level.matchRow != row && entered.kind == PanelRow::Kind::folder && entered.isEnabled
        && !entered.isRenaming) {
        rows[*level.matchRow].isHighlighted = false;
        rows[row].isHighlighted = true;
        level.matchRow = row;
    }
    if (entered.kind == PanelRow::Kind::group) {
        // A copy, because `entered` refers into the rows and opening a group may change them.
        const auto id = entered.id;
        chain.openGroup(panel, id);
    } else {
        chain.closeSubmenu(panel);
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
    // Cleared first so that `updateHover` finds no row; sub-panels stay open when the pointer
    // leaves.
    state->pointer.reset();
    updateHover(false);
    changed();
}

// The result says whether the click did something: a group passes on what `openGroup` answers, and
// an enabled folder gives true even when no `onPick` is set.
bool PanelModel::clickRow(std::size_t panel, std::size_t row)
{
    auto& chain = state->chain;
    if (panel >= chain.size() || row >= state->snapshot.panels[panel].rows.size())
        return false;
    const auto& clicked = state->snapshot.panels[panel].rows[row];
    if (clicked.isRenaming)
        return false;
    if (clicked.kind == PanelRow::Kind::group) {
        const auto id = clicked.id;
        return chain.openGroup(panel, id);
    }
    if (clicked.kind != PanelRow::Kind::folder || !clicked.isEnabled)
        return false;
    // Copied before the callback, since the owner may hide or rebuild the panel in it and
    // `clicked` would then refer to a row that is gone.
    const auto url = clicked.url;
    if (onPick)
        onPick(url);
    return true;
}

bool PanelModel::clickBackButton()
{
    // `isShowing` is tested first, so that `panels[0]` is not read while nothing shows.
    return pickBarFolder(state->chain.isShowing() && state->snapshot.panels[0].topBar.showsBackButton, backFolder);
}

bool PanelModel::clickUpButton()
{
    return pickBarFolder(state->chain.isShowing() && state->snapshot.panels[0].topBar.showsUpButton, upFolder);
}

bool PanelModel::pickBarFolder(bool isShown, const std::optional<UpFolder>& folder)
{
    if (!isShown || !folder)
        return false;
    // `folder` refers to the model's own member, which the owner may replace during `onPick`;
    // hence the copy.
    const auto url = folder->url;
    if (onPick)
        onPick(url);
    return true;
}

void PanelModel::leftMouseDown(Point point)
{
    state->press.reset();
    const auto panel = state->chain.panelAt(point);
    if (!panel)
        return;
    auto& bar = state->snapshot.panels[0].topBar;
    if (*panel == 0 && bar.showsUpButton && bar.upButtonFrame.contains(point)) {
        // A button press carries no row, which is why `leftMouseDragged` ignores it.
        state->press = State::Press{std::nullopt, true, false, point, false};
        bar.isUpPressed = true;
        changed();
        return;
    }
    if (*panel == 0 && bar.showsBackButton && bar.backButtonFrame.contains(point)) {
        state->press = State::Press{std::nullopt, false, true, point, false};
        bar.isBackPressed = true;
        changed();
        return;
    }
    if (const auto row = state->chain.rowAt(*panel, point))
        state->press = State::Press{state->chain.refTo(*panel, *row), false, false, point, false};
}

void PanelModel::leftMouseDragged(Point point)
{
    if (!state->press || !state->press->row)
        return;
    state->pointer = point;
    const auto ref = *state->press->row;
    // The rows changed under the held button: the press is forgotten, so its release clicks
    // nothing.
    if (!state->chain.isCurrent(ref)) {
        state->press.reset();
        return;
    }
    // Such a row cannot be dragged, but its press is kept and can still end as a click.
    if (state->snapshot.panels[ref.panel].rows[ref.row].id.empty() || !state->chain.canRearrange())
        return;
    // The distance must exceed the threshold; exactly reaching it is still a click. The flag is
    // set even if `beginDrag` refuses, so the release then does not count as a click.
    if (!state->press->isDraggingSelf && distance(point, state->press->point) > metrics::dragThreshold) {
        state->press->isDraggingSelf = true;
        beginDrag(ref.panel, ref.row);
    }
    // Tested again because starting a drag reports a change, and an owner that hides the panel in
    // response clears the press.
    if (state->press && state->press->isDraggingSelf)
        dragMoved(point);
}

void PanelModel::leftMouseUp(Point point)
{
    // Taken out at once, so callbacks find no press and a second release does nothing.
    auto press = std::exchange(state->press, std::nullopt);
    if (!press)
        return;
    if (press->isUpButton || press->isBackButton) {
        if (state->snapshot.panels.empty())
            return;
        auto& bar = state->snapshot.panels[0].topBar;
        // The pressed look ends wherever the button is released, but a click needs the release on
        // the same button the press began on.
        bar.isUpPressed = bar.isBackPressed = false;
        changed();
        if (press->isUpButton && bar.upButtonFrame.contains(point))
            clickUpButton();
        else if (press->isBackButton && bar.backButtonFrame.contains(point))
            clickBackButton();
        return;
    }
    if (press->isDraggingSelf) {
        endDrag();
        return;
    }
    // A press without a button flag was made from a row, so `row` has a value here.
    const auto ref = *press->row;
    if (!state->chain.isCurrent(ref))
        return;
    if (state->snapshot.panels[ref.panel].rows[ref.row].frame.contains(point))
        clickRow(ref.panel, ref.row);
}

// True means the point was on a panel, even if no menu follows; false means it was outside them
// all.
bool PanelModel::rightMouseDown(const InputEvent& event)
{
    const auto panel = state->chain.panelAt(event.location);
    if (!panel)
        return false;
    if (state->drag.isDragging())
        return true;
    auto& view = state->snapshot.panels[*panel];
    if (const auto row = state->chain.rowAt(*panel, event.location)) {
        auto& clicked = view.rows[*row];
        // A row of no favorite (an open window's folder) has no menu.
        if (clicked.isRenaming || clicked.id.empty())
            return true;
        if (clicked.kind != PanelRow::Kind::separator) {
            // Held until `contextMenuClosed`: the menu takes the pointer, and the row shows whose menu it is.
            contextMenuClosed();
            // Set after `contextMenuClosed` has released the row held before, which would
            // otherwise stay highlighted.
            state->menuRow = state->chain.refTo(*panel, *row);
            clicked.isHovered = true;
        }
        // Without a handler no menu opens, so nothing would come to reset the flag.
        state->snapshot.isMenuOpen = onContextMenu != nullptr;
        changed();
        if (onContextMenu)
            onContextMenu(std::string(clicked.id), event, Anchor{clicked.frame, view.frame, *panel});
        return true;
    }
    state->snapshot.isMenuOpen = onBackgroundMenu != nullptr;
    changed();
    if (onBackgroundMenu)
        onBackgroundMenu(view.groupID, event, Anchor{view.frame, view.frame, *panel});
    return true;
}

void PanelModel::scrolled(Point point, double dy)
{
    const auto panel = state->chain.panelAt(point);
    if (!panel)
        return;
    auto& view = state->snapshot.panels[*panel];
    // `layOut` has the last word on the offset. If it puts back the old value, for instance 0
    // after scrolling up from 0, nothing has moved and nothing is reported.
    const double before = view.scrollOffset;
    view.scrollOffset += dy;
    state->chain.layOut(*panel);
    if (view.scrollOffset == before)
        return;
    updateHover(false);
    // The rows moved under a still pointer, so the drop target is worked out again from its last
    // position.
    if (state->drag.isDragging() && state->pointer)
        dragMoved(*state->pointer);
    changed();
}

void PanelModel::filterTextChanged(std::string text)
{
    setFilterText(std::move(text));
    if (!state->chain.isShowing())
        return;
    // Closed before `reload`, which would otherwise reopen the open group.
    state->chain.closeSubmenu(0);
    reload();
}

bool PanelModel::returnPressed()
{
    if (state->rename.isOpen()) {
        commitRename();
        return true;
    }
    if (!state->chain.isShowing())
        return false;
    // Return counts as handled while the panel shows, even when there is no match to click.
    if (const auto match = state->chain.level(0).matchRow)
        clickRow(0, *match);
    return true;
}

bool PanelModel::escapePressed()
{
    if (!state->rename.isOpen())
        return false;
    cancelRename();
    return true;
}

void PanelModel::renameTextChanged(std::string text)
{
    state->rename.setText(std::move(text));
}

void PanelModel::commitRename()
{
    state->rename.end(true);
}

void PanelModel::cancelRename()
{
    state->rename.end(false);
}

void PanelModel::keyStatusLost(std::size_t panel)
{
    // Losing the keys commits the text instead of discarding it. With no rename open, the empty
    // optional equals no panel number.
    if (state->rename.panel() == panel)
        state->rename.end(true);
}

} // namespace quarrow
