/*
 * Joins the accessibility bus and hands out elements whose references share its mutex, so the
 * mutex outlives this object for as long as an element still holds it. The time-out given to
 * libatspi applies to the calls that follow, not to one element, so the wanted one is set just
 * before messaging: `live` does it for a handle, `applications` and `answers` use the default.
 * Lists of accessibles come as owned references, which the searches here keep or release one by
 * one.
 */
#include "host/linux/AtspiBus.h"

#include <cmath>

#include "host/linux/AtspiCall.h"

namespace quarrow {

using AtspiCall::fail;
using AtspiCall::ok;

std::unique_ptr<AtspiBus> AtspiBus::open()
{
    // `atspi_init` answers 0 on success and 1 when it was initialised already; both leave a usable
    // connection.
    const int status = atspi_init();
    if (status != 0 && status != 1)
        return nullptr;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    return std::unique_ptr<AtspiBus>(new AtspiBus(desktop));
}

AtspiBus::AtspiBus(AtspiAccessible* desktop)
    : desktop(desktop)
    , defaultTimeout(AtspiCall::defaultTimeoutMs)
{
}

AtspiBus::~AtspiBus()
{
    std::lock_guard guard(*sharedLock);
    g_object_unref(desktop);
}

AXElement AtspiBus::wrap(AtspiAccessible* accessible)
{
    if (!accessible)
        return {};
    return AXElement(std::make_shared<AtspiRef>(sharedLock, accessible));
}

AXElementList AtspiBus::wrapAll(const std::vector<AtspiAccessible*>& list)
{
    AXElementList result;
    // A null entry becomes an empty element rather than being dropped, so positions in the result
    // match the list.
    for (auto* accessible : list)
        result.push_back(wrap(accessible));
    return result;
}

AXElement AtspiBus::systemWide()
{
    return AXElement(std::make_shared<AtspiRef>(sharedLock, nullptr, 0, true));
}

AXElement AtspiBus::application(std::int32_t pid)
{
    if (auto* app = applicationOf(pid))
        return AXElement(std::make_shared<AtspiRef>(sharedLock, app, pid));
    return AXElement(std::make_shared<AtspiRef>(sharedLock, nullptr, pid));
}

void AtspiBus::setTimeout(const AtspiRef& ref, double seconds)
{
    std::lock_guard guard(*sharedLock);
    // Rounded up so that a tiny positive time-out does not turn into 0: 0.0004 s gives 1 ms, 0.25
    // s gives 250 ms.
    const int ms = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000)) : AtspiCall::defaultTimeoutMs;
    if (ref.isSystemWide)
        defaultTimeout = ms;
    else if (seconds > 0)
        timeouts[ref.key] = ms;
    else
        timeouts.erase(ref.key);
}

void AtspiBus::useTimeoutOf(const AtspiRef& ref)
{
    auto it = timeouts.find(ref.key);
    const int ms = it == timeouts.end() ? defaultTimeout : it->second;
    atspi_set_timeout(ms, ms);
}

AXResult<AtspiAccessible*> AtspiBus::live(const AXElement& element)
{
    auto* ref = AtspiRef::of(element);
    if (!ref)
        return fail(AXError::illegalArgument);
    if (!ref->accessible)
        return fail(ref->isSystemWide ? AXError::attributeUnsupported : AXError::invalidUIElement);
    useTimeoutOf(*ref);
    // The pointer is borrowed: the element's handle keeps the reference, so the caller must not
    // release it and must keep the element alive while using it.
    return ok(ref->accessible);
}

std::vector<AtspiAccessible*> AtspiBus::applications()
{
    std::vector<AtspiAccessible*> result;
    GError* error = nullptr;
    atspi_set_timeout(defaultTimeout, defaultTimeout);
    const gint count = atspi_accessible_get_child_count(desktop, &error);
    if (error) {
        g_error_free(error);
        return result;
    }
    for (gint i = 0; i < count; ++i) {
        // Reset for each child, since GLib expects a null error on entry; a child that fails is
        // left out and the rest are still listed.
        error = nullptr;
        if (auto* app = atspi_accessible_get_child_at_index(desktop, i, &error))
            result.push_back(app);
        if (error)
            g_error_free(error);
    }
    return result;
}

AtspiAccessible* AtspiBus::applicationOf(std::int32_t pid)
{
    AtspiAccessible* found = nullptr;
    for (auto* app : applications()) {
        GError* error = nullptr;
        // Once a match is found, no more process ids are asked for; the loop goes on only to
        // release the other references. The match skips the release, and that reference goes to
        // the caller.
        if (!found && static_cast<std::int32_t>(atspi_accessible_get_process_id(app, &error)) == pid && !error) {
            found = app;
            continue;
        }
        if (error)
            g_error_free(error);
        g_object_unref(app);
    }
    return found;
}

AtspiAccessible* AtspiBus::activeFrame()
{
    AtspiAccessible* found = nullptr;
    for (auto* app : applications()) {
        GError* error = nullptr;
        // A count of 0 after a find sends no further calls, while the remaining applications are
        // still released below.
        const gint count = found ? 0 : atspi_accessible_get_child_count(app, &error);
        for (gint i = 0; i < count && !error && !found; ++i) {
            auto* window = atspi_accessible_get_child_at_index(app, i, &error);
            if (!window)
                continue;
            auto* states = atspi_accessible_get_state_set(window);
            if (states && atspi_state_set_contains(states, ATSPI_STATE_ACTIVE))
                found = static_cast<AtspiAccessible*>(g_object_ref(window));
            if (states)
                g_object_unref(states);
            g_object_unref(window);
        }
        if (error)
            g_error_free(error);
        g_object_unref(app);
    }
    return found;
}

bool AtspiBus::answers()
{
    GError* error = nullptr;
    atspi_set_timeout(defaultTimeout, defaultTimeout);
    atspi_accessible_get_child_count(desktop, &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    return true;
}

} // namespace quarrow
