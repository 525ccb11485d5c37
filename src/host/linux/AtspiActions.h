#pragma once

#include <string>

#include <atspi/atspi.h>

#include "platform/Accessibility.h"

namespace quarrow {

class AtspiBus;
class X11Workspace;

/** What the accessibility interface changes in other applications: the attributes it writes (an editable text's
    whole text, the focus, the selection, the front application) and the actions it performs. The caller holds the
    bus's lock and has applied the element's time-out. */
class AtspiActions final {
public:
    /** `workspace` activates applications' windows; it must outlive this object. With `activeFrames` (a Wayland
        session, where no client raises another's window) an application counts as activated when the bus marks one
        of its top-levels active, and as refused otherwise. */
    explicit AtspiActions(X11Workspace& workspace, AtspiBus* activeFrames = nullptr);

    /** Writes "AXValue" (text that is not UTF-8 is `illegalArgument`: the bus cannot carry it), "AXFocused",
        "AXSelected" or "AXFrontmost" (each only true); `attributeUnsupported` for any other name. */
    AXError write(AtspiAccessible* accessible, const std::string& name, const AXValue& value);
    /** "AXRaise" activates the application's front window; "AXPress" performs the first of "click", "press",
        "activate" the element has; any other name the action of exactly that name. */
    AXError perform(AtspiAccessible* accessible, const std::string& action);

private:
    bool activate(std::int32_t pid);

    X11Workspace& workspace;
    AtspiBus* activeFrames;
};

} // namespace quarrow
