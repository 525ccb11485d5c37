/*
 * Runs one drag from beginDrag through repeated dragMoved calls to endDrag or cancelDrag. Each
 * move wipes the previous drop marks, scrolls a list if the pointer is near its edge, and works
 * out a new target: into a group or between two rows. The drag and its target live in the shared
 * state, beside a snapshot whose panels match the levels index for index. Dropping ends the drag
 * first and only then tells the owner, who does the actual moving.
 */
#include <algorithm>
#include <utility>

#include "panel/PanelModel.h"
#include "panel/PanelModelState.h"

// The rearranging drag: a row dragged between rows, into another panel of the chain or onto a group row, reported to
// the owner when it is dropped.

namespace quarrow {

namespace metrics = PanelMetrics;

bool PanelModel::beginDrag(std::size_t panel, std::size_t row)
{
    if (!canRearrange() || panel >= state->levels.size() || row >= state->snapshot.panels[panel].rows.size())
        return false;
    // A rename open in this panel or a deeper one blocks the drag; one in an outer panel does not.
    if (state->rename && state->rename->panel >= panel)
        return false;
    auto& dragged = state->snapshot.panels[panel].rows[row];
    if (dragged.id.empty() || dragged.kind == PanelRow::Kind::placeholder)
        return false;
    // A group is never dragged with its own sub-panel open.
    if (dragged.kind == PanelRow::Kind::group && state->levels[panel].childGroupID == dragged.id)
        closeSubmenu(panel);
    // Looked up again, since closing the sub-panel may have changed the rows that `dragged` refers
    // to.
    auto& shown = state->snapshot.panels[panel].rows[row];
    shown.isDragged = true;
    shown.isHovered = false;
    // The generation is stored with the position so that cancelDrag can tell whether the row index
    // still applies.
    state->drag = State::Drag{State::RowRef{panel, row, state->levels[panel].generation}, shown.id};
    state->snapshot.isDragging = true;
    changed();
    return true;
}

void PanelModel::clearDropVisuals()
{
    for (std::size_t i = 0; i < state->levels.size(); ++i) {
        auto& level = state->levels[i];
        auto& view = state->snapshot.panels[i];
        view.dropIndicator.reset();
        // Takes the marked row and clears the mark in one step. Its highlight is not simply
        // switched off: a group whose sub-panel is open keeps it.
        if (const auto row = std::exchange(level.dropIntoRow, std::nullopt); row && *row < view.rows.size()) {
            auto& shown = view.rows[*row];
            shown.isHighlighted = shown.kind == PanelRow::Kind::group && level.childGroupID == shown.id;
        }
    }
    state->dropTarget.reset();
}

void PanelModel::dragMoved(Point point)
{
    if (!state->drag)
        return;
    state->pointer = point;
    // Old marks go first, so a point outside every panel leaves no target and a drop there moves
    // nothing.
    clearDropVisuals();
    if (const auto panel = panelAt(point)) {
        // Near the top or bottom edge of a list that scrolls, each move scrolls it on by half a row.
        auto& view = state->snapshot.panels[*panel];
        const double edge = metrics::rowHeight / 2;
        if (view.contentHeight > view.listFrame.size.height) {
            if (point.y < view.listFrame.minY() + edge)
                view.scrollOffset -= edge;
            else if (point.y >= view.listFrame.maxY() - edge)
                view.scrollOffset += edge;
            // Laid out before the target is sought, because dropTargetIn compares the point with
            // the row frames.
            layOut(*panel);
        }
        dropTargetIn(*panel, point);
    }
    changed();
}

void PanelModel::dropTargetIn(std::size_t panel, Point point)
{
    const auto dragged = state->drag->entryID;
    const auto source = state->drag->row.panel;
    auto& view = state->snapshot.panels[panel];

    // Onto a group: the middle half of a group row other than the dragged one.
    if (view.listFrame.contains(point))
        for (std::size_t i = 0; i < view.rows.size(); ++i) {
            auto& row = view.rows[i];
            // For a row 24 high at y = 100 the quarter is 6, so points from 106 up to but not
            // including 118 drop into the group. The outer quarters are left for dropping between
            // rows.
            const double quarter = row.frame.size.height / 4;
            if (row.kind != PanelRow::Kind::group || row.id == dragged || point.x < row.frame.minX()
                || point.x >= row.frame.maxX() || point.y < row.frame.minY() + quarter
                || point.y >= row.frame.maxY() - quarter)
                continue;
            // Copied because openGroup may change the rows that `row` refers to, and the id is
            // needed afterwards.
            const auto id = row.id;
            row.isHighlighted = true;
            state->levels[panel].dropIntoRow = i;
            const bool isOpen = state->levels[panel].childGroupID == id;
            // When the drag started in a deeper panel, the group is marked as the target but not
            // opened, which leaves the chain holding the dragged row alone.
            const bool comesFromChain = state->levels.size() > panel + 1 && source > panel;
            if (!isOpen && !comesFromChain)
                openGroup(panel, id);
            state->dropTarget = State::Into{id};
            return;
        }

    // Between rows: before the first row whose middle lies below the point.
    int count = 0;
    // Stays -1 until a row's middle lies below the point. With three rows of 20 from y = 100, a
    // point at 125 gives index 1 and a line at 120; a point at 155 is past every middle and gives
    // index 3 and a line at 160. Placeholders are not counted, but the dragged row is, so the
    // index refers to the list as shown.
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
    // Rows may be scrolled partly out of the list, so the line is held inside it. An empty list
    // has its line placed from the top bar or the frame instead.
    if (count > 0)
        line = std::clamp(line, view.listFrame.minY(), view.listFrame.maxY());
    view.dropIndicator = Rect{view.frame.minX() + 11, line - 1, view.frame.size.width - 22, 2};
    state->dropTarget = State::Between{panel, index, view.groupID};
}

void PanelModel::endDrag()
{
    // Copied, as is the entry's id below, because ending the drag clears both.
    const auto target = state->dropTarget;
    if (!state->drag) {
        cancelDrag();
        return;
    }
    const auto entryID = state->drag->entryID;
    cancelDrag();
    if (!target)
        return;
    // Each kind of target has its own callback; a drop into a group with no onMoveInto set is not
    // passed to onMove.
    if (const auto* into = std::get_if<State::Into>(&*target)) {
        if (onMoveInto)
            onMoveInto(entryID, into->groupID);
    } else if (onMove) {
        const auto& between = std::get<State::Between>(*target);
        onMove(entryID, between.groupID, between.index);
    }
}

void PanelModel::cancelDrag(std::size_t panel)
{
    // Acts only on a drag that started in this panel; drags from other panels go on.
    if (!state->drag || state->drag->row.panel != panel)
        return;
    const auto ref = state->drag->row;
    // The row index is used only while the level is the same one the drag began in; after a change
    // of generation it could point at another row or past the end.
    if (ref.panel < state->levels.size() && state->levels[ref.panel].generation == ref.generation)
        state->snapshot.panels[ref.panel].rows[ref.row].isDragged = false;
    state->drag.reset();
    state->snapshot.isDragging = false;
    clearDropVisuals();
    changed();
}

} // namespace quarrow
