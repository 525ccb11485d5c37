#include "sim/SimAccessibility.h"

#include "platform/Runtime.h"
#include "sim/ElementNode.h"
#include "sim/World.h"

#include <algorithm>
#include <mutex>

namespace quarrow::sim {
namespace {

/// The id space of handles to applications that do not run: apart from every node's.
constexpr std::uint64_t absentAppIds = std::uint64_t{1} << 63;

bool isListRole(const std::string& role)
{
    return role == "AXOutline" || role == "AXTable" || role == "AXList" || role == "AXBrowser";
}

bool isTextRole(const std::string& role)
{
    return role == "AXTextField" || role == "AXTextArea" || role == "AXComboBox" || role == "AXSearchField";
}

bool isFocusableRole(const std::string& role)
{
    return isTextRole(role) || isListRole(role) || role == "AXWindow" || role == "AXSheet" || role == "AXButton"
        || role == "AXPopUpButton" || role == "AXScrollArea" || role == "AXGroup";
}

AXElementList handles(const std::vector<ElementNode*>& nodes)
{
    AXElementList out;
    out.reserve(nodes.size());
    for (auto node : nodes)
        out.push_back(node->handle());
    return out;
}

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
        if (isSelected || row.attribute("AXSelected"))
            row.setSelected(isSelected);
    });
}

} // namespace

SimAccessibility::SimAccessibility(World& world)
    : world(world)
{
}

AXElement SimAccessibility::systemWide()
{
    std::lock_guard guard(world.mutex);
    return world.systemWideNode->handle();
}

AXElement SimAccessibility::application(std::int32_t pid)
{
    std::lock_guard guard(world.mutex);
    if (auto app = world.appWithPid(pid))
        return app->element->handle();
    return AXElement(
        std::make_shared<SimElementRef>(std::weak_ptr<ElementNode>(), absentAppIds | static_cast<std::uint32_t>(pid)));
}

SimAccessibility::Target SimAccessibility::resolve(const AXElement& element) const
{
    if (element.isNull() || !dynamic_cast<const SimElementRef*>(element.ref()))
        return {nullptr, 0, AXError::illegalArgument};
    auto node = ElementNode::from(element);
    std::lock_guard guard(world.mutex);
    if (!node || !node->isAttached())
        return {nullptr, 0, AXError::invalidUIElement};
    return {node, node->pid(), AXError::success};
}

AXError SimAccessibility::setMessagingTimeout(const AXElement& element, double seconds)
{
    auto target = resolve(element);
    if (target.error != AXError::success)
        return target.error;
    if (seconds < 0)
        return AXError::illegalArgument;
    std::lock_guard guard(world.mutex);
    auto timeout = seconds > 0 ? std::optional<Duration>(quarrow::seconds(seconds)) : std::nullopt;
    if (target.node->kind() == ElementNode::Kind::systemWide)
        world.timeout = timeout.value_or(quarrow::seconds(6));
    else
        target.node->messagingTimeout = timeout;
    return AXError::success;
}

AXResult<std::int32_t> SimAccessibility::pid(const AXElement& element)
{
    auto target = resolve(element);
    if (target.error != AXError::success)
        return AXResult<std::int32_t>::failed(target.error);
    if (target.node->kind() == ElementNode::Kind::systemWide)
        return AXResult<std::int32_t>::failed(AXError::illegalArgument);
    return AXResult<std::int32_t>::of(target.pid);
}

AXError SimAccessibility::spend(std::int32_t pid, const std::shared_ptr<ElementNode>& node)
{
    World::CallCost cost;
    Duration limit;
    {
        std::lock_guard guard(world.mutex);
        cost = world.callCost(pid);
        limit = node->messagingTimeout.value_or(world.timeout);
        ++world.stats.calls;
    }
    auto& clock = world.runtime().clock();
    if (cost.latency > limit) {
        clock.sleepFor(limit);
        std::lock_guard guard(world.mutex);
        ++world.stats.timeouts;
        return AXError::cannotComplete;
    }
    if (cost.latency > Duration::zero())
        clock.sleepFor(cost.latency);
    return cost.failure.value_or(AXError::success);
}

