/*
 * Asks the X server afresh for each pointer reading and keeps nothing between calls, so a location
 * and a button state read one after the other may belong to different moments. When the query
 * fails, the callers fall back to a default point or to no buttons.
 */
#include "host/linux/X11InputState.h"

#include <chrono>

#include <X11/Xlib.h>

namespace quarrow {
namespace {

struct PointerReading {
    int rootX = 0;
    int rootY = 0;
    unsigned int mask = 0;
};

// Empty when the pointer is on another X screen than this root window.
std::optional<PointerReading> readPointer(const X11Connection& x11)
{
    Window rootReturn = None;
    Window child = None;
    PointerReading reading;
    int windowX = 0;
    int windowY = 0;
    if (!XQueryPointer(x11.display(), x11.root(), &rootReturn, &child, &reading.rootX, &reading.rootY, &windowX,
            &windowY, &reading.mask))
        return std::nullopt;
    return reading;
}

} // namespace

Point X11InputState::pointerLocation() const
{
    auto reading = readPointer(x11);
    if (!reading)
        return {};
    return x11.toGlobal(reading->rootX, reading->rootY);
}

std::uint32_t X11InputState::pressedMouseButtons() const
{
    auto reading = readPointer(x11);
    if (!reading)
        return 0;
    std::uint32_t buttons = 0;
    if (reading->mask & Button1Mask)
        buttons |= pressedButton::left;
    // X counts the middle button as 2 and the right one as 3.
    if (reading->mask & Button3Mask)
        buttons |= pressedButton::right;
    if (reading->mask & Button2Mask)
        buttons |= pressedButton::middle;
    return buttons;
}

Duration X11InputState::doubleClickInterval() const
{
    return std::chrono::milliseconds(400);
}

} // namespace quarrow
