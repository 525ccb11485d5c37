#include "host/linux/AtspiActions.h"

#include <string_view>

#include "host/linux/AtspiBus.h"
#include "host/linux/AtspiCall.h"
#include "host/linux/X11Workspace.h"
#include "platform/Utf8.h"

namespace quarrow {

AtspiActions::AtspiActions(X11Workspace& workspace, AtspiBus* activeFrames)
    : workspace(workspace)
    , activeFrames(activeFrames)
{
}

bool AtspiActions::activate(std::int32_t pid)
{
    if (!activeFrames)
        return workspace.activate(pid);
    auto* frame = activeFrames->activeFrame();
    if (!frame)
        return false;
    GError* error = nullptr;
    const auto owner = static_cast<std::int32_t>(atspi_accessible_get_process_id(frame, &error));
    g_object_unref(frame);
    if (error) {
        g_error_free(error);
        return false;
    }
    return owner == pid;
}

AXError AtspiActions::write(AtspiAccessible* accessible, const std::string& name, const AXValue& value)
{
    GError* error = nullptr;
    if (name == "AXValue") {
        auto text = axText(value);
        // The bus carries UTF-8 only: libatspi ends the process on any other text.
        if (!text || !isValidUtf8(*text))
            return AXError::illegalArgument;
        AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(accessible);
        if (!editable)
            return AXError::attributeUnsupported;
        const bool ok = atspi_editable_text_set_text_contents(editable, text->c_str(), &error);
        g_object_unref(editable);
        return ok && !error ? AXError::success : AtspiCall::errorOf(error);
    }
    if (name == "AXFocused") {
        if (axBool(value) != true)
            return AXError::illegalArgument;
        AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
        if (!component)
            return AXError::attributeUnsupported;
        const bool ok = atspi_component_grab_focus(component, &error);
        g_object_unref(component);
        return ok && !error ? AXError::success : AtspiCall::errorOf(error);
    }
    if (name == "AXSelected") {
        if (axBool(value) != true)
            return AXError::illegalArgument;
        const gint index = atspi_accessible_get_index_in_parent(accessible, &error);
        if (error)
            return AtspiCall::errorOf(error);
        AtspiAccessible* parent = atspi_accessible_get_parent(accessible, &error);
        if (!parent)
            return AtspiCall::errorOf(error, AXError::noValue);
        AtspiSelection* selection = atspi_accessible_get_selection_iface(parent);
        g_object_unref(parent);
        if (!selection)
            return AXError::attributeUnsupported;
        const bool ok = atspi_selection_select_child(selection, index, &error);
        g_object_unref(selection);
        return ok && !error ? AXError::success : AtspiCall::errorOf(error);
    }
    if (name == "AXFrontmost") {
        if (axBool(value) != true)
            return AXError::illegalArgument;
        const auto pid = atspi_accessible_get_process_id(accessible, &error);
        if (error)
            return AtspiCall::errorOf(error);
        return activate(static_cast<std::int32_t>(pid)) ? AXError::success : AXError::failure;
    }
    return AXError::attributeUnsupported;
}

AXError AtspiActions::perform(AtspiAccessible* accessible, const std::string& action)
{
    GError* error = nullptr;
    if (action == "AXRaise") {
        const auto pid = atspi_accessible_get_process_id(accessible, &error);
        if (error)
            return AtspiCall::errorOf(error);
        return activate(static_cast<std::int32_t>(pid)) ? AXError::success : AXError::failure;
    }
    AtspiAction* actions = atspi_accessible_get_action_iface(accessible);
    if (!actions)
        return AXError::actionUnsupported;
    const gint count = atspi_action_get_n_actions(actions, &error);
    gint chosen = -1;
    static constexpr std::string_view pressNames[] = {"click", "press", "activate"};
    for (auto wanted : pressNames) {
        for (gint i = 0; !error && chosen < 0 && i < count; ++i) {
            auto actionName = AtspiCall::takeText(atspi_action_get_action_name(actions, i, &error));
            if (action == "AXPress" ? actionName == wanted : actionName == action)
                chosen = i;
        }
        if (action != "AXPress")
            break;
    }
    if (error || chosen < 0) {
        g_object_unref(actions);
        return error ? AtspiCall::errorOf(error) : AXError::actionUnsupported;
    }
    const bool ok = atspi_action_do_action(actions, chosen, &error);
    g_object_unref(actions);
    return ok && !error ? AXError::success : AtspiCall::errorOf(error);
}

} // namespace quarrow
