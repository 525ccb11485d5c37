#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "panel/PanelChain.h"
#include "panel/PanelSnapshot.h"
#include "platform/Geometry.h"

namespace quarrow {

/** The rearranging drag of a row of the panel chain: between rows, into another panel of the chain, or onto a group
    row (whose sub-panel springs open). It shows the dragged row, the drop indicator and the group it would drop
    into, scrolls a list whose edge the pointer nears, and says at the end where the row goes; reporting the move is
    its caller's. It writes the snapshot's `isDragging`, the panels' `dropIndicator` and the rows' `isDragged` and
    drop highlight. Main queue only. */
class PanelDragSession final {
public:
    /// Insert before position `index` of the list of panel `panel`.
    struct Between {
        std::size_t panel = 0;
        int index = 0;
        /// The group that panel shows; absent for the root panel.
        std::optional<std::string> groupID;
    };
    /// Into the group `groupID`.
    struct Into {
        std::string groupID;
    };
    using Target = std::variant<Between, Into>;

    /// Where a dropped row goes.
    struct Drop {
        std::string entryID;
        Target target;
    };

    /// `chain` and `snapshot` must outlive the session; `changed` is called after every change of what shows.
    PanelDragSession(PanelChain& chain, PanelSnapshot& snapshot, std::function<void()> changed);
    PanelDragSession(const PanelDragSession&) = delete;
    PanelDragSession& operator=(const PanelDragSession&) = delete;

    bool isDragging() const { return drag.has_value(); }

    /** Starts dragging a row; false when rearranging is not possible now or the row has no entry. A group's own
        sub-panel closes first. */
    bool begin(std::size_t panel, std::size_t row);
    /// Moves the dragged row to a screen point: finds and shows the drop target (a group may spring open).
    void moved(Point point);
    /// Ends the drag: where the row goes, or nothing without a target.
    std::optional<Drop> end();
    /// Ends the drag, dropping nothing.
    void cancel();
    /// Ends a drag of a row of panel `panel`, dropping nothing.
    void cancelIn(std::size_t panel);
    /// Ends a drag of a row of panel `panel` or a panel after it, dropping nothing.
    void cancelFrom(std::size_t panel);

private:
    struct Dragged {
        PanelChain::RowRef row;
        std::string entryID;
    };

    void clearDropVisuals();
    void dropTargetIn(std::size_t panel, Point point);

    PanelChain& chain;
    PanelSnapshot& snapshot;
    const std::function<void()> changed;
    std::optional<Dragged> drag;
    std::optional<Target> dropTarget;
    /// The group row highlighted as where the dragged row would drop.
    std::optional<PanelChain::RowRef> dropIntoRow;
};

} // namespace quarrow
