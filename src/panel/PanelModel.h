#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel/IconStyle.h"
#include "panel/PanelInterface.h"
#include "platform/Events.h"
#include "platform/Geometry.h"

namespace quarrow {

class Localizer;
class Screens;
class TextMeasurer;
class UserDefaults;

/// The panel's sizes, in points.
namespace PanelMetrics {
inline constexpr double rowHeight = 24;
/// A separator while rows can be dragged (room to aim between rows)...
inline constexpr double separatorHeight = 14;
/// ...and while they cannot.
inline constexpr double compactSeparatorHeight = 9;
inline constexpr double inset = 5;
inline constexpr double topBarHeight = 28;
inline constexpr double topBarSpacing = 4;
inline constexpr double minimumWidth = 200;
inline constexpr double maximumLabelWidth = 360;
/// What a folder or group row adds to its label: 6 + icon 20 + 4 before it, 6 + trailing symbol 12 + 8 after it.
inline constexpr double rowChrome = 56;
/// Where a row's label starts, from the row's left edge.
inline constexpr double labelLeading = 30;
/// How far a sub-panel overlaps its parent.
inline constexpr double submenuOverlap = 2;
/// How far a pressed row must move before it is dragged.
inline constexpr double dragThreshold = 3;
} // namespace PanelMetrics

/** One row as the view draws it. Every rectangle of the snapshot is in global screen points (origin at the top left
    of the main screen, y downwards); a view subtracts its panel's `frame.origin` to draw. */
struct PanelRow {
    enum class Kind { folder, group, separator, placeholder };
    Kind kind = Kind::folder;
    /// The entry's id; empty for a placeholder.
    std::string id;
    /// The label; "Empty" or "No matches" for a placeholder; empty for a separator.
    std::string title;
    /// Folder rows: the folder's file URL or the place's URL.
    std::string url;
    /// The icon as the item gives it. Absent on a folder row: draw the standard icon of `url`.
    std::optional<IconStyle> icon;
    /** The symbol to draw: the icon's, or "arrow.forward.folder" for a group without one; empty on a folder row
        without an icon (the standard icon of `url`) and on separators and placeholders. */
    std::string symbol;
    /// The tint name of the icon in the resting state (absent: the secondary label colour).
    std::optional<std::string> tint;
    std::string toolTip;
    /// "chevron.right" on group rows.
    std::optional<std::string> trailingSymbol;
    /** False for a folder the clicked window cannot reach: disabled colours, icon at half opacity, no selection; the
        tool tip says why. */
    bool isEnabled = true;
    /** Drawn selected without the pointer: the match row while filtering, a group whose sub-panel is open, or the
        group a dragged row would drop into. */
    bool isHighlighted = false;
    /// The pointer is over the row. An enabled row draws the selection when hovered or highlighted.
    bool isHovered = false;
    /// The row being dragged: drawn at 0.35 opacity, in place.
    bool isDragged = false;
    /// The row's label is replaced by the rename field (`PanelRename`).
    bool isRenaming = false;
    /// Where the row is drawn, scrolling included; clip it to the panel's `listFrame`.
    Rect frame;
    /// The label's measured width, at most `PanelMetrics::maximumLabelWidth` (longer labels truncate in the middle).
    double labelWidth = 0;
};

/// The root panel's bar above the rows: the up button and the filter field.
struct PanelTopBar {
    bool isShown = false;
    bool showsUpButton = false;
    bool showsFilter = false;
    /// "Up one level to “TITLE”"; empty without an up button.
    std::string upToolTip;
    Rect frame;
    /// A 28-point circle at the bar's left (2 points in).
    Rect upButtonFrame;
    /// The capsule holding the magnifier and the field: the bar's spare width.
    Rect filterFrame;
    bool isUpHovered = false;
    bool isUpPressed = false;
    std::string filterText;
    /// The filter field has the keyboard focus (the root panel is key and no rename is open).
    bool filterHasFocus = false;
};

/// One panel of the chain: the root (depth 0) or a group's sub-panel.
struct PanelView {
    bool isVisible = false;
    /// The group shown; absent for the root panel.
    std::optional<std::string> groupID;
    /// The window's frame.
    Rect frame;
    /// Where the rows show: the frame less its insets and top bar. Rows outside it are scrolled out of view.
    Rect listFrame;
    /// The height of every row together; more than `listFrame`'s height when the list scrolls.
    double contentHeight = 0;
    /// How far the list is scrolled up, from 0 to `contentHeight` less the list's height.
    double scrollOffset = 0;
    /// The panel takes the keys: the root panel, or a sub-panel while one of its rows is renamed.
    bool isKey = false;
    /// Root panel only.
    PanelTopBar topBar;
    std::vector<PanelRow> rows;
    /// The 2-point line where a dragged row would drop, in the accent colour with corner radius 1.
    std::optional<Rect> dropIndicator;
};

/// The open rename field.
struct PanelRename {
    /// The panel of the chain that shows the row.
    std::size_t panel = 0;
    std::string entryID;
    std::string text;
    std::string placeholder;
    /// Over the row's label: from 2 points before the label to 6 points inside the row's right edge.
    Rect frame;
};

/// Everything a view draws: the visible chain of panels, root first (empty while the panel is hidden).
struct PanelSnapshot {
    std::vector<PanelView> panels;
    std::optional<PanelRename> rename;
    /// A rearranging drag is under way.
    bool isDragging = false;
};

/** The favorites panel without pixels: every rule of the root panel and its chain of sub-panels, its rows, their
    geometry in points, the filter, hover, focus, the inline rename and the rearranging drag. The owner (the panel
    session) talks to it as to any `FolderPanelInterface`; a view draws `snapshot()` and reports the user's input
    through the input methods below. Nothing is decided twice: the Qt panel and the headless panel are views of it.

    How a view uses it:
    - Build one model with a `TextMeasurer` that measures the view's row font, the screens, the user defaults and
      the localizer; hand the model to the owner as its panel.
    - Set `onChange`; on each call read `snapshot()`: show one window per panel at its `frame`, hide the rest, draw
      the top bar, the rows (clipped to `listFrame`), the drop indicator and the rename field.
    - Report the input in global screen points: pointer moves (`pointerMoved`, `pointerExited`), left presses,
      drags and releases on any panel (`leftMouseDown`, `leftMouseDragged`, `leftMouseUp`: the model tells a click
      from a drag and a row from the up button), right presses (`rightMouseDown`), wheel turns (`scrolled`), the
      filter field's text (`filterTextChanged`) and keys (`returnPressed`, `escapePressed`), and the rename field's
      text and end (`renameTextChanged`, `commitRename`, `cancelRename`, `keyStatusLost`). Arrow keys, Tab and the
      like are the text fields' own: the panel has no keyboard navigation.
    - Every call that changes what shows calls `onChange` before it returns (possibly more than once).

    Main queue only. Callbacks to the owner run from inside the input methods and the owner's calls. */
class PanelModel : public FolderPanelInterface {
public:
    /// What the model reads. Everything referred to must outlive the model.
    struct Dependencies {
        const TextMeasurer& measurer;
        /// Null: frames are placed where asked, never clamped, and lists never scroll.
        const Screens* screens = nullptr;
        /// The setting "dragToRearrange"; null: rearranging is allowed.
        const UserDefaults* defaults = nullptr;
        /// Null: the texts stay in English.
        const Localizer* localizer = nullptr;
    };

