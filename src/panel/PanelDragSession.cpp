/*
 * Runs a rearranging drag from its start to its drop, writing what shows straight into the shared
 * snapshot. `begin` records the dragged row both as a chain reference and as an entry id, `moved`
 * discards the previous target and works out a new one, and `end` takes that target before the
 * session is wiped. Every ending goes through `cancelIn`, which resets the state and reports the
 * change. Row references may go out of date, so `isCurrent` is asked before a stored one is used
 * as an index.
 */
#include "panel/PanelDragSession.h"

#include <algorithm>
#include <utility>

namespace quarrow {

namespace metrics = PanelMetrics;

PanelDragSession::PanelDragSession(PanelChain& chain, PanelSnapshot& snapshot, std::function<void()> changed)
    : chain(chain)
    , snapshot(snapshot)
    , changed(std::move(changed))
{
}

bool PanelDragSession::begin(std::size_t panel, std::size_t row)
{
    if (!chain.canRearrange() || panel >= chain.size() || row >= chain.view(panel).rows.size())
        return false;
    auto& dragged = chain.view(panel).rows[row];
    if (dragged.id.empty() || dragged.kind == PanelRow::Kind::placeholder)
        return false;
    // A group is never dragged with its own sub-panel open.
    if (dragged.kind == PanelRow::Kind::group && chain.level(panel).childGroupID == dragged.id)
        chain.closeSubmenu(panel);
    // Looked up again instead of reusing `dragged`: closing the sub-panel changes the chain, and a
    // reference taken before that may not survive it.
    auto& shown = chain.view(panel).rows[row];
    shown.isDragged = true;
    shown.isHovered = false;
    drag = Dragged{chain.refTo(panel, row), shown.id};
    snapshot.isDragging = true;
    changed();
    return true;
}

void PanelDragSession::clearDropVisuals()
{
    for (auto& view : snapshot.panels)
        view.dropIndicator.reset();
    // The highlight is not simply switched off: a group whose sub-panel is open keeps it, as the
    // mark of the open group.
    if (const auto ref = std::exchange(dropIntoRow, std::nullopt); ref && chain.isCurrent(*ref)) {
        auto& shown = chain.view(ref->panel).rows[ref->row];
        shown.isHighlighted = shown.kind == PanelRow::Kind::group && chain.level(ref->panel).childGroupID == shown.id;
    }
    dropTarget.reset();
}

void PanelDragSession::moved(Point point)
{
    if (!drag)
        return;
    // Cleared even when the point lies outside the panels, so that letting go there drops nothing.
    clearDropVisuals();
    if (const auto panel = chain.panelAt(point)) {
        // Near the top or bottom edge of a list that scrolls, each move scrolls it on by half a row.
        auto& view = chain.view(*panel);
        const double edge = metrics::rowHeight / 2;
        if (view.contentHeight > view.listFrame.size.height) {
            if (point.y < view.listFrame.minY() + edge)
                view.scrollOffset -= edge;
            else if (point.y >= view.listFrame.maxY() - edge)
                view.scrollOffset += edge;
            // Must come before `dropTargetIn`, which compares the point with the row frames.
            chain.layOut(*panel);
        }
        dropTargetIn(*panel, point);
    }
    changed();
}

void PanelDragSession::dropTargetIn(std::size_t panel, Point point)
{
    const auto dragged = drag->entryID;
    const auto source = drag->row.panel;
    auto& view = chain.view(panel);

    // Onto a group: the middle half of a group row other than the dragged one.
    if (view.listFrame.contains(point))
        for (std::size_t i = 0; i < view.rows.size(); ++i) {
            auto& row = view.rows[i];
            // For a row 24 high with its top at 100, the quarter is 6: a y from 106 up to but not
            // including 118 drops into the group, the rest of the row counts as between rows.
            const double quarter = row.frame.size.height / 4;
            if (row.kind != PanelRow::Kind::group || row.id == dragged || point.x < row.frame.minX()
                || point.x >= row.frame.maxX() || point.y < row.frame.minY() + quarter
                || point.y >= row.frame.maxY() - quarter)
                continue;
            const auto id = row.id;
            row.isHighlighted = true;
            dropIntoRow = chain.refTo(panel, i);
            const bool isOpen = chain.level(panel).childGroupID == id;
            // Opening another group here could close the panel the row came from, and `cancelFrom`
            // would then end the drag.
            const bool comesFromChain = chain.size() > panel + 1 && source > panel;
            if (!isOpen && !comesFromChain)
                chain.openGroup(panel, id);
            dropTarget = Into{id};
            return;
        }

    // Between rows: before the first row whose middle lies below the point.
    int count = 0;
    // Counts rows without placeholders but with the dragged row, so the index refers to the list
    // before the move. With row middles at 10, 30 and 50, a y of 35 gives 2; a y of 60 finds no
    // row and becomes 3, the end.
    int index = -1;
    double lastBottom = 0;
    double indexTop = 0;
    for (const auto& row : view.rows) {
        if (row.kind == PanelRow::Kind::placeholder)
            continue;
        if (index < 0 && point.y < row.frame.midY()) {
            index = count;
            indexTop = row.frame.minY();
        }
        lastBottom = row.frame.maxY();
        ++count;
    }
    double line = 0;
    if (count == 0)
        line = panel == 0 && view.topBar.isShown ? view.topBar.frame.maxY() + 2 : view.frame.minY() + metrics::inset;
    else if (index >= 0)
        line = indexTop;
    else
        line = lastBottom;
    if (index < 0)
        index = count;
    // The chosen row may be partly scrolled out of view; the line then stays at the edge of the
    // list.
    if (count > 0)
        line = std::clamp(line, view.listFrame.minY(), view.listFrame.maxY());
    view.dropIndicator = Rect{view.frame.minX() + 11, line - 1, view.frame.size.width - 22, 2};
    dropTarget = Between{panel, index, view.groupID};
}

std::optional<PanelDragSession::Drop> PanelDragSession::end()
{
    // Copied first, because `cancel` clears both the target and the drag.
    const auto target = dropTarget;
    if (!drag)
        return std::nullopt;
    auto entryID = drag->entryID;
    cancel();
    if (!target)
        return std::nullopt;
    return Drop{std::move(entryID), *target};
}

void PanelDragSession::cancel()
{
    if (drag)
        cancelIn(drag->row.panel);
}

void PanelDragSession::cancelIn(std::size_t panel)
{
    if (!drag || drag->row.panel != panel)
        return;
    const auto ref = drag->row;
    if (chain.isCurrent(ref))
        chain.view(ref.panel).rows[ref.row].isDragged = false;
    // Reset before `changed` runs, so that a callback already sees the drag as over.
    drag.reset();
    snapshot.isDragging = false;
    clearDropVisuals();
    changed();
}

void PanelDragSession::cancelFrom(std::size_t panel)
{
    if (drag && drag->row.panel >= panel)
        cancelIn(drag->row.panel);
}

} // namespace quarrow
