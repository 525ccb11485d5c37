#pragma once

#include "host/linux/AtspiRef.h"
#include "platform/Accessibility.h"
#include "platform/Geometry.h"

namespace quarrow {

class AtspiBus;
class X11Connection;
class X11WindowList;

/** Finds the element under a point. From the system-wide element: the X window under the point, its process's
    accessible application, that application's top-level element under the point (the active one where windows
    overlap), then the deepest element under the point. From an application: the same, from its top-level elements.
    A GTK 4 application reports its elements' places relative to their window: there the hit is the top-level
    element named like the X window under the point. The caller holds the bus's lock and has applied the root's
    time-out. */
class AtspiHitTest final {
public:
    /// Everything referred to must outlive the hit test.
    /// With `framesOnly` (a Wayland session, whose XWayland shows no other application's windows) a hit from the
    /// system-wide element is looked for in the application whose top-level the bus marks active.
    AtspiHitTest(AtspiBus& bus, const X11Connection& x11, const X11WindowList& windows, bool framesOnly = false);

    /// The element under `point` (global points) below `root`; `noValue` where nothing is, `cannotComplete` when
    /// the application under the point is not on the bus.
    AXResult<AXElement> elementAt(const AtspiRef& root, Point point);

private:
    AtspiBus& bus;
    const X11Connection& x11;
    const X11WindowList& windows;
    bool framesOnly;
};

} // namespace quarrow
