/*
 * Reads another application's accessible tree through AT-SPI and turns GLib's failures into plain
 * results: an unreadable child is skipped, a frame is absent, a search ends in null. The point
 * search and the focus search both fetch elements through `children`, so they work on lists of
 * owned references and have to release what they do not return. The search for the default button
 * instead hands the application a match rule and lets it look by itself.
 */
#include "host/linux/AtspiTree.h"

#include <deque>

#include "host/linux/AtspiCall.h"
#include "host/linux/X11Connection.h"

namespace quarrow::AtspiTree {

// The index counts positions while `maxCount` counts children actually obtained, so an unreadable
// child does not use up a place. With `from` 10, `maxCount` 3 and 12 children, the list holds
// those at 10 and 11; a `from` past the end gives an empty list without a failure.
std::vector<AtspiAccessible*> children(
    AtspiAccessible* accessible, std::size_t from, std::size_t maxCount, AXError& failure)
{
    std::vector<AtspiAccessible*> result;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(accessible, &error);
    if (error) {
        failure = AtspiCall::errorOf(error);
        return result;
    }
    for (gint i = static_cast<gint>(from); i < count && result.size() < maxCount; ++i) {
        // GLib expects the error pointer to be null before a call, and after a failed child it
        // would still point to freed memory.
        error = nullptr;
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, &error);
        if (error)
            g_error_free(error);
        if (child)
            result.push_back(child);
    }
    return result;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states)
        return false;
    const bool result = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return result;
}

std::optional<Rect> frameOf(const X11Connection& x11, AtspiAccessible* accessible)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
    if (!component)
        return std::nullopt;
    GError* error = nullptr;
    AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    // Given back before the answer is looked at, so the returns below have only the extents to
    // care about.
    g_object_unref(component);
    if (error)
        g_error_free(error);
    if (!extents)
        return std::nullopt;
    // Only the origin goes through `toGlobal`; width and height are taken as the application gave
    // them.
    Rect rect(x11.toGlobal(extents->x, extents->y), Size{double(extents->width), double(extents->height)});
    g_free(extents);
    return rect;
}

AtspiAccessible* childContaining(const X11Connection& x11, AtspiAccessible* parent, Point point)
{
    AXError failure = AXError::success;
    AtspiAccessible* found = nullptr;
    // A failure to count the children leaves the list empty, so it ends as "nothing found".
    // Children past the first 64 are not looked at.
    for (auto* child : children(parent, 0, 64, failure)) {
        // The loop runs on after a hit, because the remaining children still carry references to
        // release.
        if (found || !hasState(child, ATSPI_STATE_SHOWING)) {
            g_object_unref(child);
            continue;
        }
        if (auto frame = frameOf(x11, child); frame && frame->contains(point)) {
            found = child;
            continue;
        }
        // The tab's own frame was tested above, so a point on its label yields the tab; only a
        // point elsewhere is searched for inside it. The result holds its own reference, so the
        // tab can be released below.
        if (atspi_accessible_get_role(child, nullptr) == ATSPI_ROLE_PAGE_TAB && hasState(child, ATSPI_STATE_SELECTED))
            found = childContaining(x11, child, point);
        g_object_unref(child);
    }
    return found;
}

AtspiAccessible* focusedBelow(AtspiAccessible* top)
{
    // The queue owns one reference per entry. `top` gets an extra one, which leaves the caller's
    // untouched even when `top` itself is the result.
    std::deque<AtspiAccessible*> queue{static_cast<AtspiAccessible*>(g_object_ref(top))};
    AtspiAccessible* found = nullptr;
    std::size_t visited = 0;
    while (!queue.empty()) {
        AtspiAccessible* current = queue.front();
        queue.pop_front();
        // Once the element is found or the limit is reached, the rest of the queue is only drained
        // to release it, without further requests.
        if (found || visited++ >= focusSearchLimit) {
            g_object_unref(current);
            continue;
        }
        AtspiStateSet* states = atspi_accessible_get_state_set(current);
        const bool isFocused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        // GTK 4 marks some of what it shows as visible only.
        const bool isShown = states
            && (atspi_state_set_contains(states, ATSPI_STATE_SHOWING)
                || atspi_state_set_contains(states, ATSPI_STATE_VISIBLE));
        const bool managesRows = states && atspi_state_set_contains(states, ATSPI_STATE_MANAGES_DESCENDANTS);
        if (states)
            g_object_unref(states);
        // Tested before visibility, so a focused element counts even if it is not marked as shown.
        // The queue's reference passes to the caller.
        if (isFocused) {
            found = current;
            continue;
        }
        // A container that manages its descendants can have a great many rows, so its children are
        // not queued; other elements add 400 at most.
        if (isShown && !managesRows) {
            AXError failure = AXError::success;
            for (auto* child : children(current, 0, 400, failure))
                queue.push_back(child);
        }
        g_object_unref(current);
    }
    return found;
}

AtspiAccessible* defaultButtonBelow(AtspiAccessible* top)
{
    AtspiCollection* collection = atspi_accessible_get_collection_iface(top);
    if (!collection)
        return nullptr;
    AtspiStateSet* states = atspi_state_set_new(nullptr);
    atspi_state_set_add(states, ATSPI_STATE_IS_DEFAULT);
    GArray* roles = g_array_new(false, false, sizeof(AtspiRole));
    // `g_array_append_val` takes its argument's address, so the role has to be a variable.
    const AtspiRole pushButton = ATSPI_ROLE_PUSH_BUTTON;
    g_array_append_val(roles, pushButton);
    // Matches elements that have the default state and the push button role; the null attributes
    // and interfaces add no condition.
    AtspiMatchRule* rule = atspi_match_rule_new(states, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL,
        roles, ATSPI_Collection_MATCH_ANY, nullptr, ATSPI_Collection_MATCH_ALL, false);
    GError* error = nullptr;
    GArray* matches
        = atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1, true, &error);
    g_object_unref(rule);
    g_array_unref(roles);
    g_object_unref(states);
    g_object_unref(collection);
    if (error)
        g_error_free(error);
    AtspiAccessible* found = nullptr;
    if (matches) {
        // The first match's reference goes to the caller; any others are released one by one
        // before the array.
        for (guint i = 0; i < matches->len; ++i) {
            auto* match = g_array_index(matches, AtspiAccessible*, i);
            if (!found)
                found = match;
            else
                g_object_unref(match);
        }
        g_array_unref(matches);
    }
    return found;
}

} // namespace quarrow::AtspiTree
