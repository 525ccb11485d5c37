#include "host/linux/AtspiAttributes.h"

#include <limits>

#include "host/linux/AtspiBus.h"
#include "host/linux/AtspiCall.h"
#include "host/linux/AtspiRoles.h"
#include "host/linux/AtspiTree.h"
#include "host/linux/X11Connection.h"
#include "host/linux/X11Workspace.h"

namespace quarrow {

using AtspiCall::fail;
using AtspiCall::ok;

AtspiAttributes::AtspiAttributes(
    AtspiBus& bus, const X11Connection& x11, const X11Workspace& workspace, bool framesOnly)
    : bus(bus)
    , x11(x11)
    , workspace(workspace)
    , framesOnly(framesOnly)
{
}

AXResult<AXValue> AtspiAttributes::read(const AtspiRef& ref, const std::string& name)
{
    if (ref.isSystemWide) {
        if (name == "AXFocusedUIElement") {
            AtspiAccessible* app = frontApplication();
            if (!app)
                return fail(AXError::noValue);
            AtspiAccessible* window = activeWindow(app);
            g_object_unref(app);
            if (!window)
                return fail(AXError::noValue);
            AtspiAccessible* focused = AtspiTree::focusedBelow(window);
            g_object_unref(window);
            if (!focused)
                return fail(AXError::noValue);
            return ok(AXValue(bus.wrap(focused)));
        }
        if (name == "AXFocusedApplication") {
            AtspiAccessible* app = frontApplication();
            if (!app)
                return fail(AXError::noValue);
            return ok(AXValue(bus.wrap(app)));
        }
        return fail(AXError::attributeUnsupported);
    }
    if (!ref.accessible)
        return fail(AXError::invalidUIElement);
    AtspiAccessible* accessible = ref.accessible;
    GError* error = nullptr;
    if (name == "AXRole" || name == "AXSubrole") {
        const AtspiRole role = atspi_accessible_get_role(accessible, &error);
        if (error)
            return fail(AtspiCall::errorOf(error));
        bool isTopLevel = false;
        if (AtspiRoles::isWindowRole(role)) {
            AtspiAccessible* parent = atspi_accessible_get_parent(accessible, nullptr);
            if (parent) {
                isTopLevel = atspi_accessible_get_role(parent, nullptr) == ATSPI_ROLE_APPLICATION;
                g_object_unref(parent);
            }
        }
        if (name == "AXSubrole") {
            if (!isTopLevel)
                return fail(AXError::noValue);
            return ok(AXValue(std::string(role == ATSPI_ROLE_FRAME ? "AXStandardWindow" : "AXDialog")));
        }
        const bool isSingleLine = role == ATSPI_ROLE_TEXT && AtspiTree::hasState(accessible, ATSPI_STATE_SINGLE_LINE);
        return ok(AXValue(AtspiRoles::roleName(role, isTopLevel, isSingleLine)));
    }
    auto textResult = [&](gchar* text) -> AXResult<AXValue> {
        if (error)
            return fail(AtspiCall::errorOf(error));
        auto value = AtspiCall::takeText(text);
        if (!value || value->empty())
            return fail(AXError::noValue);
        return ok(AXValue(*value));
    };
    if (name == "AXRoleDescription")
        return textResult(atspi_accessible_get_role_name(accessible, &error));
    if (name == "AXTitle")
        return textResult(atspi_accessible_get_name(accessible, &error));
    if (name == "AXDescription")
        return textResult(atspi_accessible_get_description(accessible, &error));
    if (name == "AXIdentifier")
        return textResult(atspi_accessible_get_accessible_id(accessible, &error));
    if (name == "AXValue") {
        // A check box or radio button, as on the Mac: 1 when it is checked, else 0 (whatever text it names).
        const AtspiRole role = atspi_accessible_get_role(accessible, nullptr);
        if (role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_RADIO_BUTTON)
            return ok(AXValue(AtspiTree::hasState(accessible, ATSPI_STATE_CHECKED) ? 1.0 : 0.0));
        if (AtspiText* text = atspi_accessible_get_text_iface(accessible)) {
            const gint count = atspi_text_get_character_count(text, &error);
            gchar* contents = error ? nullptr : atspi_text_get_text(text, 0, count, &error);
            g_object_unref(text);
            if (error)
                return fail(AtspiCall::errorOf(error));
            return ok(AXValue(AtspiCall::takeText(contents).value_or("")));
        }
        if (AtspiValue* value = atspi_accessible_get_value_iface(accessible)) {
            const double number = atspi_value_get_current_value(value, &error);
            g_object_unref(value);
            if (error)
                return fail(AtspiCall::errorOf(error));
            return ok(AXValue(number));
        }
        return fail(AXError::attributeUnsupported);
    }
    if (name == "AXParent") {
        AtspiAccessible* parent = atspi_accessible_get_parent(accessible, &error);
        if (error)
            return fail(AtspiCall::errorOf(error));
        if (!parent)
            return fail(AXError::noValue);
        return ok(AXValue(bus.wrap(parent)));
    }
    if (name == "AXChildren" || name == "AXWindows") {
        AXError failure = AXError::success;
        auto list = AtspiTree::children(accessible, 0, std::numeric_limits<std::size_t>::max(), failure);
        if (failure != AXError::success)
            return fail(failure);
        return ok(AXValue(bus.wrapAll(list)));
    }
    if (name == "AXDefaultButton") {
        AtspiAccessible* button = AtspiTree::defaultButtonBelow(accessible);
        if (!button)
            return fail(AXError::noValue);
        return ok(AXValue(bus.wrap(button)));
    }
    if (name == "AXFocusedWindow") {
        AtspiAccessible* window = activeWindow(accessible);
        if (!window)
            return fail(AXError::noValue);
        return ok(AXValue(bus.wrap(window)));
    }
    if (name == "AXFocusedUIElement") {
        AtspiAccessible* window = activeWindow(accessible);
        AtspiAccessible* focused = AtspiTree::focusedBelow(window ? window : accessible);
        if (window)
            g_object_unref(window);
        if (!focused)
            return fail(AXError::noValue);
        return ok(AXValue(bus.wrap(focused)));
    }
    if (name == "AXFrontmost") {
        AtspiAccessible* window = activeWindow(accessible);
        if (window)
            g_object_unref(window);
        return ok(AXValue(window != nullptr));
    }
    if (name == "AXFocused" || name == "AXEnabled" || name == "AXSelected") {
        AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
        if (!states)
            return fail(AXError::cannotComplete);
        if (atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT)) {
            g_object_unref(states);
            return fail(AXError::invalidUIElement);
        }
        const AtspiStateType state = name == "AXFocused" ? ATSPI_STATE_FOCUSED
            : name == "AXEnabled"                        ? ATSPI_STATE_ENABLED
                                                         : ATSPI_STATE_SELECTED;
        const bool result = atspi_state_set_contains(states, state);
        g_object_unref(states);
        return ok(AXValue(result));
    }
    if (name == "AXPosition" || name == "AXSize" || name == "AXFrame") {
        auto frame = AtspiTree::frameOf(x11, accessible);
        if (!frame)
            return fail(AXError::attributeUnsupported);
        if (name == "AXPosition")
            return ok(AXValue(frame->origin));
        if (name == "AXSize")
            return ok(AXValue(frame->size));
        return ok(AXValue(*frame));
    }
    return fail(AXError::attributeUnsupported);
}

