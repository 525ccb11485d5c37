#pragma once

#include "host/linux/X11Connection.h"
#include "platform/Events.h"

namespace quarrow {

/** The pointer and its buttons as the X server reports them. The double-click interval is the desktop's usual
    400 ms (the GTK and Qt default). Safe from any queue. */
class X11InputState final : public InputState {
public:
    explicit X11InputState(X11Connection& connection)
        : x11(connection)
    {
    }
    Point pointerLocation() const override;
    std::uint32_t pressedMouseButtons() const override;
    Duration doubleClickInterval() const override;

private:
    X11Connection& x11;
};

} // namespace quarrow
