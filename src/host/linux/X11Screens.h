#pragma once

#include "host/linux/X11Connection.h"
#include "platform/Screens.h"

namespace quarrow {

/** The monitors XRandR reports, the primary one first. The visible frame leaves out what the window manager keeps
    for panels (_NET_WORKAREA), where it says. Safe from any queue. */
class X11Screens final : public Screens {
public:
    explicit X11Screens(X11Connection& connection)
        : x11(connection)
    {
    }
    std::vector<Screen> screens() const override;

private:
    X11Connection& x11;
};

} // namespace quarrow
