/*
 * Resolves a point to an element in three stages: choose the application, choose its top-level
 * element, then descend child by child. Each stage owns the reference it carries and releases it
 * when it moves on, and the last one goes into the returned element. A failure during the descent
 * does not fail the hit: the deepest element reached so far is the answer.
 */
#include "host/linux/AtspiHitTest.h"

#include <cmath>

#include "host/linux/AtspiBus.h"
#include "host/linux/AtspiCall.h"
#include "host/linux/AtspiTree.h"
#include "host/linux/X11Connection.h"
#include "host/linux/X11WindowList.h"

namespace quarrow {

using AtspiCall::fail;
using AtspiCall::ok;

namespace {

/// How deep the hit test descends below a top-level element.
constexpr int hitTestDepth = 64;

} // namespace

AtspiHitTest::AtspiHitTest(AtspiBus& bus, const X11Connection& x11, const X11WindowList& windows, bool framesOnly)
    : bus(bus)
    , x11(x11)
    , windows(windows)
    , framesOnly(framesOnly)
{
}

AXResult<AXElement> AtspiHitTest::elementAt(const AtspiRef& root, Point point)
{
    AtspiAccessible* app = nullptr;
    std::optional<WindowInfo> window;
    if (root.isSystemWide && framesOnly) {
        auto* frame = bus.activeFrame();
        if (!frame)
            return fail(AXError::noValue);
        app = atspi_accessible_get_application(frame, nullptr);
        g_object_unref(frame);
    } else if (root.isSystemWide) {
        window = windows.windowAt(point);
        if (!window || !window->ownerPid)
            return fail(AXError::noValue);
        app = bus.applicationOf(*window->ownerPid);
    } else if (root.accessible) {
        // Takes a reference of its own, so that `app` can be released the same way whichever
        // branch supplied it.
        app = static_cast<AtspiAccessible*>(g_object_ref(root.accessible));
    }
    // Null here means the window's process has no application on the bus, the active frame gave
    // none, or the root refers to nothing.
    if (!app)
        return fail(AXError::cannotComplete);
    // The top-level element under the point: the active one first, for windows that overlap.
    AXError failure = AXError::success;
    AtspiAccessible* top = nullptr;
    bool isTopActive = false;
    for (auto* window : AtspiTree::children(app, 0, 256, failure)) {
        auto frame = AtspiTree::frameOf(x11, window);
        const bool isActive = AtspiTree::hasState(window, ATSPI_STATE_ACTIVE);
        // The first match is kept unless a later one is active. With matches A (inactive), B
        // (active), C (inactive), A is taken, B replaces it and C is released; with no active
        // match A stays.
        if (frame && frame->contains(point) && AtspiTree::hasState(window, ATSPI_STATE_SHOWING)
            && (!top || (isActive && !isTopActive))) {
            if (top)
                g_object_unref(top);
            top = window;
            isTopActive = isActive;
        } else {
            g_object_unref(window);
        }
    }
    // `window` is the X window again, not the loop's variable. It is set only for a system-wide
    // hit without `framesOnly`, so other hits skip the match by name.
    if (!top && window) {
        // GTK 4 gives its elements' places relative to their window (and marks its top-levels visible, not showing):
        // the top-level is the visible one named like the X window under the point, and the hit goes no deeper.
        for (auto* candidate : AtspiTree::children(app, 0, 256, failure)) {
            auto name = AtspiCall::takeText(atspi_accessible_get_name(candidate, nullptr));
            if (!top && name && name == window->name && AtspiTree::hasState(candidate, ATSPI_STATE_VISIBLE))
                top = candidate;
            else
                g_object_unref(candidate);
        }
        g_object_unref(app);
        if (!top)
            return fail(failure == AXError::success ? AXError::noValue : failure);
        return ok(bus.wrap(top));
    }
    g_object_unref(app);
    if (!top)
        return fail(failure == AXError::success ? AXError::noValue : failure);
    // AT-SPI is asked in root window coordinates, while `childContaining` below takes the original
    // point; the two must not be swapped.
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
        // The component may name no child or fail; the children's own frames are then tried before
        // the descent ends.
        if (!child)
            child = AtspiTree::childContaining(x11, current, point);
        if (!child)
            break;
        auto* object = ATSPI_OBJECT(child);
        auto* currentObject = ATSPI_OBJECT(current);
        // The answer may be the current element itself, possibly as another object, so application
        // and path are compared too. Without this the loop would repeat the same element until the
        // depth limit.
        if (child == current
            || (object->app == currentObject->app && g_strcmp0(object->path, currentObject->path) == 0)) {
            g_object_unref(child);
            break;
        }
        g_object_unref(current);
        current = child;
    }
    return ok(bus.wrap(current));
}

} // namespace quarrow