AtspiAccessible* AtspiAttributes::activeWindow(AtspiAccessible* app)
{
    AXError failure = AXError::success;
    AtspiAccessible* found = nullptr;
    for (auto* window : AtspiTree::children(app, 0, 256, failure)) {
        if (!found && AtspiTree::hasState(window, ATSPI_STATE_ACTIVE))
            found = window;
        else
            g_object_unref(window);
    }
    if (!found)
        found = activeWindowByName(app);
    return found;
}

AtspiAccessible* AtspiAttributes::activeWindowByName(AtspiAccessible* app)
{
    if (framesOnly)
        return nullptr;
    auto active = workspace.activeWindow();
    if (!active)
        return nullptr;
    auto pid = x11.number(*active, "_NET_WM_PID");
    GError* error = nullptr;
    if (!pid
        || static_cast<std::int32_t>(*pid) != static_cast<std::int32_t>(atspi_accessible_get_process_id(app, &error))
        || error) {
        if (error)
            g_error_free(error);
        return nullptr;
    }
    auto title = x11.text(*active, "_NET_WM_NAME");
    if (!title)
        title = x11.text(*active, "WM_NAME");
    AXError failure = AXError::success;
    AtspiAccessible* found = nullptr;
    for (auto* window : AtspiTree::children(app, 0, 256, failure)) {
        if (!found && title && AtspiCall::takeText(atspi_accessible_get_name(window, nullptr)) == title
            && AtspiTree::hasState(window, ATSPI_STATE_VISIBLE))
            found = window;
        else
            g_object_unref(window);
    }
    return found;
}

AtspiAccessible* AtspiAttributes::frontApplication()
{
    if (framesOnly) {
        auto* frame = bus.activeFrame();
        if (!frame)
            return nullptr;
        auto* app = atspi_accessible_get_application(frame, nullptr);
        g_object_unref(frame);
        return app;
    }
    auto window = workspace.activeWindow();
    if (!window)
        return nullptr;
    auto pid = x11.number(*window, "_NET_WM_PID");
    return pid ? bus.applicationOf(static_cast<std::int32_t>(*pid)) : nullptr;
}

} // namespace quarrow