    explicit PanelModel(Dependencies dependencies);
    ~PanelModel() override;
    PanelModel(const PanelModel&) = delete;
    PanelModel& operator=(const PanelModel&) = delete;

    // The owner's operations.

    void show(std::vector<Item> items, Point at) override;
    const std::vector<Item>& items() const override;
    void setItems(std::vector<Item> items) override;
    void reload() override;
    void hide() override;
    void closeSubmenu() override;
    void closeSubmenus(std::size_t after) override;
    void cancelEditing() override;
    void cancelDrag() override;
    bool isShowingAny() const override;
    bool isEditingAny() const override;
    void restoreFocus() override;
    std::string filterText() const override;
    void setFilterText(std::string text) override;
    Rect frame() const override;
    bool beginRename(const std::string& entryID, const std::string& text, const std::string& placeholder,
        std::function<void(std::optional<std::string>)> onDone) override;
    void openGroups(const std::vector<std::string>& ids) override;

    void setIconPickerOpen(bool isOpen) override;

    // What shows.

    const PanelSnapshot& snapshot() const;
    /// Called after every change of the snapshot.
    std::function<void()> onChange;

    /// Whether rows can be dragged now: the setting allows it and the root panel's filter text is blank.
    bool canRearrange() const;
    /// The groups whose sub-panels are open, outermost first.
    std::vector<std::string> openGroupIDs() const;
    /// The id of the row Return picks while filtering.
    std::optional<std::string> matchRowID() const;
    /// The id of the entry being renamed.
    std::optional<std::string> editingEntryID() const;
    /// How many times the root panel took the keyboard focus back.
    int focusCount() const;

