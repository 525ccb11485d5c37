#pragma once

#include <string>

#include <atspi/atspi.h>

#include "host/linux/AtspiRef.h"
#include "platform/Accessibility.h"

namespace quarrow {

class AtspiBus;
class X11Connection;
class X11Workspace;

/** Reads the attributes of AT-SPI elements in the names the accessibility interface speaks (see
    `AtspiAccessibility`): roles, texts, values, the tree, states, frames and what is focused. The caller holds the
    bus's lock and has applied the element's time-out. */
class AtspiAttributes final {
public:
    /// Everything referred to must outlive the reader.
    /// With `framesOnly` the active window is the top-level the accessibility bus marks active: the X11 display
    /// shows no other application's windows (a Wayland session's XWayland).
    AtspiAttributes(AtspiBus& bus, const X11Connection& x11, const X11Workspace& workspace, bool framesOnly = false);

    /// The attribute's value; `attributeUnsupported` for a name this interface does not know, `noValue` for one the
    /// element has no value of.
    AXResult<AXValue> read(const AtspiRef& ref, const std::string& name);

private:
    /// The application's window marked active; a new reference, or null.
    AtspiAccessible* activeWindow(AtspiAccessible* app);
    /** For applications that mark no top-level active (GTK 4): the visible top-level named like the active X window,
        when that window is the application's; a new reference, or null. */
    AtspiAccessible* activeWindowByName(AtspiAccessible* app);
    /// The application of the active X window; a new reference, or null.
    AtspiAccessible* frontApplication();

    AtspiBus& bus;
    const X11Connection& x11;
    const X11Workspace& workspace;
    bool framesOnly;
};

} // namespace quarrow
