#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Events.h"

namespace quarrow {

/** One entry of a menu: a command with a title, a separator line, or a submenu. `action` runs on the main queue
    when the user chooses the item, before the menu reports that it closed. */
struct MenuItem {
    std::string title;
    std::function<void()> action;
    bool isEnabled = true;
    bool isSeparator = false;
    /// Shows a check mark.
    bool isChecked = false;
    /// The system symbol shown before the title.
    std::optional<std::string> symbol;
    /// Items of a submenu; a non-empty list makes this item open it instead of running `action`.
    std::vector<MenuItem> submenu;
    /// The key that chooses the item with Command held ("," for Command-comma); empty for none.
    std::string keyEquivalent;
    /// The tool tip shown while the pointer rests on the item; empty for none.
    std::string toolTip;

    static MenuItem command(std::string title, std::function<void()> action)
    {
        MenuItem item;
        item.title = std::move(title);
        item.action = std::move(action);
        return item;
    }
    static MenuItem separator()
    {
        MenuItem item;
        item.isSeparator = true;
        return item;
    }
};

/// A menu: its items, top to bottom.
struct Menu {
    std::vector<MenuItem> items;
};

/** Context menus of the program's windows. Main queue only.

    A menu is shown for the event that asked for it (at the event's location) and the call returns at once; the
    port reports when the menu has closed through a completion, so nothing waits in a nested event loop. While a
    menu shows, its window is one of the program's own in the on-screen window list, at the pop-up-menu level, and
    the event taps keep seeing every click. */
class ContextMenus {
public:
    virtual ~ContextMenus() = default;
    /** Shows `menu` at the event's location. `onClosed` runs as a task on the main queue once the menu has closed:
        after the chosen item's action, or when the menu was dismissed or its tracking cancelled. A menu shown while
        another shows cancels that one first (its `onClosed` still runs). */
    virtual void popUp(Menu menu, const InputEvent& event, std::function<void()> onClosed) = 0;
    /// Closes the menu being shown, without animation and without choosing an item. Nothing when none shows.
    virtual void cancelTracking() = 0;
    virtual bool isShowing() const = 0;
};

} // namespace quarrow
