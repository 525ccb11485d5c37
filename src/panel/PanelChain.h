#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "panel/PanelInterface.h"
#include "panel/PanelSnapshot.h"
#include "platform/Geometry.h"

namespace quarrow {

class Localizer;
class Screens;
class TextMeasurer;
class UserDefaults;

inline bool isFolderOrGroup(const PanelRow& row)
{
    return row.kind == PanelRow::Kind::folder || row.kind == PanelRow::Kind::group;
}

/// The rows between and onto which a dragged row can go, and which take clicks and menus: all but placeholders.
inline bool isListRow(const PanelRow& row)
{
    return row.kind != PanelRow::Kind::placeholder;
}

/** The chain of panels: the root panel with its items, filter and top bar, and the sub-panel of each group open in
    the panel before it. It builds each panel's rows, lays them out in global screen points (frames clamped to the
    screens, long lists capped and scrolled), opens and closes sub-panels and says which panel is key. It writes the
    `panels` of the snapshot it is given and nothing else of it.

    What refers to rows that go (a rename, a drag, the hover) hears of it through `hooks` before they go. Main queue
    only. */
class PanelChain final {
public:
    using Item = PanelItem;

    /// What the chain reads. Everything referred to must outlive the chain.
    struct Dependencies {
        const TextMeasurer& measurer;
        /// Null: frames are placed where asked, never clamped, and lists never scroll.
        const Screens* screens = nullptr;
        /// The setting "dragToRearrange"; null: rearranging is allowed.
        const UserDefaults* defaults = nullptr;
        /// Null: the texts stay in English.
        const Localizer* localizer = nullptr;
    };

    /// One visible panel of the chain, beside its `PanelView` (same index in the snapshot's `panels`).
    struct Level {
        /// A sub-panel's items: its group's children. The root panel shows the chain's items.
        std::vector<Item> items;
        /// The root panel's items that match the filter while it filters.
        std::vector<Item> shown;
        /// Each row's top within the list, before scrolling.
        std::vector<double> rowTops;
        /// The group open in the next panel of the chain.
        std::optional<std::string> childGroupID;
        /// The row that Return picks while filtering.
        std::optional<std::size_t> matchRow;
        /// The build of the rows, new with every rebuild of any panel: what refers to a row of an earlier build (of
        /// this panel or of one closed since) refers to nothing.
        std::uint64_t generation = 0;
    };

    /// A row of one build of a panel.
    struct RowRef {
        std::size_t panel = 0;
        std::size_t row = 0;
        std::uint64_t generation = 0;

        friend bool operator==(const RowRef&, const RowRef&) = default;
    };

    /// Told before rows go, so that what refers to them ends first.
    struct Hooks {
        /// The rows of the panel are about to be built again.
        std::function<void(std::size_t panel)> rowsReplacing;
        /// The panels after this one are about to close.
        std::function<void(std::size_t panel)> panelsClosing;
        /// The panel's rows have new frames (a new frame of the panel, or scrolling).
        std::function<void(std::size_t panel)> laidOut;
        /// What shows changed.
        std::function<void()> changed;
    };

    /** `face` is the panel as its owner set it up (availability, the up folder, whether the filter shows); it and
        `snapshot` must outlive the chain. */
    PanelChain(Dependencies dependencies, const FolderPanelInterface& face, PanelSnapshot& snapshot);
    PanelChain(const PanelChain&) = delete;
    PanelChain& operator=(const PanelChain&) = delete;

    Hooks hooks;

    // The root panel's content.

    /// The items the root panel shows, or will show at its next rebuild.
    const std::vector<Item>& items() const;
    /// Replaces the items: at once while hidden, else at the root panel's next rebuild.
    void setItems(std::vector<Item> items);
    const std::string& filterText() const { return filter; }
    /// Sets the filter text and the field's; the rows follow at the next rebuild.
    void setFilterText(std::string text);
    /// Whether rows can be dragged now: the setting allows it and the filter text is blank.
    bool canRearrange() const;
    std::string localized(const char* english) const;

    // The chain.

    bool isShowing() const { return !levels.empty(); }
    /// How many panels show.
    std::size_t size() const { return levels.size(); }
    Level& level(std::size_t panel) { return levels[panel]; }
    const Level& level(std::size_t panel) const { return levels[panel]; }
    PanelView& view(std::size_t panel) { return snapshot.panels[panel]; }
    const PanelView& view(std::size_t panel) const { return snapshot.panels[panel]; }
    /// The row `row` of the panel's current build.
    RowRef refTo(std::size_t panel, std::size_t row) const { return {panel, row, levels[panel].generation}; }
    /// Whether a row of some build is still shown: its panel is open and its rows were not built again since.
    bool isCurrent(const RowRef& ref) const
    {
        return ref.panel < levels.size() && levels[ref.panel].generation == ref.generation;
    }

    /** Shows the root panel alone with `items` and a blank filter, its top-left corner at `at` (clamped to the
        screen, its height capped); centred on `centredOn` instead when given, `at` being that area's centre. */
    void show(std::vector<Item> items, Point at, std::optional<Rect> centredOn = std::nullopt);
    /** Builds the root panel's rows again from the items and the filter, keeping its top edge, and reopens its open
        group. False, taking the items set meanwhile, when the panel is hidden. */
    bool reload();
    /// Closes every panel. Tells no hooks: what refers to rows must have ended.
    void hide();
    /** Opens a group of panel `panel` in its sub-panel, beside the group's row (on the left when the right has no
        room). False, closing that sub-panel, when the panel shows no such group. */
    bool openGroup(std::size_t panel, const std::string& id);
    /// Closes the sub-panels after panel `panel`; `panelsClosing` is told first when there are any.
    void closeSubmenu(std::size_t panel);
    /// The groups whose sub-panels are open, outermost first.
    std::vector<std::string> openGroupIDs() const;
    /// The id of the row Return picks while filtering.
    std::optional<std::string> matchRowID() const;
    /// Places the top bar and rows in the panel's frame, scrolling kept in range; `laidOut` is told.
    void layOut(std::size_t panel);

    // Focus.

    /// Panel `panel` takes the keys (a rename in it); the filter field loses the focus.
    void focus(std::size_t panel);
    /// The root panel takes the keys back, and its filter field the focus.
    void restoreFocus();
    /// No panel takes the keys: another window of the program has them (the icon picker).
    void resignFocus();
    /// How many times the root panel took the keyboard focus back.
    int focusCount() const { return focusRestores; }

    // Where a point is.

    /// The last panel of the chain whose frame holds the point.
    std::optional<std::size_t> panelAt(Point point) const;
    /// The list row of `panel` under the point, inside the list's visible part.
    std::optional<std::size_t> rowAt(std::size_t panel, Point point) const;

private:
    void rebuildRows(std::size_t panel);
    void setFrame(std::size_t panel, Rect frame);
    void showSubmenu(std::size_t panel, std::vector<Item> items, Rect rowRect, Rect parentFrame);
    void reopenSubmenu(std::size_t panel);
    void changed();

    Dependencies dependencies;
    const FolderPanelInterface& face;
    PanelSnapshot& snapshot;
    std::vector<Item> rootItems;
    /// Items set while the panel shows, taken at the next rebuild of the root panel.
    std::optional<std::vector<Item>> nextRootItems;
    std::string filter;
    std::vector<Level> levels;
    std::optional<std::size_t> keyPanel;
    int focusRestores = 0;
    /// How many times rows were built, for each build's `generation`.
    std::uint64_t builds = 0;
};

} // namespace quarrow