AXError SimAccessibility::message(const AXElement& element, const std::function<AXError(ElementNode& node)>& answer)
{
    if (!world.isAccessibilityGranted())
        return AXError::apiDisabled;
    auto target = resolve(element);
    if (target.error != AXError::success)
        return target.error;
    auto pid = target.pid;
    if (target.node->kind() == ElementNode::Kind::systemWide)
        pid = world.frontmostPid();
    if (auto error = spend(pid, target.node); error != AXError::success)
        return error;
    std::lock_guard guard(world.mutex);
    if (!target.node->isAttached())
        return AXError::invalidUIElement;
    return answer(*target.node);
}

AXResult<AXElement> SimAccessibility::elementAtPosition(const AXElement& root, float x, float y)
{
    if (!world.isAccessibilityGranted())
        return AXResult<AXElement>::failed(AXError::apiDisabled);
    auto target = resolve(root);
    if (target.error != AXError::success)
        return AXResult<AXElement>::failed(target.error);
    auto kind = target.node->kind();
    if (kind != ElementNode::Kind::systemWide && kind != ElementNode::Kind::application)
        return AXResult<AXElement>::failed(AXError::illegalArgument);
    Point p{x, y};

    // The window decides which application answers; find it again once the answer has been paid for.
    auto windowAt = [&]() -> std::shared_ptr<World::WindowRecord> {
        auto found = world.recordAt(p);
        if (found && kind == ElementNode::Kind::application && found->pid != target.pid)
            return nullptr;
        return found;
    };
    std::int32_t answering = 0;
    {
        std::lock_guard guard(world.mutex);
        auto window = windowAt();
        if (!window)
            return AXResult<AXElement>::failed(AXError::noValue);
        answering = window->kind == World::WindowKind::menuBar ? world.frontmost : window->pid;
    }
    if (auto error = spend(answering, target.node); error != AXError::success)
        return AXResult<AXElement>::failed(error);

    std::lock_guard guard(world.mutex);
    auto window = windowAt();
    if (!window)
        return AXResult<AXElement>::failed(AXError::noValue);
    if (window->kind == World::WindowKind::menuBar) {
        auto app = world.appWithPid(world.frontmost);
        if (!app)
            return AXResult<AXElement>::failed(AXError::noValue);
        return AXResult<AXElement>::of(world.menuBarOf(*app).handle());
    }
    std::uint64_t visited = 0;
    auto& hit = window->root->deepestAt(p, visited);
    world.stats.nodesVisited += visited;
    return AXResult<AXElement>::of(hit.handle());
}

AXResult<AXValue> SimAccessibility::copyAttribute(const AXElement& element, const std::string& name)
{
    std::optional<AXValue> value;
    auto error = message(element, [&](ElementNode& node) {
        AXError readError = AXError::success;
        value = read(node, name, readError);
        return readError;
    });
    if (error != AXError::success)
        return AXResult<AXValue>::failed(error);
    return {std::move(value), AXError::success};
}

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
    return {std::move(values), AXError::success};
}

