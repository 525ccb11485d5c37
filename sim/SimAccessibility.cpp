/*
 * Answers accessibility calls from the simulated windows, applications and element nodes.
 * Attribute reads, writes and actions pass through `message`, which checks the grant, resolves the
 * handle, lets `spend` wait out the application's latency without the lock, and then runs `read`,
 * `write` or `act` under it. Hit tests take the same steps themselves, because the window under
 * the point decides whose latency is due. The controls at the end change the settings that
 * `callCost` combines for each call, so a new setting reaches the next call and not one that is
 * already waiting.
 */
#include "sim/SimAccessibility.h"

#include <algorithm>
#include <mutex>

#include "sim/AppRegistry.h"
#include "sim/ElementNode.h"
#include "sim/SimPermissions.h"
#include "sim/WindowServer.h"

namespace quarrow::sim {
namespace {

/// The id space of handles to applications that do not run: apart from every node's.
constexpr std::uint64_t absentAppIds = std::uint64_t{1} << 63;

// The roles whose selection `write` keeps in step with their rows; a row under a parent of another
// role changes its own flag alone.
bool isListRole(const std::string& role)
{
    return role == "AXOutline" || role == "AXTable" || role == "AXList" || role == "AXBrowser";
}

// These roles take an "AXValue" write even when the node does not declare the attribute settable.
bool isTextRole(const std::string& role)
{
    return role == "AXTextField" || role == "AXTextArea" || role == "AXComboBox" || role == "AXSearchField";
}

// These roles take an "AXFocused" write without declaring it settable; an element of another role
// has to declare it.
bool isFocusableRole(const std::string& role)
{
    return isTextRole(role) || isListRole(role) || role == "AXWindow" || role == "AXSheet" || role == "AXButton"
        || role == "AXPopUpButton" || role == "AXScrollArea" || role == "AXGroup";
}

// Keeps the order of `nodes`. Each pointer is dereferenced, so a null entry is not allowed.
AXElementList handles(const std::vector<ElementNode*>& nodes)
{
    AXElementList out;
    out.reserve(nodes.size());
    for (auto node : nodes)
        out.push_back(node->handle());
    return out;
}

// A linear search. `selectRows` runs it for each row it visits, so a large selection in a long
// list costs their product.
bool holds(const AXElementList& list, const AXElement& element)
{
    return std::find(list.begin(), list.end(), element) != list.end();
}

/// Keeps a list's "AXSelectedRows" and its rows' "AXSelected" in step.
void selectRows(ElementNode& list, const AXElementList& rows)
{
    list.set("AXSelectedRows", rows);
    list.forEachMadeChild([&](ElementNode& row) {
        bool isSelected = holds(rows, row.handle());
        // A row that is neither selected nor has a stored flag is left as it is. With A selected
        // before and B selected now, A gets false, B gets true, and a third row without
        // "AXSelected" still has none.
        if (isSelected || row.attribute("AXSelected"))
            row.setSelected(isSelected);
    });
}

} // namespace

// The arguments are held by reference and have to outlive this object. The grant source captures a
// parameter that is itself a reference, so it stays bound to the caller's `SimPermissions` after
// the constructor returns. While that source is set, `isTrusted` is not consulted.
SimAccessibility::SimAccessibility(
    std::recursive_mutex& mutex, Clock& clock, WindowServer& windows, AppRegistry& apps, SimPermissions& permissions)
    : mutex(mutex)
    , clock(clock)
    , windows(windows)
    , apps(apps)
    , permissions(permissions)
    , systemWideNode(ElementNode::make("AXSystemWide"))
    , grantSource([&permissions] { return permissions.isAccessibilityGranted(); })
{
    systemWideNode->setKind(ElementNode::Kind::systemWide);
    systemWideNode->setOwner(0, true);
}

AXElement SimAccessibility::systemWide()
{
    std::lock_guard guard(mutex);
    return systemWideNode->handle();
}

// Needs no grant and costs no latency, whether or not the process runs.
AXElement SimAccessibility::application(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    if (auto element = apps.appElement(pid))
        return element->handle();
    // The handle carries an empty weak pointer, so it leads to no node. Its id is the top bit plus
    // the pid: pid 500 gives 2^63 + 500, the same at every call. The cast to 32 unsigned bits
    // keeps a negative pid from sign-extending over the upper half.
    return AXElement(
        std::make_shared<SimElementRef>(std::weak_ptr<ElementNode>(), absentAppIds | static_cast<std::uint32_t>(pid)));
}

// Checks neither the grant nor the cost. The pointer returned keeps the node's memory alive after
// the lock is released, but not its place in the tree, so a caller that waits in between has to
// check `isAttached` again.
SimAccessibility::Target SimAccessibility::resolve(const AXElement& element) const
{
    // A null handle, or one made by another implementation of the interface, is a wrong argument
    // rather than a dead element.
    if (element.isNull() || !dynamic_cast<const SimElementRef*>(element.ref()))
        return {nullptr, 0, AXError::illegalArgument};
    auto node = ElementNode::from(element);
    std::lock_guard guard(mutex);
    if (!node || !node->isAttached())
        return {nullptr, 0, AXError::invalidUIElement};
    return {node, node->pid(), AXError::success};
}

// Works without the grant and spends no latency.
AXError SimAccessibility::setMessagingTimeout(const AXElement& element, double seconds)
{
    auto target = resolve(element);
    if (target.error != AXError::success)
        return target.error;
    if (seconds < 0)
        return AXError::illegalArgument;
    std::lock_guard guard(mutex);
    // Zero means "no limit of its own": on the system-wide element it restores the six seconds, on
    // another element it clears that element's limit so that `spend` uses the process-wide one
    // again.
    auto requested = seconds > 0 ? std::optional<Duration>(quarrow::seconds(seconds)) : std::nullopt;
    if (target.node->kind() == ElementNode::Kind::systemWide)
        timeout = requested.value_or(quarrow::seconds(6));
    else
        target.node->messagingTimeout = requested;
    return AXError::success;
}

// Answered from the node without the grant or any latency. The system-wide element stands for no
// single process, so it has no pid to give.
AXResult<std::int32_t> SimAccessibility::pid(const AXElement& element)
{
    auto target = resolve(element);
    if (target.error != AXError::success)
        return AXResult<std::int32_t>::failed(target.error);
    if (target.node->kind() == ElementNode::Kind::systemWide)
        return AXResult<std::int32_t>::failed(AXError::illegalArgument);
    return AXResult<std::int32_t>::of(target.pid);
}

// Call it without holding the lock: the mutex is recursive, so a lock held by the caller would
// stay held through the sleep. Cost and limit are copied under the lock first, and changes made
// during the wait do not affect this call.
AXError SimAccessibility::spend(std::int32_t pid, const std::shared_ptr<ElementNode>& node)
{
    CallCost cost;
    Duration limit;
    {
        std::lock_guard guard(mutex);
        cost = callCost(pid);
        // The element's own limit wins over the process-wide one.
        limit = node->messagingTimeout.value_or(timeout);
        // Counted before the outcome is known, so calls that time out or fail are included.
        ++stats.calls;
    }
    // The time-out wins over a configured failure. With a latency of 8 s and a limit of 6 s the
    // call sleeps 6 s and answers `cannotComplete`; a latency equal to the limit still goes
    // through.
    if (cost.latency > limit) {
        clock.sleepFor(limit);
        std::lock_guard guard(mutex);
        ++stats.timeouts;
        return AXError::cannotComplete;
    }
    // A call without latency does not touch the clock. A configured failure is reported only after
    // the latency has been spent.
    if (cost.latency > Duration::zero())
        clock.sleepFor(cost.latency);
    return cost.failure.value_or(AXError::success);
}

// The grant comes first, so without it even a dead handle answers `apiDisabled`. A call turned
// down before `spend` takes no time and is not counted.
AXError SimAccessibility::message(const AXElement& element, const std::function<AXError(ElementNode& node)>& answer)
{
    if (!isAccessibilityGranted())
        return AXError::apiDisabled;
    auto target = resolve(element);
    if (target.error != AXError::success)
        return target.error;
    // A call on the system-wide element is charged to the frontmost application, while its
    // time-out still comes from the system-wide node.
    auto pid = target.pid;
    if (target.node->kind() == ElementNode::Kind::systemWide)
        pid = apps.frontmostPid();
    if (auto error = spend(pid, target.node); error != AXError::success)
        return error;
    std::lock_guard guard(mutex);
    // The element may have left the tree during the wait; without this second check `answer` would
    // run on a detached node.
    if (!target.node->isAttached())
        return AXError::invalidUIElement;
    return answer(*target.node);
}

// Only the system-wide element or an application can be the root of a hit test.
AXResult<AXElement> SimAccessibility::elementAtPosition(const AXElement& root, float x, float y)
{
    if (!isAccessibilityGranted())
        return AXResult<AXElement>::failed(AXError::apiDisabled);
    auto target = resolve(root);
    if (target.error != AXError::success)
        return AXResult<AXElement>::failed(target.error);
    auto kind = target.node->kind();
    if (kind != ElementNode::Kind::systemWide && kind != ElementNode::Kind::application)
        return AXResult<AXElement>::failed(AXError::illegalArgument);
    Point p{x, y};

    // The window decides which application answers; find it again once the answer has been paid for.
    auto windowAt = [&]() -> std::shared_ptr<const WindowServer::WindowRecord> {
        auto found = windows.recordAt(p);
        // For an application root, a window of another application at the point ends the search
        // with `noValue`; windows underneath it are not tried.
        if (found && kind == ElementNode::Kind::application && found->pid != target.pid)
            return nullptr;
        return found;
    };
    std::int32_t answering = 0;
    {
        // Finds who has to be charged. A point with no matching window returns here, before any
        // latency is spent or a call is counted.
        std::lock_guard guard(mutex);
        auto window = windowAt();
        if (!window)
            return AXResult<AXElement>::failed(AXError::noValue);
        // The menu bar is charged to the frontmost application rather than to the pid in its
        // window record.
        answering = window->kind == WindowServer::WindowKind::menuBar ? apps.frontmostPid() : window->pid;
    }
    // The latency is that of the answering application, the time-out that of `root`.
    if (auto error = spend(answering, target.node); error != AXError::success)
        return AXResult<AXElement>::failed(error);

    // Windows may have moved or closed during the wait, so the first record is not reused. A
    // different window found now is answered without a second charge.
    std::lock_guard guard(mutex);
    auto window = windowAt();
    if (!window)
        return AXResult<AXElement>::failed(AXError::noValue);
    if (window->kind == WindowServer::WindowKind::menuBar) {
        auto menuBar = windows.menuBarOf(apps.frontmostPid());
        if (!menuBar)
            return AXResult<AXElement>::failed(AXError::noValue);
        return AXResult<AXElement>::of(menuBar->handle());
    }
    // Added to the statistics for window hits; a menu bar hit has returned above without
    // descending into any tree.
    std::uint64_t visited = 0;
    auto& hit = window->root->deepestAt(p, visited);
    stats.nodesVisited += visited;
    return AXResult<AXElement>::of(hit.handle());
}

AXResult<AXValue> SimAccessibility::copyAttribute(const AXElement& element, const std::string& name)
{
    // `message` passes back only an error, so the value leaves the answer through this variable.
    // It is filled whenever the error is `success`.
    std::optional<AXValue> value;
    auto error = message(element, [&](ElementNode& node) {
        AXError readError = AXError::success;
        value = read(node, name, readError);
        return readError;
    });
    if (error != AXError::success)
        return AXResult<AXValue>::failed(error);
    return {std::move(value), std::nullopt};
}

AXResult<std::vector<AXResult<AXValue>>> SimAccessibility::copyMultipleAttributes(
    const AXElement& element, const std::vector<std::string>& names)
{
    using Answer = AXResult<std::vector<AXResult<AXValue>>>;
    // Rejected before `message`, so an empty request costs nothing and gets this error even
    // without the grant.
    if (names.empty())
        return Answer::failed(AXError::illegalArgument);
    std::vector<AXResult<AXValue>> values;
    auto error = message(element, [&](ElementNode& node) {
        values.reserve(names.size());
        for (const auto& name : names) {
            // `read` replaces this when it finds nothing. A failed name fills its own slot and
            // does not fail the call, so the results match `names` in number and order: a title
            // followed by an unknown name gives a value, then `attributeUnsupported`.
            AXError readError = AXError::noValue;
            if (auto value = read(node, name, readError))
                values.push_back(AXResult<AXValue>::of(std::move(*value)));
            else
                values.push_back(AXResult<AXValue>::failed(readError));
        }
        return AXError::success;
    });
    if (error != AXError::success)
        return Answer::failed(error);
    return Answer::of(std::move(values));
}

// An `index` at or past the end gives an empty list, not an error.
AXResult<AXElementList> SimAccessibility::copyAttributeValues(
    const AXElement& element, const std::string& name, std::size_t index, std::size_t maxCount)
{
    std::optional<AXElementList> values;
    auto error = message(element, [&](ElementNode& node) {
        AXError readError = AXError::success;
        values = readList(node, name, index, maxCount, readError);
        return readError;
    });
    if (error != AXError::success)
        return AXResult<AXElementList>::failed(error);
    return {std::move(values), std::nullopt};
}

AXResult<std::size_t> SimAccessibility::attributeCount(const AXElement& element, const std::string& name)
{
    std::optional<std::size_t> count;
    auto error = message(element, [&](ElementNode& node) {
        // `countList` does not say why it has no count, so the attribute is read again: a failed
        // read gives its own error, while a value that is not a list gives `illegalArgument`.
        count = countList(node, name);
        if (count)
            return AXError::success;
        AXError readError = AXError::success;
        if (!read(node, name, readError))
            return readError;
        return AXError::illegalArgument;
    });
    if (error != AXError::success)
        return AXResult<std::size_t>::failed(error);
    return AXResult<std::size_t>::of(*count);
}

AXError SimAccessibility::setAttribute(const AXElement& element, const std::string& name, const AXValue& value)
{
    return message(element, [&](ElementNode& node) { return write(node, name, value); });
}

AXError SimAccessibility::performAction(const AXElement& element, const std::string& action)
{
    return message(element, [&](ElementNode& node) { return act(node, action); });
}

// The hook is copied under the lock and called after its release, so it may call back into the
// world. The answer was taken before the hook ran: a grant given inside it shows from the next
// call on.
bool SimAccessibility::isProcessTrusted(bool prompt)
{
    bool trusted = false;
    std::function<void()> prompted;
    {
        std::lock_guard guard(mutex);
        trusted = isTrustedLocked();
        if (prompt && !trusted) {
            ++prompts;
            prompted = onPrompt;
        }
    }
    if (prompted)
        prompted();
    return trusted;
}

// Runs under the lock. Returning null goes with setting `error`; with a value `error` is left
// untouched, so callers choose its starting value.
std::optional<AXValue> SimAccessibility::read(ElementNode& node, const std::string& name, AXError& error)
{
    auto unsupported = [&]() -> std::optional<AXValue> {
        error = AXError::attributeUnsupported;
        return std::nullopt;
    };
    auto none = [&]() -> std::optional<AXValue> {
        error = AXError::noValue;
        return std::nullopt;
    };
    auto element = [&](ElementNode* found) -> std::optional<AXValue> {
        if (!found)
            return none();
        return AXValue(found->handle());
    };

    // Computed names are tried first, and a `break` leads to the node's stored attributes. A
    // stored attribute with the same name as a computed one is therefore not reached.
    switch (node.kind()) {
    case ElementNode::Kind::systemWide:
        if (name == "AXFocusedApplication")
            return element(apps.appElement(apps.frontmostPid()));
        if (name == "AXFocusedUIElement")
            return element(windows.focusedElement(apps.frontmostPid()));
        break;
    case ElementNode::Kind::application: {
        auto pid = node.pid();
        auto app = apps.app(pid);
        if (!app)
            return unsupported();
        // The focused record may be something other than an ordinary window. It then counts for
        // "AXFocusedUIElement" but not as the focused or main window.
        auto focused = windows.focusedRecord(pid);
        auto focusedWindow
            = focused && focused->kind == WindowServer::WindowKind::window ? focused->root.get() : nullptr;
        if (name == "AXWindows" || name == "AXChildren") {
            std::vector<ElementNode*> roots;
            for (const auto& window : windows.stack())
                if (window->pid == pid && window->kind == WindowServer::WindowKind::window)
                    roots.push_back(window->root.get());
            // The children are the application's windows in stack order, then the desktop if this
            // application owns it, then the menu bar, so the list is longer than "AXWindows".
            if (name == "AXChildren") {
                if (auto desk = windows.record(WindowServer::desktopId); desk && desk->pid == pid)
                    roots.push_back(desk->root.get());
                roots.push_back(windows.menuBarOf(pid));
            }
            return AXValue(handles(roots));
        }
        if (name == "AXFocusedWindow" || name == "AXMainWindow")
            return element(focusedWindow);
        if (name == "AXFocusedUIElement")
            return element(focused ? windows.focusedElement(pid) : nullptr);
        if (name == "AXFrontmost")
            return AXValue(apps.frontmostPid() == pid);
        if (name == "AXMenuBar")
            return element(windows.menuBarOf(pid));
        if (name == "AXTitle")
            return AXValue(app->name);
        if (name == "AXParent")
            return none();
        break;
    }
    case ElementNode::Kind::window:
    case ElementNode::Kind::element:
        if (name == "AXParent")
            return element(node.parent());
        if (name == "AXChildren") {
            std::vector<ElementNode*> children;
            for (std::size_t i = 0, n = node.childCount(); i < n; ++i)
                children.push_back(node.childAt(i));
            return AXValue(handles(children));
        }
        if (name == "AXPosition")
            return AXValue(node.frame().origin);
        if (name == "AXSize")
            return AXValue(node.frame().size);
        if (name == "AXFrame")
            return AXValue(node.frame());
        if (name == "AXWindow" || name == "AXTopLevelUIElement") {
            auto window = node.window();
            // A window has no enclosing window, so asking it for its own gives `noValue` instead
            // of itself.
            return element(window == &node ? nullptr : window);
        }
        if (name == "AXFocused") {
            auto focused = windows.focusedElement(node.pid());
            auto window = windows.recordOf(node);
            // The node has to be its application's focused element and sit in that application's
            // focused window. The test of `window` keeps two null records from comparing equal.
            return AXValue(focused == &node && window && windows.focusedRecord(node.pid()) == window);
        }
        if (name == "AXMain" && node.kind() == ElementNode::Kind::window) {
            // A window whose application is no longer registered is not main, whatever the records
            // say.
            auto isRunning = apps.appElement(node.pid()) != nullptr;
            return AXValue(isRunning && windows.focusedRecord(node.pid()) == windows.recordOf(node));
        }
        break;
    }
    if (auto stored = node.attribute(name))
        return *stored;
    return unsupported();
}

std::optional<AXElementList> SimAccessibility::readList(
    ElementNode& node, const std::string& name, std::size_t index, std::size_t maxCount, AXError& error)
{
    // Fetches only the children asked for instead of building the full list: of 1000 children,
    // index 990 with a maximum of 20 gives the last 10. An application's children come from the
    // window server, so they take the general path below.
    if (name == "AXChildren" && node.kind() != ElementNode::Kind::application) {
        AXElementList out;
        for (std::size_t i = index, n = node.childCount(); i < n && out.size() < maxCount; ++i)
            out.push_back(node.childAt(i)->handle());
        return out;
    }
    auto value = read(node, name, error);
    if (!value)
        return std::nullopt;
    auto list = axElements(*value);
    if (!list) {
        error = AXError::illegalArgument;
        return std::nullopt;
    }
    AXElementList out;
    for (std::size_t i = index; i < list->size() && out.size() < maxCount; ++i)
        out.push_back((*list)[i]);
    return out;
}

// Null both when the attribute cannot be read and when it is not a list.
std::optional<std::size_t> SimAccessibility::countList(ElementNode& node, const std::string& name)
{
    if (name == "AXChildren" && node.kind() != ElementNode::Kind::application)
        return node.childCount();
    AXError error = AXError::success;
    if (auto value = read(node, name, error))
        if (auto list = axElements(*value))
            return list->size();
    return std::nullopt;
}

AXError SimAccessibility::write(ElementNode& node, const std::string& name, const AXValue& value)
{
    // Holds the node until the method returns, even if the hook removes it from the tree.
    auto keep = node.shared_from_this();
    // An answer from the hook is final, be it success or error; an empty one lets the write go on.
    if (node.onSetAttribute)
        if (auto answer = node.onSetAttribute(node, name, value))
            return *answer;

    // Empty when the value is not a boolean. The branches below test it after checking that the
    // element takes the attribute, so an unsupported write is reported as such whatever its type.
    auto flag = axBool(value);
    auto role = node.role();
    if (name == "AXFrontmost") {
        if (node.kind() != ElementNode::Kind::application)
            return AXError::attributeUnsupported;
        if (!flag)
            return AXError::illegalArgument;
        // Writing false succeeds without effect; it does not move another application to the
        // front.
        if (*flag)
            apps.requestActivation(node.pid());
        return AXError::success;
    }
    if (name == "AXMain") {
        if (node.kind() != ElementNode::Kind::window)
            return AXError::attributeUnsupported;
        if (!flag)
            return AXError::illegalArgument;
        // False, or a window without an id, succeeds and changes nothing.
        if (auto id = windows.windowIdOf(node); *flag && id)
            windows.raiseWindow(*id);
        return AXError::success;
    }
    if (name == "AXFocused") {
        if (node.kind() != ElementNode::Kind::element && node.kind() != ElementNode::Kind::window)
            return AXError::attributeUnsupported;
        if (!isFocusableRole(role) && !node.isSettable(name))
            return AXError::attributeUnsupported;
        if (!flag)
            return AXError::illegalArgument;
        // Focus is tracked by window, so an element outside every window record cannot take it.
        if (!windows.recordOf(node))
            return AXError::attributeUnsupported;
        if (*flag)
            windows.focus(node);
        else
            windows.unfocus(node);
        return AXError::success;
    }
    if (name == "AXSelected") {
        if (role != "AXRow" && !node.isSettable(name))
            return AXError::attributeUnsupported;
        if (!flag)
            return AXError::illegalArgument;
        auto parent = node.parent();
        if (parent && isListRole(parent->role())) {
            auto rows
                = parent->attribute("AXSelectedRows") ? axElements(*parent->attribute("AXSelectedRows")) : std::nullopt;
            AXElementList selected = rows.value_or(AXElementList{});
            // True makes this row the whole selection, false takes out this row alone. From {A,
            // B}, true on C gives {C}, and false on A gives {B}.
            selected.erase(std::remove(selected.begin(), selected.end(), node.handle()), selected.end());
            if (*flag)
                selected = {node.handle()};
            selectRows(*parent, selected);
        }
        // Also covers a row whose parent is not a list, and a row being cleared that had no stored
        // flag, which `selectRows` skips.
        node.setSelected(*flag);
        return AXError::success;
    }
    if (name == "AXSelectedRows") {
        if (!isListRole(role) && !node.isSettable(name))
            return AXError::attributeUnsupported;
        auto rows = axElements(value);
        if (!rows)
            return AXError::illegalArgument;
        selectRows(node, *rows);
        return AXError::success;
    }
    if (!node.isSettable(name) && !(name == "AXValue" && isTextRole(role)))
        return AXError::attributeUnsupported;
    // A stored value fixes the type: a number written over text is refused. With nothing stored
    // yet, any type is accepted.
    if (auto current = node.attribute(name); current && current->index() != value.index())
        return AXError::illegalArgument;
    node.set(name, value);
    return AXError::success;
}

AXError SimAccessibility::act(ElementNode& node, const std::string& action)
{
    // As in `write`, the node has to survive a hook that removes it.
    auto keep = node.shared_from_this();
    if (node.onAction)
        if (auto answer = node.onAction(node, action))
            return *answer;
    if (action == "AXRaise" && node.kind() == ElementNode::Kind::window) {
        // Succeeds even when the window server has no id for the window, in which case nothing is
        // raised.
        if (auto id = windows.windowIdOf(node))
            windows.raiseWindow(*id);
        return AXError::success;
    }
    return node.hasAction(action) ? AXError::success : AXError::actionUnsupported;
}

// Controls.

void SimAccessibility::setAccessibilityGranted(bool isGranted)
{
    std::lock_guard guard(mutex);
    // Flag and database change together, so the default source and a null source give the same
    // answer. While a custom source is set, this call does not alter what the program sees.
    isTrusted = isGranted;
    permissions.setAccessibilityGranted(isGranted);
}

void SimAccessibility::setAccessibilityGrantSource(std::function<bool()> source)
{
    std::lock_guard guard(mutex);
    grantSource = std::move(source);
}

bool SimAccessibility::isAccessibilityGranted() const
{
    std::lock_guard guard(mutex);
    return isTrustedLocked();
}

std::size_t SimAccessibility::accessibilityPromptCount() const
{
    std::lock_guard guard(mutex);
    return prompts;
}

void SimAccessibility::setOnAccessibilityPrompt(std::function<void()> onPromptShown)
{
    std::lock_guard guard(mutex);
    onPrompt = std::move(onPromptShown);
}

// For a pid that does not run, the call does nothing and reports nothing.
void SimAccessibility::setAXLatency(Duration latency, std::optional<std::int32_t> pid)
{
    std::lock_guard guard(mutex);
    if (!pid)
        globalLatency = latency;
    else if (auto setting = settingOf(*pid, true))
        setting->latency = latency;
}

void SimAccessibility::setAXFailure(AXError error, std::optional<std::int32_t> pid)
{
    std::lock_guard guard(mutex);
    if (!pid)
        globalFailure = error;
    else if (auto setting = settingOf(*pid, true)) {
        // Marks the failure as the application's own, so it replaces the one for all applications.
        setting->hasOwnFailure = true;
        setting->failure = error;
    }
}

// For one application the setting is kept, not erased: zero latency and an own, empty failure
// shield it from the global values. With a global latency of 2 s, pid 500 then answers at once
// while the others still take 2 s.
void SimAccessibility::setAXNormal(std::optional<std::int32_t> pid)
{
    std::lock_guard guard(mutex);
    if (pid) {
        if (auto setting = settingOf(*pid, true)) {
            setting->latency = Duration::zero();
            setting->hasOwnFailure = true;
            setting->failure.reset();
        }
        return;
    }
    globalLatency = Duration::zero();
    globalFailure.reset();
    appSettings.clear();
}

Duration SimAccessibility::messagingTimeout() const
{
    std::lock_guard guard(mutex);
    return timeout;
}

SimAccessibility::AXStats SimAccessibility::axStats() const
{
    std::lock_guard guard(mutex);
    return stats;
}

// Clears the counters of calls, visited nodes and time-outs; the prompt count and the latency
// settings stay.
void SimAccessibility::resetAXStats()
{
    std::lock_guard guard(mutex);
    stats = {};
}

// The pointer leads into `appSettings`, so use it under the lock and not after `setAXNormal` has
// cleared the map.
SimAccessibility::AppSetting* SimAccessibility::settingOf(std::int32_t pid, bool makes)
{
    auto element = apps.appElement(pid);
    if (!element)
        return nullptr;
    // A newly made entry has no latency and no failure of its own, so it changes nothing until a
    // caller fills it.
    if (makes)
        return &appSettings[element->id()];
    auto it = appSettings.find(element->id());
    return it == appSettings.end() ? nullptr : &it->second;
}

// Latency and failure are overridden separately. With 1 s and an error set globally and 3 s set
// for the application, a call costs 3 s and still fails with the global error. A pid that does not
// run gets the global values.
SimAccessibility::CallCost SimAccessibility::callCost(std::int32_t pid)
{
    CallCost cost{globalLatency, globalFailure};
    if (auto setting = settingOf(pid, false)) {
        if (setting->latency)
            cost.latency = *setting->latency;
        // Tested through the flag because an empty own failure has a meaning: it cancels the
        // global one.
        if (setting->hasOwnFailure)
            cost.failure = setting->failure;
    }
    return cost;
}

} // namespace quarrow::sim
