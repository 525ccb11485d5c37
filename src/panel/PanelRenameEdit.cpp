/*
 * Keeps one rename in two halves that open and close together: the private `open` holds the panel,
 * the entry and the callback, while the snapshot holds the field's text and frame for the view.
 * `begin` walks down the chain to find the row, then marks it, moves the keys and lays the panel
 * out. `end` is the single way out, for commit and cancel alike.
 */
#include "panel/PanelRenameEdit.h"

#include <algorithm>
#include <utility>

#include "panel/PanelChain.h"

namespace quarrow {

namespace metrics = PanelMetrics;

PanelRenameEdit::PanelRenameEdit(PanelChain& chain, PanelSnapshot& snapshot, std::function<void()> changed)
    : chain(chain)
    , snapshot(snapshot)
    , changed(std::move(changed))
{
}

std::optional<std::size_t> PanelRenameEdit::panel() const
{
    if (!open)
        return std::nullopt;
    return open->panel;
}

std::optional<std::string> PanelRenameEdit::entryID() const
{
    if (!open)
        return std::nullopt;
    return open->entryID;
}

bool PanelRenameEdit::begin(std::size_t panel, const std::string& entryID, const std::string& text,
    const std::string& placeholder, std::function<void(std::optional<std::string>)>& onDone)
{
    if (open || panel >= chain.size())
        return false;
    auto& rows = chain.view(panel).rows;
    const auto row = std::find_if(
        rows.begin(), rows.end(), [&](const PanelRow& r) { return isFolderOrGroup(r) && r.id == entryID; });
    // `onDone` travels down the chain by reference and is moved from only on success, so a failed
    // search leaves the caller's callback intact.
    if (row == rows.end())
        return chain.level(panel).childGroupID && begin(panel + 1, entryID, text, placeholder, onDone);
    const auto index = std::size_t(row - rows.begin());
    if (row->kind == PanelRow::Kind::group)
        chain.closeSubmenu(panel);
    open = Open{panel, entryID, std::move(onDone)};
    // Fetched again by index, so nothing relies on the iterator surviving `closeSubmenu`.
    auto& shown = chain.view(panel).rows[index];
    shown.isRenaming = true;
    shown.isHovered = false;
    snapshot.rename = PanelRename{panel, entryID, text, placeholder, {}};
    chain.focus(panel);
    chain.layOut(panel);
    return true;
}

void PanelRenameEdit::end(bool commit)
{
    if (!open)
        return;
    // State is cleared before the callback runs, so a callback that asks sees no open rename and a
    // nested `end` returns at once.
    auto ended = std::move(*open);
    auto text = snapshot.rename ? snapshot.rename->text : std::string();
    open.reset();
    snapshot.rename.reset();
    if (ended.panel < snapshot.panels.size())
        for (auto& row : snapshot.panels[ended.panel].rows)
            row.isRenaming = false;
    if (ended.onDone)
        ended.onDone(commit ? std::optional<std::string>(std::move(text)) : std::nullopt);
    chain.restoreFocus();
    changed();
}

void PanelRenameEdit::cancelFrom(std::size_t panel)
{
    if (open && open->panel >= panel)
        end(false);
}

void PanelRenameEdit::setText(std::string text)
{
    if (!snapshot.rename)
        return;
    snapshot.rename->text = std::move(text);
    changed();
}

void PanelRenameEdit::place(std::size_t panel)
{
    auto& rename = snapshot.rename;
    if (!rename || rename->panel != panel)
        return;
    for (const auto& row : snapshot.panels[panel].rows)
        if (row.isRenaming) {
            // A row at x 100, 200 wide and 24 high, gives left 128, width 300 - 6 - 128 = 166 and
            // height 20.
            const double left = row.frame.minX() + metrics::labelLeading - 2;
            rename->frame = {left, row.frame.minY() + 2, row.frame.maxX() - 6 - left, row.frame.size.height - 4};
        }
}

} // namespace quarrow
