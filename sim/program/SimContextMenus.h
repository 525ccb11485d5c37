#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Lifetime.h"
#include "platform/Menus.h"

namespace quarrow::sim {

class World;

/** Context menus on the simulated Mac. A menu shows as a window of the program's own process at the pop-up-menu
    level (id `windowId`), 220 points wide with its top-left corner at the event's location, 22 points per item and
    8 per separator. A left or right release on an enabled item chooses it; tests choose or dismiss through the
    control surface. Closing (by a choice, `dismiss` or `cancelTracking`) removes the window at once; the chosen
    item's action and then `onClosed` run as one later task on the main queue. Main queue only. */
class SimContextMenus final : public ContextMenus {
public:
    static constexpr std::string_view windowId = "context-menu";
    static constexpr double width = 220;
    static constexpr double itemHeight = 22;
    static constexpr double separatorHeight = 8;

    explicit SimContextMenus(World& world);
    ~SimContextMenus() override;
    SimContextMenus(const SimContextMenus&) = delete;
    SimContextMenus& operator=(const SimContextMenus&) = delete;

    void popUp(Menu menu, const InputEvent& event, std::function<void()> onClosed) override;
    void cancelTracking() override;
    bool isShowing() const override { return shown.has_value(); }

    // Control surface.

    /// The titles of the items shown (separators as "-"); empty when no menu shows.
    std::vector<std::string> titles() const;
    /// The menu shown; null when none shows.
    const Menu* shownMenu() const { return shown ? &shown->menu : nullptr; }
    /// Chooses the first enabled item titled `title`; false when none shows.
    bool choose(std::string_view title);
    /** Chooses an item through submenus: every title but the last names an item that opens a submenu, the last an
        enabled command of the innermost one. False, choosing nothing, when the path leads nowhere. */
    bool choose(const std::vector<std::string>& path);
    /// Closes the menu without a choice, as Escape in the menu does.
    void dismiss();
    /// How many menus were shown since the start.
    std::size_t popUpCount() const { return shownCount; }

private:
    struct Shown {
        Menu menu;
        std::function<void()> onClosed;
        Point origin;
    };
    /// Removes the menu; `action` (when set) and then `onClosed` run as one later task.
    void close(std::function<void()> action);
    std::optional<std::size_t> itemAt(Point point) const;

    World& world;
    std::optional<Shown> shown;
    std::size_t shownCount = 0;
    Lifetime lifetime;
};

} // namespace quarrow::sim
