#pragma once

#include <cstddef>
#include <optional>

#include "panel/PanelChain.h"
#include "panel/PanelDragSession.h"
#include "panel/PanelModel.h"
#include "panel/PanelRenameEdit.h"

namespace quarrow {

/// What the panel model keeps: its snapshot, the parts that write it, and the pointer. Private to the model's
/// sources.
struct PanelModel::State {
    using RowRef = PanelChain::RowRef;

    /// A left press under way.
    struct Press {
        std::optional<RowRef> row;
        bool isUpButton = false;
        bool isBackButton = false;
        Point point;
        bool isDraggingSelf = false;
    };

    State(Dependencies dependencies, const FolderPanelInterface& face, std::function<void()> changed)
        : chain({dependencies.measurer, dependencies.screens, dependencies.defaults, dependencies.localizer}, face,
            snapshot)
        , rename(chain, snapshot, changed)
        , drag(chain, snapshot, changed)
    {
    }

    PanelSnapshot snapshot;
    PanelChain chain;
    PanelRenameEdit rename;
    PanelDragSession drag;

    bool iconPickerOpen = false;
    std::optional<Press> press;
    std::optional<RowRef> hover;
    /// The right-clicked row, drawn hovered while its context menu is open.
    std::optional<RowRef> menuRow;
    std::optional<Point> pointer;
};

} // namespace quarrow
