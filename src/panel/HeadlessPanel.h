#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/PanelInterface.h"

namespace quarrow {

/** The favorites panel without pixels: which rows the root panel and its open sub-panel show, where they lie, the
    filter text, the match row and an inline rename, with helpers that act as a user would (click a row, type into
    the filter field, press Return). It stands in for the drawn panel wherever none is: in tests, scenarios and
    headless runs. Main queue only.

    Geometry in global screen points: the root panel's top-left corner sits at the point `show` was given; rows are
    24 points (separators 9), the top bar 28 plus 4 points of spacing, with 5 points of inset all round, at least
    200 points wide. An open group's sub-panel sits to the right of its parent, overlapping it by 2 points, its first
    row level with the group's row. One level of sub-panel is modelled. */
class HeadlessPanel final : public FolderPanelInterface {
public:
    static constexpr double rowHeight = 24;
    static constexpr double separatorHeight = 9;
    static constexpr double topBarHeight = 28;
    static constexpr double topBarSpacing = 4;
    static constexpr double inset = 5;
    static constexpr double minimumWidth = 200;

    /// One row as shown.
    struct Row {
        enum class Kind { folder, group, separator, placeholder };
        Kind kind = Kind::folder;
        /// Empty for a placeholder.
        std::string id;
        /// The label; "Empty" or "No matches" for a placeholder.
        std::string title;
        /// Folder rows only.
        std::string url;
        std::optional<IconStyle> icon;
        bool isEnabled = true;
        /// The match row while filtering, or a group row whose sub-panel is open.
        bool isHighlighted = false;
        Rect frame;
    };

    /// One visible panel: the root or the open sub-panel.
    struct View {
        bool isVisible = false;
        Rect frame;
        bool showsTopBar = false;
        /// Whether the top bar offers the up button (an up folder that is available).
        bool showsUpButton = false;
        std::vector<Row> rows;
    };

    HeadlessPanel() = default;
    HeadlessPanel(const HeadlessPanel&) = delete;
    HeadlessPanel& operator=(const HeadlessPanel&) = delete;

    void show(std::vector<Item> items, Point at) override;
    const std::vector<Item>& items() const override { return rootItems; }
    void setItems(std::vector<Item> items) override;
    void reload() override;
    void hide() override;
    void closeSubmenu() override;
    void cancelEditing() override;
    void cancelDrag() override;
    bool isShowingAny() const override { return root.isVisible || sub.isVisible; }
    bool isEditingAny() const override { return editingID.has_value(); }
    void restoreFocus() override;
    std::string filterText() const override { return filter; }
    void setFilterText(std::string text) override;
    Rect frame() const override { return root.frame; }
    bool beginRename(const std::string& entryID, const std::string& text, const std::string& placeholder,
        std::function<void(std::optional<std::string>)> onDone) override;
    void openGroups(const std::vector<std::string>& ids) override;

    // What shows.

    const View& rootView() const { return root; }
    /// The open group's sub-panel; not visible when no group is open.
    const View& submenuView() const { return sub; }
    std::optional<std::string> openGroupID() const { return childGroupID; }
    /// The id of the row Return picks while filtering.
    std::optional<std::string> matchRowID() const;
    /// The id of the entry being renamed.
    std::optional<std::string> editingEntryID() const { return editingID; }
    /// How many times the root panel took the keyboard focus back.
    int focusCount() const { return focusRestores; }

    // Acting as the user.

    /** Clicks the first row titled `title`, in the open sub-panel first, then the root panel: a folder row picks
        its folder (when enabled), a group row opens its group. False when no such row shows or it is disabled. */
    bool pickRow(std::string_view title);
    /// Clicks the up button; false when it is not shown.
    bool pickUp();
    /// Return in the filter field: picks the match row; false when there is none.
    bool pressReturn();
    /// Types into the filter field (replacing its text), as each keystroke does: closes the sub-panel and reloads.
    void typeFilter(std::string text);
    /// Opens a group's sub-panel as hovering its row does; false when the root panel shows no such group row.
    bool openGroup(const std::string& id);
    /// The click at a screen point on a shown row: what `pickRow` does for that row. False when no row is there.
    bool clickAt(Point point);
    /** A right-click at a screen point: on a row, `onContextMenu` for its entry; elsewhere on a panel,
        `onBackgroundMenu` for the group that panel shows (none for the root panel). False when no panel is there. */
    bool rightClickAt(const InputEvent& event);
    /// Ends the open rename with `text` (committed) or nothing (cancelled).
    void finishRename(std::optional<std::string> text);

    /// Called after every change of what shows (rows, frames, visibility): what mirrors the panel follows it.
    std::function<void()> onChange;

private:
    void rebuild();
    void layOutSubmenu();
    void changed();
    bool click(const Row& row);

    std::vector<Item> rootItems;
    std::vector<Item> subItems;
    std::string filter;
    View root;
    View sub;
    std::optional<std::string> childGroupID;
    std::optional<std::string> editingID;
    std::function<void(std::optional<std::string>)> onRenameDone;
    int focusRestores = 0;
};

} // namespace quarrow
