#include "host/linux/AtspiAccessibility.h"

#include <algorithm>

#include <atspi/atspi.h>

#include "host/linux/AtspiActions.h"
#include "host/linux/AtspiAttributes.h"
#include "host/linux/AtspiBus.h"
#include "host/linux/AtspiCall.h"
#include "host/linux/AtspiHitTest.h"
#include "host/linux/AtspiRef.h"
#include "host/linux/AtspiTree.h"
#include "host/linux/X11WindowList.h"
#include "host/linux/X11Workspace.h"

namespace quarrow {

using AtspiCall::fail;
using AtspiCall::ok;

/// The parts of the interface, each on the one bus connection.
class AtspiAccessibility::Impl {
public:
    Impl(X11Connection& x11, std::unique_ptr<AtspiBus> bus, bool framesOnly)
        : windows(x11)
        , workspace(x11)
        , bus(std::move(bus))
        , attributes(*this->bus, x11, workspace, framesOnly)
        , hitTest(*this->bus, x11, windows, framesOnly)
        , actions(workspace, framesOnly ? this->bus.get() : nullptr)
    {
    }

    X11WindowList windows;
    X11Workspace workspace;
    std::unique_ptr<AtspiBus> bus;
    AtspiAttributes attributes;
    AtspiHitTest hitTest;
    AtspiActions actions;
};

std::unique_ptr<AtspiAccessibility> AtspiAccessibility::open(X11Connection& x11)
{
    auto bus = AtspiBus::open();
    if (!bus)
        return nullptr;
    return std::unique_ptr<AtspiAccessibility>(
        new AtspiAccessibility(std::make_unique<Impl>(x11, std::move(bus), false)));
}

std::unique_ptr<AtspiAccessibility> AtspiAccessibility::openOnWayland(X11Connection& x11)
{
    auto bus = AtspiBus::open();
    if (!bus)
        return nullptr;
    return std::unique_ptr<AtspiAccessibility>(
        new AtspiAccessibility(std::make_unique<Impl>(x11, std::move(bus), true)));
}

std::optional<std::int32_t> AtspiAccessibility::activeProcess()
{
    std::lock_guard guard(impl->bus->lock());
    auto* frame = impl->bus->activeFrame();
    if (!frame)
        return std::nullopt;
    GError* error = nullptr;
    const auto pid = static_cast<std::int32_t>(atspi_accessible_get_process_id(frame, &error));
    g_object_unref(frame);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return pid;
}

std::vector<RunningApplication> AtspiAccessibility::applications()
{
    std::lock_guard guard(impl->bus->lock());
    std::vector<RunningApplication> result;
    for (auto* app : impl->bus->applications()) {
        GError* error = nullptr;
        const auto pid = static_cast<std::int32_t>(atspi_accessible_get_process_id(app, &error));
        auto name = AtspiCall::takeText(atspi_accessible_get_name(app, nullptr));
        if (!error && pid > 0)
            result.push_back(
                RunningApplication{.pid = pid, .bundleIdentifier = std::nullopt, .name = name.value_or("")});
        if (error)
            g_error_free(error);
        g_object_unref(app);
    }
    return result;
}

AtspiAccessibility::AtspiAccessibility(std::unique_ptr<Impl> impl)
    : impl(std::move(impl))
{
}

// Defined here because destroying the implementation needs its complete type.
AtspiAccessibility::~AtspiAccessibility() = default;

AXElement AtspiAccessibility::systemWide()
{
    return impl->bus->systemWide();
}

AXElement AtspiAccessibility::application(std::int32_t pid)
{
    std::lock_guard guard(impl->bus->lock());
    return impl->bus->application(pid);
}

AXError AtspiAccessibility::setMessagingTimeout(const AXElement& element, double seconds)
{
    auto* ref = AtspiRef::of(element);
    if (!ref)
        return AXError::illegalArgument;
    impl->bus->setTimeout(*ref, seconds);
    return AXError::success;
}

AXResult<AXElement> AtspiAccessibility::elementAtPosition(const AXElement& root, float x, float y)
{
    auto* ref = AtspiRef::of(root);
    if (!ref)
        return fail(AXError::illegalArgument);
    std::lock_guard guard(impl->bus->lock());
    impl->bus->useTimeoutOf(*ref);
    return impl->hitTest.elementAt(*ref, Point{x, y});
}

AXResult<std::int32_t> AtspiAccessibility::pid(const AXElement& element)
{
    auto* ref = AtspiRef::of(element);
    if (!ref)
        return fail(AXError::illegalArgument);
    if (ref->processId != 0)
        return ok(ref->processId);
    if (!ref->accessible)
        return fail(AXError::invalidUIElement);
    std::lock_guard guard(impl->bus->lock());
    impl->bus->useTimeoutOf(*ref);
    GError* error = nullptr;
    const auto pid = atspi_accessible_get_process_id(ref->accessible, &error);
    if (error)
        return fail(AtspiCall::errorOf(error));
    return ok(static_cast<std::int32_t>(pid));
}

AXResult<AXValue> AtspiAccessibility::copyAttribute(const AXElement& element, const std::string& name)
{
    auto* ref = AtspiRef::of(element);
    if (!ref)
        return fail(AXError::illegalArgument);
    std::lock_guard guard(impl->bus->lock());
    impl->bus->useTimeoutOf(*ref);
    return impl->attributes.read(*ref, name);
}

// Reads the names one after another, taking the lock for each, so the values are not one snapshot
// and the element may change between them. Results stand in the order of the names.
AXResult<std::vector<AXResult<AXValue>>> AtspiAccessibility::copyMultipleAttributes(
    const AXElement& element, const std::vector<std::string>& names)
{
    if (names.empty())
        return fail(AXError::illegalArgument);
    std::vector<AXResult<AXValue>> values;
    for (const auto& name : names) {
        auto value = copyAttribute(element, name);
        // These errors concern the element as a whole, so the remaining names are not tried; after
        // a time-out, each might wait just as long. Other errors, such as an unsupported
        // attribute, stay in the list at their place.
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
    std::lock_guard guard(impl->bus->lock());
    auto accessible = impl->bus->live(element);
    if (!accessible)
        return fail(*accessible.error);
    AXError failure = AXError::success;
    auto list = AtspiTree::children(*accessible.value, index, maxCount, failure);
    if (failure != AXError::success)
        return fail(failure);
    return ok(impl->bus->wrapAll(list));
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
    std::lock_guard guard(impl->bus->lock());
    auto accessible = impl->bus->live(element);
    if (!accessible)
        return fail(*accessible.error);
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(*accessible.value, &error);
    if (error)
        return fail(AtspiCall::errorOf(error));
    return ok(static_cast<std::size_t>(std::max(count, 0)));
}

AXError AtspiAccessibility::setAttribute(const AXElement& element, const std::string& name, const AXValue& value)
{
    std::lock_guard guard(impl->bus->lock());
    auto accessible = impl->bus->live(element);
    if (!accessible)
        return *accessible.error;
    return impl->actions.write(*accessible.value, name, value);
}

AXError AtspiAccessibility::performAction(const AXElement& element, const std::string& action)
{
    std::lock_guard guard(impl->bus->lock());
    auto accessible = impl->bus->live(element);
    if (!accessible)
        return *accessible.error;
    return impl->actions.perform(*accessible.value, action);
}

bool AtspiAccessibility::isProcessTrusted(bool)
{
    std::lock_guard guard(impl->bus->lock());
    return impl->bus->answers();
}

} // namespace quarrow
