#include "host/linux/AtspiAccessibility.h"

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>

#include <atspi/atspi.h>

#include "host/linux/X11WindowList.h"
#include "host/linux/X11Workspace.h"
#include "platform/Utf8.h"

namespace quarrow {
namespace {

/// How deep the hit test descends below a top-level element.
constexpr int hitTestDepth = 64;
/// How many elements the search for the focused element reads at most.
constexpr std::size_t focusSearchLimit = 3000;
/// AT-SPI's own default time-out for a call, in milliseconds.
constexpr int defaultTimeoutMs = 800;

/// Takes ownership of a GLib string.
std::optional<std::string> takeText(gchar* text)
{
    if (!text)
        return std::nullopt;
    std::string result = text;
    g_free(text);
    return result;
}

/// What an AT-SPI failure means to a caller.
AXError errorOf(GError* error, AXError fallback = AXError::failure)
{
    if (!error)
        return fallback;
    const std::string_view message = error->message ? error->message : "";
    AXError result = AXError::failure;
    if (message.find("NoReply") != std::string_view::npos || message.find("imeout") != std::string_view::npos
        || message.find("timed out") != std::string_view::npos)
        result = AXError::cannotComplete;
    else if (message.find("UnknownObject") != std::string_view::npos
        || message.find("ServiceUnknown") != std::string_view::npos
        || message.find("UnknownMethod") != std::string_view::npos
        || message.find("Disconnected") != std::string_view::npos
        || message.find("was not provided") != std::string_view::npos)
        result = AXError::invalidUIElement;
    g_error_free(error);
    return result;
}

/// One reference to an accessible, given back under the lock every AT-SPI call takes.
class AtspiRef final : public AXElementRef {
public:
    AtspiRef(std::shared_ptr<std::recursive_mutex> lock, AtspiAccessible* accessible, std::int32_t pid = 0,
        bool isSystemWide = false)
        : lock(std::move(lock))
        , accessible(accessible)
        , processId(pid)
        , isSystemWide(isSystemWide)
    {
        if (accessible) {
            auto* object = ATSPI_OBJECT(accessible);
            key = std::string(object->app && object->app->bus_name ? object->app->bus_name : "") + '\n'
                + (object->path ? object->path : "");
        } else {
            key = isSystemWide ? std::string("system-wide") : "application " + std::to_string(pid);
        }
    }
    ~AtspiRef() override
    {
        if (accessible) {
            std::lock_guard guard(*lock);
            g_object_unref(accessible);
        }
    }
    AtspiRef(const AtspiRef&) = delete;
    AtspiRef& operator=(const AtspiRef&) = delete;

    bool isSame(const AXElementRef& other) const override
    {
        auto* ref = dynamic_cast<const AtspiRef*>(&other);
        return ref && ref->key == key;
    }
    std::size_t hashValue() const override { return std::hash<std::string>{}(key); }

