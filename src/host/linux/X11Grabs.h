#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "host/linux/X11InputDevices.h"
#include "platform/Events.h"
#include "platform/Log.h"

namespace quarrow {

class X11Connection;
class X11TapList;

/** What the event taps hold on the server for the taps that are enabled: the middle button's passive synchronous
    grab (through XInput 2), the raw button events of the left and right buttons, and the synchronous key grab of
    Escape without modifiers. Brought in line on the reader's queue; asked about from any queue. */
class X11Grabs final {
public:
    /// The types a tap sees through the middle button's grab.
    static constexpr EventMask middleTypes = eventMaskBit(EventType::otherMouseDown)
        | eventMaskBit(EventType::otherMouseUp) | eventMaskBit(EventType::otherMouseDragged);

    /// `x11` is the taps' own connection and must outlive this object; `flush` sends requests made off the reader's
    /// queue.
    X11Grabs(X11Connection& x11, const X11InputDevices& devices, Log log, std::function<void()> flush);
    X11Grabs(const X11Grabs&) = delete;
    X11Grabs& operator=(const X11Grabs&) = delete;

    /// The taps changed: not installed until `update` has brought the grabs in line.
    void tapsChanged();
    /** Asks for and lets go what the taps want now, unless nothing changed since the last time it all took. A
        middle grab the server refuses is asked for again at the next call, and logged once per change of the taps.
        Reader's queue; waits for the server. */
    void update(const X11TapList& taps);
    /// Whether what the enabled taps need is in place on the server.
    bool installed() const { return isInstalled.load(); }
    /** Whether the middle button's grabs can be had: no other client holds XInput 2's (this connection may) or the
        core protocol's. What is taken to find out is let go again at once. A refusal is logged. Any queue; a few
        round trips to the server. */
    bool canGrabMiddle();

private:
    struct Set {
        bool middle = false;
        bool raw = false;
        bool escape = false;
        friend bool operator==(const Set&, const Set&) = default;
    };

    /// Asks for the middle button's passive grab on the root window; false when the server refuses it. `guard`.
    bool grabMiddle();
    void ungrabMiddle();
    /// Logs that the middle button's grab was refused.
    void logMiddleRefused();

    X11Connection& x11;
    const X11InputDevices devices;
    Log log;
    const std::function<void()> flush;

    std::atomic<bool> isInstalled{false};
    std::atomic<unsigned> changes{0};
    /// The reader's own: the change last brought in line, and the one whose refusal was last logged.
    unsigned appliedChanges = 0;
    unsigned loggedFailureAt = ~0u;
    /// Held while grabs are asked for or let go, and over `applied`.
    std::mutex guard;
    Set applied;
};

} // namespace quarrow
