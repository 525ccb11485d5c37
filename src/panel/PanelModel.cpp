/*
 * Joins the panel chain, the rename and the drag behind the interface the owner uses. They live in
 * `state` together with the pointer, the press and the snapshot that describes what shows.
 * Operations mostly pass to one of the three, then refresh the hover and report through `onChange`
 * where needed. In the other direction the chain calls hooks when rows are replaced or panels
 * close, so that nothing goes on pointing at a row that is going away.
 */
#include "panel/PanelModel.h"

#include <utility>

#include "panel/PanelModelState.h"

namespace quarrow {

PanelModel::PanelModel(Dependencies dependencies)
    : state(std::make_unique<State>(dependencies, *this, [this] { changed(); }))
{
    // The hooks capture `this`, so the model must stay at one address while the chain can call
    // them.
    auto& hooks = state->chain.hooks;
    hooks.rowsReplacing = [this](std::size_t panel) { rowsReplacing(panel); };
    hooks.panelsClosing = [this](std::size_t panel) { panelsClosing(panel); };
    hooks.laidOut = [this](std::size_t panel) { state->rename.place(panel); };
    hooks.changed = [this] { changed(); };
}

// Defaulted here, where `State` is a complete type, as destroying it requires.
PanelModel::~PanelModel() = default;

void PanelModel::changed()
{
    if (onChange)
        onChange();
}

void PanelModel::rowsReplacing(std::size_t panel)
{
    // A rename ends in this panel and in those after it, a drag only if its row belongs to this
    // very panel.
    state->rename.cancelFrom(panel);
    state->drag.cancelIn(panel);
}

void PanelModel::panelsClosing(std::size_t panel)
{
    // `panel` itself stays and those after it close: for 0, whatever concerns panel 1 or later is
    // dropped, while a hover on the root panel remains.
    state->rename.cancelFrom(panel + 1);
    state->drag.cancelFrom(panel + 1);
    if (state->hover && state->hover->panel > panel)
        state->hover.reset();
    if (state->menuRow && state->menuRow->panel > panel)
        state->menuRow.reset();
    // A press on a top bar button has no row and is left alone.
    if (state->press && state->press->row && state->press->row->panel > panel)
        state->press.reset();
}

// MARK: The owner's operations

void PanelModel::show(std::vector<Item> items, Point at)
{
    state->chain.show(std::move(items), at);
    state->chain.restoreFocus();
    // False, so that a group that happens to lie under the pointer does not spring open.
    updateHover(false);
    changed();
}

void PanelModel::showCentred(std::vector<Item> items, Rect area)
{
    state->chain.show(std::move(items), {area.midX(), area.midY()}, area);
    state->chain.restoreFocus();
    updateHover(false);
    changed();
}

const std::vector<PanelModel::Item>& PanelModel::items() const
{
    return state->chain.items();
}

void PanelModel::setItems(std::vector<Item> items)
{
    state->chain.setItems(std::move(items));
}

void PanelModel::reload()
{
    if (!state->chain.reload())
        return;
    updateHover(false);
    changed();
}

void PanelModel::hide()
{
    if (!state->chain.isShowing())
        return;
    // Closing runs from the sub-panels to the root, and the drag and rename end before the chain
    // hides, while their rows can still be updated.
    state->chain.closeSubmenu(0);
    state->drag.cancelIn(0);
    state->rename.cancelFrom(0);
    state->chain.hide();
    state->snapshot.rename.reset();
    state->press.reset();
    state->hover.reset();
    state->menuRow.reset();
    state->snapshot.isMenuOpen = false;
    // Forgotten so that the next `show` does not hover a row at an old position.
    state->pointer.reset();
    changed();
}

void PanelModel::closeSubmenu()
{
    state->chain.closeSubmenu(0);
}

void PanelModel::closeSubmenus(std::size_t after)
{
    state->chain.closeSubmenu(after);
    changed();
}

void PanelModel::cancelEditing()
{
    state->rename.cancelFrom(0);
}

void PanelModel::cancelDrag()
{
    state->drag.cancel();
}

bool PanelModel::isShowingAny() const
{
    return state->chain.isShowing();
}

bool PanelModel::isEditingAny() const
{
    return state->rename.isOpen();
}

void PanelModel::restoreFocus()
{
    state->chain.restoreFocus();
    changed();
}

std::string PanelModel::filterText() const
{
    return state->chain.filterText();
}

void PanelModel::setFilterText(std::string text)
{
    state->chain.setFilterText(std::move(text));
}

Rect PanelModel::frame() const
{
    return state->snapshot.panels.empty() ? Rect{} : state->snapshot.panels[0].frame;
}

bool PanelModel::beginRename(const std::string& entryID, const std::string& text, const std::string& placeholder,
    std::function<void(std::optional<std::string>)> onDone)
{
    const bool began = state->rename.begin(0, entryID, text, placeholder, onDone);
    if (began)
        changed();
    return began;
}

void PanelModel::openGroups(const std::vector<std::string>& ids)
{
    // An id's position is its depth: the first opens in panel 0, the second in the sub-panel this
    // gave, panel 1. After a failure the later ids have no panel to open in, so the loop stops.
    for (std::size_t panel = 0; panel < ids.size(); ++panel)
        if (!openGroup(panel, ids[panel]))
            break;
}

void PanelModel::setIconPickerOpen(bool isOpen)
{
    state->iconPickerOpen = isOpen;
    // Closing the picker only lifts the flag; focus comes back through `restoreFocus`.
    if (!isOpen || !state->chain.isShowing())
        return;
    // The picker's search field takes the keys: nothing the panel shows may take them back until `restoreFocus`.
    state->chain.resignFocus();
    changed();
}

void PanelModel::contextMenuClosed()
{
    // Both are emptied at once, so a repeated call finds nothing to do. `rightMouseDown` relies on
    // this when it calls here before holding a new row.
    const auto held = std::exchange(state->menuRow, std::nullopt);
    const bool wasOpen = std::exchange(state->snapshot.isMenuOpen, false);
    if (held && state->chain.isCurrent(*held)) {
        auto& row = state->snapshot.panels[held->panel].rows[held->row];
        // The row keeps its highlight only if the pointer is on it.
        row.isHovered = state->hover == held && !row.isRenaming;
    } else if (!wasOpen) {
        return;
    }
    changed();
}

// MARK: What shows

const PanelSnapshot& PanelModel::snapshot() const
{
    return state->snapshot;
}

bool PanelModel::canRearrange() const
{
    return state->chain.canRearrange();
}

std::vector<std::string> PanelModel::openGroupIDs() const
{
    return state->chain.openGroupIDs();
}

std::optional<std::string> PanelModel::matchRowID() const
{
    return state->chain.matchRowID();
}

std::optional<std::string> PanelModel::editingEntryID() const
{
    return state->rename.entryID();
}

int PanelModel::focusCount() const
{
    return state->chain.focusCount();
}

// MARK: Sub-panels and the drag

bool PanelModel::openGroup(std::size_t panel, const std::string& id)
{
    return state->chain.openGroup(panel, id);
}

bool PanelModel::beginDrag(std::size_t panel, std::size_t row)
{
    // No row is dragged while a rename is open in its panel or one after it.
    if (const auto renamed = state->rename.panel(); renamed && *renamed >= panel)
        return false;
    return state->drag.begin(panel, row);
}

void PanelModel::dragMoved(Point point)
{
    if (!state->drag.isDragging())
        return;
    // Kept up to date so that scrolling during the drag can find the target again.
    state->pointer = point;
    state->drag.moved(point);
}

void PanelModel::endDrag()
{
    // The drag is over and its marks are gone before the owner is told, so its callback may
    // replace items and reload freely.
    const auto drop = state->drag.end();
    if (!drop)
        return;
    // A drop onto a group without `onMoveInto` is discarded; it does not fall through to `onMove`.
    if (const auto* into = std::get_if<PanelDragSession::Into>(&drop->target)) {
        if (onMoveInto)
            onMoveInto(drop->entryID, into->groupID);
    } else if (onMove) {
        const auto& between = std::get<PanelDragSession::Between>(drop->target);
        onMove(drop->entryID, between.groupID, between.index);
    }
}

} // namespace quarrow