    std::shared_ptr<std::recursive_mutex> lock;
    /// Null for the system-wide element and for an application that does not run.
    AtspiAccessible* accessible;
    std::int32_t processId;
    bool isSystemWide;
    std::string key;
};

/// An error, for whichever result type the caller answers.
struct Failure {
    AXError error;
    template <class T> operator AXResult<T>() const { return AXResult<T>::failed(error); }
};

Failure fail(AXError error)
{
    return {error};
}

template <class T> AXResult<std::decay_t<T>> ok(T&& value)
{
    return AXResult<std::decay_t<T>>::of(std::forward<T>(value));
}

const AtspiRef* refOf(const AXElement& element)
{
    return dynamic_cast<const AtspiRef*>(element.ref());
}

/// The role in the names the program reads, from AT-SPI's role and whether the element is top-level.
std::string roleName(AtspiRole role, bool isTopLevel, bool isSingleLine)
{
    switch (role) {
    case ATSPI_ROLE_APPLICATION:
        return "AXApplication";
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_ALERT:
    case ATSPI_ROLE_FILE_CHOOSER:
    case ATSPI_ROLE_DESKTOP_FRAME:
        return isTopLevel ? "AXWindow" : "AXGroup";
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
        return "AXTextField";
    case ATSPI_ROLE_TEXT:
        return isSingleLine ? "AXTextField" : "AXTextArea";
    case ATSPI_ROLE_COMBO_BOX:
        return "AXComboBox";
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return "AXButton";
    case ATSPI_ROLE_CHECK_BOX:
        return "AXCheckBox";
    case ATSPI_ROLE_RADIO_BUTTON:
        return "AXRadioButton";
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
        return "AXStaticText";
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
        return "AXList";
    case ATSPI_ROLE_TABLE:
        return "AXTable";
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
        return "AXOutline";
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TREE_ITEM:
        return "AXRow";
    case ATSPI_ROLE_TABLE_CELL:
        return "AXCell";
    case ATSPI_ROLE_SCROLL_PANE:
        return "AXScrollArea";
    case ATSPI_ROLE_SCROLL_BAR:
        return "AXScrollBar";
    case ATSPI_ROLE_MENU_BAR:
        return "AXMenuBar";
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_POPUP_MENU:
        return "AXMenu";
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
        return "AXMenuItem";
    case ATSPI_ROLE_TOOL_BAR:
        return "AXToolbar";
    case ATSPI_ROLE_SPLIT_PANE:
        return "AXSplitGroup";
    case ATSPI_ROLE_PAGE_TAB_LIST:
        return "AXTabGroup";
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
        return "AXImage";
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_VIEWPORT:
    case ATSPI_ROLE_LAYERED_PANE:
    case ATSPI_ROLE_GROUPING:
        return "AXGroup";
    default:
        return "AXUnknown";
    }
}

bool isWindowRole(AtspiRole role)
{
    return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG
        || role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER || role == ATSPI_ROLE_DESKTOP_FRAME;
}

} // namespace

class AtspiAccessibility::Impl {
public:
    explicit Impl(X11Connection& x11)
        : x11(x11)
        , windows(x11)
        , workspace(x11)
    {
    }
    ~Impl()
    {
        std::lock_guard guard(*lock);
        if (desktop)
            g_object_unref(desktop);
    }

    X11Connection& x11;
    X11WindowList windows;
    X11Workspace workspace;
    std::shared_ptr<std::recursive_mutex> lock = std::make_shared<std::recursive_mutex>();
    AtspiAccessible* desktop = nullptr;
    int defaultTimeout = defaultTimeoutMs;
    std::map<std::string, int> timeouts;

    AXElement wrap(AtspiAccessible* accessible)
    {
        if (!accessible)
            return {};
        return AXElement(std::make_shared<AtspiRef>(lock, accessible));
    }

    /// Applies the time-out of the element about to be messaged.
    void useTimeoutOf(const AtspiRef& ref)
    {
        auto it = timeouts.find(ref.key);
        const int ms = it == timeouts.end() ? defaultTimeout : it->second;
        atspi_set_timeout(ms, ms);
    }

    /// The live accessible of a handle, or why there is none.
    AXResult<AtspiAccessible*> live(const AXElement& element)
    {
        auto* ref = refOf(element);
        if (!ref)
            return fail(AXError::illegalArgument);
        if (!ref->accessible)
            return fail(ref->isSystemWide ? AXError::attributeUnsupported : AXError::invalidUIElement);
        useTimeoutOf(*ref);
        return ok(ref->accessible);
    }

