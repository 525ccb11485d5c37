#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "panel/IconStyle.h"
#include "platform/Geometry.h"

namespace quarrow {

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

/// The root panel's bar above the rows: the back button, the up button and the filter field.
struct PanelTopBar {
    bool isShown = false;
    bool showsBackButton = false;
    bool showsUpButton = false;
    bool showsFilter = false;
    /// "Up one level to “TITLE”"; empty without an up button.
    std::string upToolTip;
    /// "Back to “TITLE”"; empty without a back button.
    std::string backToolTip;
    Rect frame;
    /// A 28-point circle at the bar's left (2 points in), left of the up button.
    Rect backButtonFrame;
    /// A 28-point circle at the bar's left (2 points in), or right of the back button.
    Rect upButtonFrame;
    /// The capsule holding the magnifier and the field: the bar's spare width.
    Rect filterFrame;
    bool isUpHovered = false;
    bool isUpPressed = false;
    bool isBackHovered = false;
    bool isBackPressed = false;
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
    /// A context menu of the panel (a row's or the background's) is open: no tool tip shows over it.
    bool isMenuOpen = false;
};

} // namespace quarrow
