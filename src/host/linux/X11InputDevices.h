#pragma once

#include <optional>

namespace quarrow {

class X11Connection;

/// The input devices of an X server that the event taps read and post through.
struct X11InputDevices {
    /// The major opcode of XInput 2's events.
    int xiOpcode = 0;
    /// The pointer the connection's core requests use.
    int masterPointer = 0;
    /// The slave devices XTest input comes from; -1 when the server names none.
    int xtestPointer = -1;
    int xtestKeyboard = -1;
    /// Escape's key code on the server's keyboard; 0 when it has none.
    unsigned char escapeKeyCode = 0;

    /// Asks the server; absent when it lacks XInput 2.2 or XTest, or has no master pointer. A few round trips.
    static std::optional<X11InputDevices> query(X11Connection& x11);
};

} // namespace quarrow