    /// The applications on the bus, each a new reference.
    std::vector<AtspiAccessible*> applications()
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
            error = nullptr;
            if (auto* app = atspi_accessible_get_child_at_index(desktop, i, &error))
                result.push_back(app);
            if (error)
                g_error_free(error);
        }
        return result;
    }

    AtspiAccessible* applicationOf(std::int32_t pid)
    {
        AtspiAccessible* found = nullptr;
        for (auto* app : applications()) {
            GError* error = nullptr;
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

    bool hasState(AtspiAccessible* accessible, AtspiStateType state)
    {
        AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
        if (!states)
            return false;
        const bool result = atspi_state_set_contains(states, state);
        g_object_unref(states);
        return result;
    }

    std::optional<Rect> frameOf(AtspiAccessible* accessible)
    {
        AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
        if (!component)
            return std::nullopt;
        GError* error = nullptr;
        AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
        g_object_unref(component);
        if (error)
            g_error_free(error);
        if (!extents)
            return std::nullopt;
        Rect rect(x11.toGlobal(extents->x, extents->y), Size{double(extents->width), double(extents->height)});
        g_free(extents);
        return rect;
    }

    std::vector<AtspiAccessible*> children(
        AtspiAccessible* accessible, std::size_t from, std::size_t maxCount, AXError& failure)
    {
        std::vector<AtspiAccessible*> result;
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(accessible, &error);
        if (error) {
            failure = errorOf(error);
            return result;
        }
        for (gint i = static_cast<gint>(from); i < count && result.size() < maxCount; ++i) {
            error = nullptr;
            AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, &error);
            if (error)
                g_error_free(error);
            if (child)
                result.push_back(child);
        }
        return result;
    }

    AXElementList wrapAll(const std::vector<AtspiAccessible*>& list)
    {
        AXElementList result;
        for (auto* accessible : list)
            result.push_back(wrap(accessible));
        return result;
    }

    /// The application's window marked active; a new reference, or null.
    AtspiAccessible* activeWindow(AtspiAccessible* app)
    {
        AXError failure = AXError::success;
        AtspiAccessible* found = nullptr;
        for (auto* window : children(app, 0, 256, failure)) {
            if (!found && hasState(window, ATSPI_STATE_ACTIVE))
                found = window;
            else
                g_object_unref(window);
        }
        if (!found)
            found = activeWindowByName(app);
        return found;
    }

    /** For applications that mark no top-level active (GTK 4): the visible top-level named like the active X window,
        when that window is the application's; a new reference, or null. */
    AtspiAccessible* activeWindowByName(AtspiAccessible* app)
    {
        auto active = workspace.activeWindow();
        if (!active)
            return nullptr;
        auto pid = x11.number(*active, "_NET_WM_PID");
        GError* error = nullptr;
        if (!pid
            || static_cast<std::int32_t>(*pid)
                != static_cast<std::int32_t>(atspi_accessible_get_process_id(app, &error))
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
        for (auto* window : children(app, 0, 256, failure)) {
            if (!found && title && takeText(atspi_accessible_get_name(window, nullptr)) == title
                && hasState(window, ATSPI_STATE_VISIBLE))
                found = window;
            else
                g_object_unref(window);
        }
        return found;
    }

    /// The focused element below `top`, breadth first, never entering what is not shown; a new reference, or null.
    AtspiAccessible* focusedBelow(AtspiAccessible* top)
    {
        std::deque<AtspiAccessible*> queue{static_cast<AtspiAccessible*>(g_object_ref(top))};
        AtspiAccessible* found = nullptr;
        std::size_t visited = 0;
        while (!queue.empty()) {
            AtspiAccessible* current = queue.front();
            queue.pop_front();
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
            if (isFocused) {
                found = current;
                continue;
            }
            if (isShown && !managesRows) {
                AXError failure = AXError::success;
                for (auto* child : children(current, 0, 400, failure))
                    queue.push_back(child);
            }
            g_object_unref(current);
        }
        return found;
    }

    /** The push button below `top` that is its window's default (the one Return in a field presses), asked of the
        application in one call; a new reference, or null when there is none or the application cannot be asked. */
    AtspiAccessible* defaultButtonBelow(AtspiAccessible* top)
    {
        AtspiCollection* collection = atspi_accessible_get_collection_iface(top);
        if (!collection)
            return nullptr;
        AtspiStateSet* states = atspi_state_set_new(nullptr);
        atspi_state_set_add(states, ATSPI_STATE_IS_DEFAULT);
        GArray* roles = g_array_new(false, false, sizeof(AtspiRole));
        const AtspiRole pushButton = ATSPI_ROLE_PUSH_BUTTON;
        g_array_append_val(roles, pushButton);
        AtspiMatchRule* rule = atspi_match_rule_new(states, ATSPI_Collection_MATCH_ALL, nullptr,
            ATSPI_Collection_MATCH_ALL, roles, ATSPI_Collection_MATCH_ANY, nullptr, ATSPI_Collection_MATCH_ALL, false);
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

    /// The application of the active X window; a new reference, or null.
    AtspiAccessible* frontApplication()
    {
        auto window = workspace.activeWindow();
        if (!window)
            return nullptr;
        auto pid = x11.number(*window, "_NET_WM_PID");
        return pid ? applicationOf(static_cast<std::int32_t>(*pid)) : nullptr;
    }

    /** The child of `parent` whose frame holds the point, for containers that do not answer a hit test below
        themselves (a notebook answers only for its tab labels: the page under the selected tab is searched too). A
        new reference, or null. */
    AtspiAccessible* childContaining(AtspiAccessible* parent, Point point)
    {
        AXError failure = AXError::success;
        AtspiAccessible* found = nullptr;
        for (auto* child : children(parent, 0, 64, failure)) {
            if (found || !hasState(child, ATSPI_STATE_SHOWING)) {
                g_object_unref(child);
                continue;
            }
            if (auto frame = frameOf(child); frame && frame->contains(point)) {
                found = child;
                continue;
            }
            if (atspi_accessible_get_role(child, nullptr) == ATSPI_ROLE_PAGE_TAB
                && hasState(child, ATSPI_STATE_SELECTED))
                found = childContaining(child, point);
            g_object_unref(child);
        }
        return found;
    }

    AXResult<AXValue> attribute(const AtspiRef& ref, const std::string& name);
    AXResult<AXElement> hitTest(const AtspiRef& root, Point point);
};

AXResult<AXElement> AtspiAccessibility::Impl::hitTest(const AtspiRef& root, Point point)
{
    AtspiAccessible* app = nullptr;
    std::optional<WindowInfo> window;
    if (root.isSystemWide) {
        window = windows.windowAt(point);
        if (!window || !window->ownerPid)
            return fail(AXError::noValue);
        app = applicationOf(*window->ownerPid);
    } else if (root.accessible) {
        app = static_cast<AtspiAccessible*>(g_object_ref(root.accessible));
    }
    if (!app)
        return fail(AXError::cannotComplete);
    // The top-level element under the point: the active one first, for windows that overlap.
    AXError failure = AXError::success;
    AtspiAccessible* top = nullptr;
    bool isTopActive = false;
    for (auto* window : children(app, 0, 256, failure)) {
        auto frame = frameOf(window);
        const bool isActive = hasState(window, ATSPI_STATE_ACTIVE);
        if (frame && frame->contains(point) && hasState(window, ATSPI_STATE_SHOWING)
            && (!top || (isActive && !isTopActive))) {
            if (top)
                g_object_unref(top);
            top = window;
            isTopActive = isActive;
        } else {
            g_object_unref(window);
        }
    }
    if (!top && window) {
        // GTK 4 gives its elements' places relative to their window (and marks its top-levels visible, not showing):
        // the top-level is the visible one named like the X window under the point, and the hit goes no deeper.
        for (auto* candidate : children(app, 0, 256, failure)) {
            auto name = takeText(atspi_accessible_get_name(candidate, nullptr));
            if (!top && name && name == window->name && hasState(candidate, ATSPI_STATE_VISIBLE))
                top = candidate;
            else
                g_object_unref(candidate);
        }
        g_object_unref(app);
        if (!top)
            return fail(failure == AXError::success ? AXError::noValue : failure);
        return ok(wrap(top));
    }
    g_object_unref(app);
    if (!top)
        return fail(failure == AXError::success ? AXError::noValue : failure);
    const auto rootPoint = x11.toRoot(point);
    AtspiAccessible* current = top;
    for (int depth = 0; depth < hitTestDepth; ++depth) {
        AtspiComponent* component = atspi_accessible_get_component_iface(current);
        if (!component)
            break;
        GError* error = nullptr;
        AtspiAccessible* child
            = atspi_component_get_accessible_at_point(component, static_cast<gint>(std::floor(rootPoint.x)),
                static_cast<gint>(std::floor(rootPoint.y)), ATSPI_COORD_TYPE_SCREEN, &error);
        g_object_unref(component);
        if (error)
            g_error_free(error);
        if (!child)
            child = childContaining(current, point);
        if (!child)
            break;
        auto* object = ATSPI_OBJECT(child);
        auto* currentObject = ATSPI_OBJECT(current);
        if (child == current
            || (object->app == currentObject->app && g_strcmp0(object->path, currentObject->path) == 0)) {
            g_object_unref(child);
            break;
        }
        g_object_unref(current);
        current = child;
    }
    return ok(wrap(current));
}

AXResult<AXValue> AtspiAccessibility::Impl::attribute(const AtspiRef& ref, const std::string& name)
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
            AtspiAccessible* focused = focusedBelow(window);
            g_object_unref(window);
            if (!focused)
                return fail(AXError::noValue);
            return ok(AXValue(wrap(focused)));
        }
        if (name == "AXFocusedApplication") {
            AtspiAccessible* app = frontApplication();
            if (!app)
                return fail(AXError::noValue);
            return ok(AXValue(wrap(app)));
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
            return fail(errorOf(error));
        bool isTopLevel = false;
        if (isWindowRole(role)) {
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
        const bool isSingleLine = role == ATSPI_ROLE_TEXT && hasState(accessible, ATSPI_STATE_SINGLE_LINE);
        return ok(AXValue(roleName(role, isTopLevel, isSingleLine)));
    }
    auto textResult = [&](gchar* text) -> AXResult<AXValue> {
        if (error)
            return fail(errorOf(error));
        auto value = takeText(text);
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
        if (AtspiText* text = atspi_accessible_get_text_iface(accessible)) {
            const gint count = atspi_text_get_character_count(text, &error);
            gchar* contents = error ? nullptr : atspi_text_get_text(text, 0, count, &error);
            g_object_unref(text);
            if (error)
                return fail(errorOf(error));
            return ok(AXValue(takeText(contents).value_or("")));
        }
        if (AtspiValue* value = atspi_accessible_get_value_iface(accessible)) {
            const double number = atspi_value_get_current_value(value, &error);
            g_object_unref(value);
            if (error)
                return fail(errorOf(error));
            return ok(AXValue(number));
        }
        return fail(AXError::attributeUnsupported);
    }
    if (name == "AXParent") {
        AtspiAccessible* parent = atspi_accessible_get_parent(accessible, &error);
        if (error)
            return fail(errorOf(error));
        if (!parent)
            return fail(AXError::noValue);
        return ok(AXValue(wrap(parent)));
    }
    if (name == "AXChildren" || name == "AXWindows") {
        AXError failure = AXError::success;
        auto list = children(accessible, 0, std::numeric_limits<std::size_t>::max(), failure);
        if (failure != AXError::success)
            return fail(failure);
        return ok(AXValue(wrapAll(list)));
    }
    if (name == "AXDefaultButton") {
        AtspiAccessible* button = defaultButtonBelow(accessible);
        if (!button)
            return fail(AXError::noValue);
        return ok(AXValue(wrap(button)));
    }
    if (name == "AXFocusedWindow") {
        AtspiAccessible* window = activeWindow(accessible);
        if (!window)
            return fail(AXError::noValue);
        return ok(AXValue(wrap(window)));
    }
    if (name == "AXFocusedUIElement") {
        AtspiAccessible* window = activeWindow(accessible);
        AtspiAccessible* focused = focusedBelow(window ? window : accessible);
        if (window)
            g_object_unref(window);
        if (!focused)
            return fail(AXError::noValue);
        return ok(AXValue(wrap(focused)));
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
        auto frame = frameOf(accessible);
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

std::unique_ptr<AtspiAccessibility> AtspiAccessibility::open(X11Connection& x11)
{
    const int status = atspi_init();
    if (status != 0 && status != 1)
        return nullptr;
    auto impl = std::make_unique<Impl>(x11);
    impl->desktop = atspi_get_desktop(0);
    if (!impl->desktop)
        return nullptr;
    return std::unique_ptr<AtspiAccessibility>(new AtspiAccessibility(std::move(impl)));
}

AtspiAccessibility::AtspiAccessibility(std::unique_ptr<Impl> impl)
    : impl(std::move(impl))
{
}

AtspiAccessibility::~AtspiAccessibility() = default;

AXElement AtspiAccessibility::systemWide()
{
    return AXElement(std::make_shared<AtspiRef>(impl->lock, nullptr, 0, true));
}

AXElement AtspiAccessibility::application(std::int32_t pid)
{
    std::lock_guard guard(*impl->lock);
    if (auto* app = impl->applicationOf(pid))
        return AXElement(std::make_shared<AtspiRef>(impl->lock, app, pid));
    return AXElement(std::make_shared<AtspiRef>(impl->lock, nullptr, pid));
}

AXError AtspiAccessibility::setMessagingTimeout(const AXElement& element, double seconds)
{
    auto* ref = refOf(element);
    if (!ref)
        return AXError::illegalArgument;
    std::lock_guard guard(*impl->lock);
    const int ms = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000)) : defaultTimeoutMs;
    if (ref->isSystemWide)
        impl->defaultTimeout = ms;
    else if (seconds > 0)
        impl->timeouts[ref->key] = ms;
    else
        impl->timeouts.erase(ref->key);
    return AXError::success;
}

AXResult<AXElement> AtspiAccessibility::elementAtPosition(const AXElement& root, float x, float y)
{
    auto* ref = refOf(root);
    if (!ref)
        return fail(AXError::illegalArgument);
    std::lock_guard guard(*impl->lock);
    impl->useTimeoutOf(*ref);
    return impl->hitTest(*ref, Point{x, y});
}

AXResult<std::int32_t> AtspiAccessibility::pid(const AXElement& element)
{
    auto* ref = refOf(element);
    if (!ref)
        return fail(AXError::illegalArgument);
    if (ref->processId != 0)
        return ok(ref->processId);
    if (!ref->accessible)
        return fail(AXError::invalidUIElement);
    std::lock_guard guard(*impl->lock);
    impl->useTimeoutOf(*ref);
    GError* error = nullptr;
    const auto pid = atspi_accessible_get_process_id(ref->accessible, &error);
    if (error)
        return fail(errorOf(error));
    return ok(static_cast<std::int32_t>(pid));
}

AXResult<AXValue> AtspiAccessibility::copyAttribute(const AXElement& element, const std::string& name)
{
    auto* ref = refOf(element);
    if (!ref)
        return fail(AXError::illegalArgument);
    std::lock_guard guard(*impl->lock);
    impl->useTimeoutOf(*ref);
    return impl->attribute(*ref, name);
}

AXResult<std::vector<AXResult<AXValue>>> AtspiAccessibility::copyMultipleAttributes(
    const AXElement& element, const std::vector<std::string>& names)
{
    if (names.empty())
        return fail(AXError::illegalArgument);
    std::vector<AXResult<AXValue>> values;
    for (const auto& name : names) {
        auto value = copyAttribute(element, name);
        if (!value
            && (*value.error == AXError::cannotComplete || *value.error == AXError::invalidUIElement
                || *value.error == AXError::illegalArgument))
            return fail(*value.error);
        values.push_back(std::move(value));
    }
    return ok(std::move(values));
}

AXResult<AXElementList> AtspiAccessibility::copyAttributeValues(
    const AXElement& element, const std::string& name, std::size_t index, std::size_t maxCount)
{
    if (name != "AXChildren" && name != "AXWindows") {
        auto value = copyAttribute(element, name);
        if (!value)
            return fail(*value.error);
        auto list = axElements(*value.value);
        if (!list)
            return fail(AXError::illegalArgument);
        if (index >= list->size())
            return ok(AXElementList{});
        list->erase(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(index));
        if (list->size() > maxCount)
            list->resize(maxCount);
        return ok(std::move(*list));
    }
    std::lock_guard guard(*impl->lock);
    auto accessible = impl->live(element);
    if (!accessible)
        return fail(*accessible.error);
    AXError failure = AXError::success;
    auto list = impl->children(*accessible.value, index, maxCount, failure);
    if (failure != AXError::success)
        return fail(failure);
    return ok(impl->wrapAll(list));
}

AXResult<std::size_t> AtspiAccessibility::attributeCount(const AXElement& element, const std::string& name)
{
    if (name != "AXChildren" && name != "AXWindows") {
        auto value = copyAttribute(element, name);
        if (!value)
            return fail(*value.error);
        auto list = axElements(*value.value);
        if (!list)
            return fail(AXError::illegalArgument);
        return ok(list->size());
    }
    std::lock_guard guard(*impl->lock);
    auto accessible = impl->live(element);
    if (!accessible)
        return fail(*accessible.error);
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(*accessible.value, &error);
    if (error)
        return fail(errorOf(error));
    return ok(static_cast<std::size_t>(std::max(count, 0)));
}

AXError AtspiAccessibility::setAttribute(const AXElement& element, const std::string& name, const AXValue& value)
{
    std::lock_guard guard(*impl->lock);
    auto accessible = impl->live(element);
    if (!accessible)
        return *accessible.error;
    GError* error = nullptr;
    if (name == "AXValue") {
        auto text = axText(value);
        // The bus carries UTF-8 only: libatspi ends the process on any other text.
        if (!text || !isValidUtf8(*text))
            return AXError::illegalArgument;
        AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(*accessible.value);
        if (!editable)
            return AXError::attributeUnsupported;
        const bool ok = atspi_editable_text_set_text_contents(editable, text->c_str(), &error);
        g_object_unref(editable);
        return ok && !error ? AXError::success : errorOf(error);
    }
    if (name == "AXFocused") {
        if (axBool(value) != true)
            return AXError::illegalArgument;
        AtspiComponent* component = atspi_accessible_get_component_iface(*accessible.value);
        if (!component)
            return AXError::attributeUnsupported;
        const bool ok = atspi_component_grab_focus(component, &error);
        g_object_unref(component);
        return ok && !error ? AXError::success : errorOf(error);
    }
    if (name == "AXSelected") {
        if (axBool(value) != true)
            return AXError::illegalArgument;
        const gint index = atspi_accessible_get_index_in_parent(*accessible.value, &error);
        if (error)
            return errorOf(error);
        AtspiAccessible* parent = atspi_accessible_get_parent(*accessible.value, &error);
        if (!parent)
            return errorOf(error, AXError::noValue);
        AtspiSelection* selection = atspi_accessible_get_selection_iface(parent);
        g_object_unref(parent);
        if (!selection)
            return AXError::attributeUnsupported;
        const bool ok = atspi_selection_select_child(selection, index, &error);
        g_object_unref(selection);
        return ok && !error ? AXError::success : errorOf(error);
    }
    if (name == "AXFrontmost") {
        if (axBool(value) != true)
            return AXError::illegalArgument;
        const auto pid = atspi_accessible_get_process_id(*accessible.value, &error);
        if (error)
            return errorOf(error);
        return impl->workspace.activate(static_cast<std::int32_t>(pid)) ? AXError::success : AXError::failure;
    }
    return AXError::attributeUnsupported;
}

AXError AtspiAccessibility::performAction(const AXElement& element, const std::string& action)
{
    std::lock_guard guard(*impl->lock);
    auto accessible = impl->live(element);
    if (!accessible)
        return *accessible.error;
    GError* error = nullptr;
    if (action == "AXRaise") {
        const auto pid = atspi_accessible_get_process_id(*accessible.value, &error);
        if (error)
            return errorOf(error);
        return impl->workspace.activate(static_cast<std::int32_t>(pid)) ? AXError::success : AXError::failure;
    }
    AtspiAction* actions = atspi_accessible_get_action_iface(*accessible.value);
    if (!actions)
        return AXError::actionUnsupported;
    const gint count = atspi_action_get_n_actions(actions, &error);
    gint chosen = -1;
    static constexpr std::string_view pressNames[] = {"click", "press", "activate"};
    for (auto wanted : pressNames) {
        for (gint i = 0; !error && chosen < 0 && i < count; ++i) {
            auto actionName = takeText(atspi_action_get_action_name(actions, i, &error));
            if (action == "AXPress" ? actionName == wanted : actionName == action)
                chosen = i;
        }
        if (action != "AXPress")
            break;
    }
    if (error || chosen < 0) {
        g_object_unref(actions);
        return error ? errorOf(error) : AXError::actionUnsupported;
    }
    const bool ok = atspi_action_do_action(actions, chosen, &error);
    g_object_unref(actions);
    return ok && !error ? AXError::success : errorOf(error);
}

bool AtspiAccessibility::isProcessTrusted(bool)
{
    std::lock_guard guard(*impl->lock);
    GError* error = nullptr;
    atspi_set_timeout(impl->defaultTimeout, impl->defaultTimeout);
    atspi_accessible_get_child_count(impl->desktop, &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    return true;
}

} // namespace quarrow
