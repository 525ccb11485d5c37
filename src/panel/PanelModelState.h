#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "panel/PanelModel.h"

namespace quarrow {

/// What the panel model keeps beside its snapshot. Private to the model's sources.
struct PanelModel::State {
    explicit State(Dependencies dependencies)
        : dependencies(dependencies)
    {
    }

    /// One visible panel of the chain, beside its `PanelView` (same index in `snapshot.panels`).
    struct Level {
        /// A sub-panel's items: its group's children. The root panel shows `rootItems`.
        std::vector<Item> items;
        /// The root panel's items that match the filter while it filters.
        std::vector<Item> shown;
        /// Each row's top within the list, before scrolling.
        std::vector<double> rowTops;
        /// The group open in the next panel of the chain.
        std::optional<std::string> childGroupID;
        /// The row that Return picks while filtering.
        std::optional<std::size_t> matchRow;
        /// The group row highlighted as where a dragged row would drop.
        std::optional<std::size_t> dropIntoRow;
        /// Grows with every rebuild: what refers to a row of an earlier build refers to nothing.
        std::uint64_t generation = 0;
    };

    /// A row of one build of a panel.
    struct RowRef {
        std::size_t panel = 0;
        std::size_t row = 0;
        std::uint64_t generation = 0;
    };

    /// A left press under way.
    struct Press {
        std::optional<RowRef> row;
        bool isUpButton = false;
        Point point;
        bool isDraggingSelf = false;
    };

    struct Rename {
        std::size_t panel = 0;
        std::string entryID;
        std::function<void(std::optional<std::string>)> onDone;
    };

    struct Drag {
        RowRef row;
        std::string entryID;
    };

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
    using DropTarget = std::variant<Between, Into>;

    Dependencies dependencies;
    std::vector<Item> rootItems;
    /// Items set while the panel shows, taken at the next rebuild of the root panel.
    std::optional<std::vector<Item>> nextRootItems;
    std::string filter;
    bool iconPickerOpen = false;
    int focusRestores = 0;

    PanelSnapshot snapshot;
    std::vector<Level> levels;
    std::optional<std::size_t> keyPanel;
    std::optional<Rename> rename;
    std::optional<Press> press;
    std::optional<Drag> drag;
    std::optional<DropTarget> dropTarget;
    std::optional<RowRef> hover;
    std::optional<Point> pointer;
};

inline bool isFolderOrGroup(const PanelRow& row)
{
    return row.kind == PanelRow::Kind::folder || row.kind == PanelRow::Kind::group;
}

/// The rows between and onto which a dragged row can go, and which take clicks and menus: all but placeholders.
inline bool isListRow(const PanelRow& row)
{
    return row.kind != PanelRow::Kind::placeholder;
}

} // namespace quarrow