AXResult<std::size_t> SimAccessibility::attributeCount(const AXElement& element, const std::string& name)
{
    std::optional<std::size_t> count;
    auto error = message(element, [&](ElementNode& node) {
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

bool SimAccessibility::isProcessTrusted(bool prompt)
{
    bool trusted = false;
    std::function<void()> onPrompt;
    {
        std::lock_guard guard(world.mutex);
        trusted = world.isTrustedLocked();
        if (prompt && !trusted) {
            ++world.prompts;
            onPrompt = world.onPrompt;
        }
    }
    if (onPrompt)
        onPrompt();
    return trusted;
}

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

    switch (node.kind()) {
    case ElementNode::Kind::systemWide:
        if (name == "AXFocusedApplication") {
            auto app = world.appWithPid(world.frontmost);
            return element(app ? app->element.get() : nullptr);
        }
        if (name == "AXFocusedUIElement") {
            auto app = world.appWithPid(world.frontmost);
            return element(app && !app->focusedWindow.expired() ? world.focusedElement(app->pid) : nullptr);
        }
        break;
    case ElementNode::Kind::application: {
        auto app = world.appWithPid(node.pid());
        if (!app)
            return unsupported();
        auto focused = app->focusedWindow.lock();
        auto focusedWindow = focused && focused->kind == World::WindowKind::window ? focused->root.get() : nullptr;
        if (name == "AXWindows" || name == "AXChildren") {
            std::vector<ElementNode*> windows;
            for (const auto& window : world.zOrder)
                if (window->pid == app->pid && window->kind == World::WindowKind::window)
                    windows.push_back(window->root.get());
            if (name == "AXChildren") {
                if (auto desk = world.record(World::desktopId); desk && desk->pid == app->pid)
                    windows.push_back(desk->root.get());
                windows.push_back(&world.menuBarOf(*app));
            }
            return AXValue(handles(windows));
        }
        if (name == "AXFocusedWindow" || name == "AXMainWindow")
            return element(focusedWindow);
        if (name == "AXFocusedUIElement")
            return element(focused ? world.focusedElement(app->pid) : nullptr);
        if (name == "AXFrontmost")
            return AXValue(world.frontmost == app->pid);
        if (name == "AXMenuBar")
            return element(&world.menuBarOf(*app));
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
            return element(window == &node ? nullptr : window);
        }
        if (name == "AXFocused") {
            auto focused = world.focusedElement(node.pid());
            auto app = world.appWithPid(node.pid());
            auto window = world.recordOf(node);
            return AXValue(focused == &node && app && window && app->focusedWindow.lock() == window);
        }
        if (name == "AXMain" && node.kind() == ElementNode::Kind::window) {
            auto app = world.appWithPid(node.pid());
            return AXValue(app && app->focusedWindow.lock() == world.recordOf(node));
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
    auto keep = node.shared_from_this();
    if (node.onSetAttribute)
        if (auto answer = node.onSetAttribute(node, name, value))
            return *answer;

    auto flag = axBool(value);
    auto role = node.role();
    if (name == "AXFrontmost") {
        if (node.kind() != ElementNode::Kind::application)
            return AXError::attributeUnsupported;
        if (!flag)
            return AXError::illegalArgument;
        if (*flag)
            world.activateLocked(node.pid(), true);
        return AXError::success;
    }
    if (name == "AXMain") {
        if (node.kind() != ElementNode::Kind::window)
            return AXError::attributeUnsupported;
        if (!flag)
            return AXError::illegalArgument;
        if (*flag)
            world.raiseLocked(world.recordOf(node));
        return AXError::success;
    }
    if (name == "AXFocused") {
        if (node.kind() != ElementNode::Kind::element && node.kind() != ElementNode::Kind::window)
            return AXError::attributeUnsupported;
        if (!isFocusableRole(role) && !node.isSettable(name))
            return AXError::attributeUnsupported;
        if (!flag)
            return AXError::illegalArgument;
        auto window = world.recordOf(node);
        if (!window)
            return AXError::attributeUnsupported;
        if (*flag)
            world.focus(node);
        else if (window->focused.lock().get() == &node)
            window->focused.reset();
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
            selected.erase(std::remove(selected.begin(), selected.end(), node.handle()), selected.end());
            if (*flag)
                selected = {node.handle()};
            selectRows(*parent, selected);
        }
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
    if (auto current = node.attribute(name); current && current->index() != value.index())
        return AXError::illegalArgument;
    node.set(name, value);
    return AXError::success;
}

AXError SimAccessibility::act(ElementNode& node, const std::string& action)
{
    auto keep = node.shared_from_this();
    if (node.onAction)
        if (auto answer = node.onAction(node, action))
            return *answer;
    if (action == "AXRaise" && node.kind() == ElementNode::Kind::window) {
        if (auto window = world.recordOf(node))
            world.raiseLocked(window);
        return AXError::success;
    }
    return node.hasAction(action) ? AXError::success : AXError::actionUnsupported;
}

} // namespace quarrow::sim
