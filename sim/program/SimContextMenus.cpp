/*
 * Keeps at most one menu, in `shown`, with one window standing for it. `popUp` stores the menu and
 * hooks the window's mouse input; a release queues a task that finds the item with `itemAt`. That
 * task, both `choose` forms and `cancelTracking` all end in `close`, which clears the state before
 * queuing the callbacks, so a callback can open another menu.
 */
#include "sim/program/SimContextMenus.h"

#include <utility>

#include "platform/Runtime.h"
#include "sim/ElementNode.h"
#include "sim/World.h"

namespace quarrow::sim {

namespace {

double heightOf(const MenuItem& item)
{
    return item.isSeparator ? SimContextMenus::separatorHeight : SimContextMenus::itemHeight;
}

} // namespace

SimContextMenus::SimContextMenus(World& world)
    : world(world)
{
}

SimContextMenus::~SimContextMenus()
{
    // Unlike `close`, destruction drops an open menu without running its `onClosed`.
    lifetime.end();
    if (shown)
        world.windows().closeWindow(windowId);
}

void SimContextMenus::popUp(Menu menu, const InputEvent& event, std::function<void()> onClosed)
{
    // The earlier menu's `onClosed` is only queued here, so it runs once the new menu is already
    // up.
    if (shown)
        cancelTracking();
    // Three items and a separator give 3 × 22 + 8 = 74 points; an empty menu still gets a window
    // one item high.
    double height = 0;
    for (const auto& item : menu.items)
        height += heightOf(item);
    const auto origin = event.location;
    shown = Shown{std::move(menu), std::move(onClosed), origin};
    ++shownCount;

    auto& window = world.windows().addProgramWindow(
        std::string(windowId), {origin.x, origin.y, width, height > 0 ? height : itemHeight}, "AXMenu", "");
    auto& queue = world.runtime().mainQueue();
    window.onMouse = [this, &queue](ElementNode&, const InputEvent& event) {
        if (event.type != EventType::leftMouseUp && event.type != EventType::rightMouseUp)
            return true;
        const auto location = event.location;
        // The location is copied because the task outlives the hook's event, and `shown` is
        // checked again because the menu may have closed meanwhile.
        queue.async(lifetime.guard([this, location] {
            // The release of the click that opened the menu, where it opened, leaves it open as on the Mac.
            if (!shown || location == shown->origin)
                return;
            // A release outside the menu, or on a separator, a disabled item or a submenu's
            // parent, leaves it open.
            if (auto index = itemAt(location))
                close(shown->menu.items[*index].action);
        }));
        return true;
    };
}

void SimContextMenus::cancelTracking()
{
    if (shown)
        close({});
}

std::vector<std::string> SimContextMenus::titles() const
{
    std::vector<std::string> result;
    if (shown)
        for (const auto& item : shown->menu.items)
            result.push_back(item.isSeparator ? std::string("-") : item.title);
    return result;
}

bool SimContextMenus::choose(std::string_view title)
{
    if (!shown)
        return false;
    const auto& items = shown->menu.items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].isSeparator && items[i].isEnabled && items[i].title == title) {
            // `close` takes the action by value, so it is copied before the menu that `items`
            // refers to is moved away.
            close(items[i].action);
            return true;
        }
    return false;
}

bool SimContextMenus::choose(const std::vector<std::string>& path)
{
    if (!shown || path.empty())
        return false;
    const auto* items = &shown->menu.items;
    const MenuItem* chosen = nullptr;
    for (std::size_t depth = 0; depth < path.size(); ++depth) {
        const bool isLast = depth + 1 == path.size();
        const MenuItem* found = nullptr;
        for (std::size_t i = 0; i < items->size() && !found; ++i) {
            const auto& item = (*items)[i];
            if (item.isSeparator || !item.isEnabled || item.title != path[depth])
                continue;
            // For the path {"Sort", "Name"}, "Sort" must have a submenu and "Name" must not. The
            // first match at each level is final; later items of the same title are not tried.
            if (isLast ? !item.submenu.empty() : item.submenu.empty())
                continue;
            found = &item;
        }
        if (!found)
            return false;
        chosen = found;
        items = &found->submenu;
    }
    close(chosen->action);
    return true;
}

void SimContextMenus::dismiss()
{
    cancelTracking();
}

// Ranges exclude their far edge: in a menu opened at y = 100, the first item covers 100 up to but
// not including 122, and y = 122 belongs to the next.
std::optional<std::size_t> SimContextMenus::itemAt(Point point) const
{
    if (!shown || point.x < shown->origin.x || point.x >= shown->origin.x + width)
        return std::nullopt;
    double top = shown->origin.y;
    const auto& items = shown->menu.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double bottom = top + heightOf(items[i]);
        if (point.y >= top && point.y < bottom) {
            if (items[i].isSeparator || !items[i].isEnabled || !items[i].submenu.empty())
                return std::nullopt;
            return i;
        }
        top = bottom;
    }
    return std::nullopt;
}

// Needs a menu in `shown`, which callers check first.
void SimContextMenus::close(std::function<void()> action)
{
    auto closing = std::move(*shown);
    shown.reset();
    world.windows().closeWindow(windowId);
    // The task captures the callbacks and not `this`, so it still runs if this object is gone by
    // then.
    world.runtime().mainQueue().async([action = std::move(action), onClosed = std::move(closing.onClosed)] {
        if (action)
            action();
        if (onClosed)
            onClosed();
    });
}

} // namespace quarrow::sim
