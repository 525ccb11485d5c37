#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace quarrow {

/// A miniature Finder window: its title, the folders it shows, where it stands in the scene.
struct MiniWindow {
    std::string title;
    std::vector<std::string> contents;
    Rect frame;
    double opacity = 1;
    /// The heading of its sidebar's places.
    std::string sidebarTitle = "Favorites";
    /// Its buttons are the Mac's three coloured ones at the left of its title bar; else plain ones at the right.
    bool macButtons = true;
    friend bool operator==(const MiniWindow&, const MiniWindow&) = default;
};

/// One row of a miniature panel.
struct MiniRow {
    struct Row {
        std::string title;
        /// Shows as a text field being edited (an inline rename).
        bool editing = false;
        /// How far the row is drawn below its place, in points (negative: above).
        double shift = 0;
        /// Takes its place without being drawn.
        bool hidden = false;
        friend bool operator==(const Row&, const Row&) = default;
    };
    enum class Highlight { selected, outline };

    Row row;
    /// Filled (the row under the pointer) or outlined (the row a menu was opened on); absent for a plain row.
    std::optional<Highlight> highlight;
    /// Picked up by a drag: drawn above the others with a shadow.
    bool lifted = false;
    friend bool operator==(const MiniRow&, const MiniRow&) = default;
};

/// A miniature favorites panel. Its rows stand `TourScene::rowHeight` apart from `TourScene::panelInset` below its
/// top; its height is that of its rows plus `extraSpace`.
struct MiniPanel {
    std::vector<MiniRow> rows;
    /// The index of the row under the pointer; absent for none.
    std::optional<std::size_t> highlighted;
    /// The last row fades in with this opacity (1 for a panel without a new row).
    double newRowOpacity = 1;
    /// Room opening below the rows for a row to come, in points.
    double extraSpace = 0;
    /// Only the panel's outline shows, the moment before it opens.
    bool outlineOnly = false;
    Point origin;
    double opacity = 1;
    friend bool operator==(const MiniPanel&, const MiniPanel&) = default;
};

/// A miniature menu: its items (an empty title is a divider), from `origin`.
struct MiniMenu {
    struct Item {
        std::string title;
        bool isChecked = false;
        friend bool operator==(const Item&, const Item&) = default;
    };
    std::vector<Item> items;
    /// The index of the item under the pointer; absent for none.
    std::optional<std::size_t> highlighted;
    Point origin;
    double opacity = 1;
    friend bool operator==(const MiniMenu&, const MiniMenu&) = default;
};

/// A miniature menu bar across the top of the scene; the program's icon sits in `iconFrame`.
struct MiniMenuBar {
    /// The program's icon shows pressed (its menu is open).
    bool highlighted = false;
    /// The system's logo at the left, then the front application's name and its menus; a bare top bar has none.
    bool showsLogo = false;
    std::string application;
    std::vector<std::string> menus;
    Rect frame;
    Rect iconFrame;
    friend bool operator==(const MiniMenuBar&, const MiniMenuBar&) = default;
};

/// The pointer: its tip and whether a button is held.
struct Cursor {
    Point at;
    bool pressed = false;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

/// The ring a click leaves, growing and fading as `progress` goes from 0 to 1.
struct Ripple {
    enum class Color { click, rightClick };
    Point center;
    double progress = 0;
    Color color = Color::click;
    friend bool operator==(const Ripple&, const Ripple&) = default;
};

/** The animated miniature of one tour card. Every element's position, opacity and highlight is a function of the
    scene's time alone, which is the seconds since `start` modulo the loop length of its kind, so the loop repeats
    exactly and any moment can be drawn (or checked) on its own. Progress values are clamped to 0…1. Coordinates are
    points in a `size` scene, origin at the top left. */
struct TourScene {
    enum class Kind { open, jump, add, edit, rearrange, menuBar };

    /// What the scene shows at one moment, back to front: menu bar, window, panel, menu, ripple, pointer.
    struct Frame {
        std::optional<MiniMenuBar> menuBar;
        std::optional<MiniWindow> window;
        std::optional<MiniPanel> panel;
        std::optional<MiniMenu> menu;
        std::optional<Ripple> ripple;
        Cursor cursor;
        friend bool operator==(const Frame&, const Frame&) = default;
    };

    static constexpr Size size{380, 190};
    /// The miniature panel's measures: its width, the rows' height and the inset above the first and below the last.
    static constexpr double panelWidth = 124;
    static constexpr double rowHeight = 20;
    static constexpr double panelInset = 5;
    /// The miniature menu's measures: its width, an item's height, a divider's height, the inset at top and bottom.
    static constexpr double menuWidth = 144;
    static constexpr double menuItemHeight = 18;
    static constexpr double menuDividerHeight = 9;
    static constexpr double menuInset = 4;

    /// The seconds after which a scene of `kind` repeats.
    static double loopLength(Kind kind);
    /** What a scene of `kind` shows `time` seconds into its loop (taken modulo the loop length; negative counts back).
        `onMac`: the Mac's menu bar with Finder in front, and the program's menu as the Mac shows it; else a top bar
        with the tray and the menu as it is where the program does not update itself. */
    static Frame frameAt(Kind kind, double time, bool onMac = true);
    /// The height of a panel's frame with its rows and extra space.
    static double panelHeight(const MiniPanel& panel);
    /// The height of a menu's frame with its items.
    static double menuHeight(const MiniMenu& menu);

    Kind kind = Kind::open;
    /// When the loop started, in seconds of the caller's clock: set when the scene is first shown.
    std::optional<double> start;
    /// Shows the Mac's menu bar and menu (see `frameAt`).
    bool onMac = true;

    /// Starts the loop at `now`, unless it started already.
    void begin(double now);
    /// The seconds into the loop at `now`: 0 until it began.
    double time(double now) const;
    /// What the scene shows at `now`.
    Frame frame(double now) const { return frameAt(kind, time(now), onMac); }
};

} // namespace quarrow