    // Input from a view, in global screen points.

    /// The pointer moved: the row under it is hovered, and entering a row acts (a group opens, the match row moves).
    void pointerMoved(Point point);
    /// The pointer left every panel: no row is hovered. Nothing closes.
    void pointerExited();
    /// A left press: on a row it may become a click or a drag; on the up button, a press of it.
    void leftMouseDown(Point point);
    /// The pointer moved with the left button held since `leftMouseDown`; past 3 points a row starts dragging.
    void leftMouseDragged(Point point);
    /// The left button went up: a drop, a click on the row or up button pressed (when still over it), or nothing.
    void leftMouseUp(Point point);
    /** A right press: on a row, `onContextMenu` for its entry; elsewhere on a panel, `onBackgroundMenu` for the group
        it shows. Nothing during a drag or on a renaming row. False when no panel is there. */
    bool rightMouseDown(const InputEvent& event);
    /// A wheel turn over a panel: `dy` points, positive to bring later rows into view. Only a list taller than its
    /// panel scrolls.
    void scrolled(Point point, double dy);
    /// The filter field's text changed: closes the sub-panels and rebuilds the rows, keeping the top edge.
    void filterTextChanged(std::string text);
    /// Return or Enter: commits an open rename, else picks the match row. True when the panel used the key.
    bool returnPressed();
    /// Escape: cancels an open rename. False otherwise (closing the panel is the owner's).
    bool escapePressed();
    void renameTextChanged(std::string text);
    void commitRename();
    void cancelRename();
    /// The panel at `panel` of the chain stopped being key: an open rename in it is committed.
    void keyStatusLost(std::size_t panel);

    // Steps of the rules, for views and tests that act on rows directly.

    /// What entering the row at `row` of panel `panel` does (hover), under the same guards as the pointer.
    void rowEntered(std::size_t panel, std::size_t row);
    /// Opens a group of panel `panel` in its sub-panel. False, closing that sub-panel, when the panel shows no such
    /// group.
    bool openGroup(std::size_t panel, const std::string& id);
    /// A completed click on a row: a folder is picked (when enabled), a group opens. False when nothing happened.
    bool clickRow(std::size_t panel, std::size_t row);
    /// Clicks the up button; false when it is not shown.
    bool clickUpButton();
    /// Starts dragging a row; false when rearranging is not possible now or the row has no entry.
    bool beginDrag(std::size_t panel, std::size_t row);
    /// Moves the dragged row to a screen point: finds and shows the drop target (a group may spring open).
    void dragMoved(Point point);
    /// Drops the dragged row on the current target, reporting `onMove` or `onMoveInto`; nothing without a target.
    void endDrag();

private:
    struct State;

    std::string localized(const char* english) const;
    void changed();
    void rebuildRows(std::size_t panel);
    void setFrame(std::size_t panel, Rect frame);
    void layOut(std::size_t panel);
    void showSubmenu(std::size_t panel, std::vector<Item> items, Rect rowRect, Rect parentFrame);
    void reopenSubmenu(std::size_t panel);
    void closeSubmenu(std::size_t panel);
    void cancelEditing(std::size_t panel);
    void cancelDrag(std::size_t panel);
    void restoreFocus(std::size_t panel);
    bool beginRename(std::size_t panel, const std::string& entryID, const std::string& text,
        const std::string& placeholder, std::function<void(std::optional<std::string>)>& onDone);
    void endRename(bool commit);
    std::optional<std::size_t> panelAt(Point point) const;
    std::optional<std::size_t> rowAt(std::size_t panel, Point point) const;
    void updateHover(bool acts);
    void clearDropVisuals();
    void dropTargetIn(std::size_t panel, Point point);

    std::unique_ptr<State> state;
};

} // namespace quarrow
