#pragma once

#include <array>
#include <atomic>

#include "platform/Duration.h"
#include "platform/Events.h"
#include "platform/Log.h"

namespace quarrow {

class Clock;
class X11Connection;

/** Posts events through XTest, and knows them again when they come back. XTest carries no marker: the poster counts
    the marked presses and releases it sent, by X button, and the reader takes one from the count for each event of
    the XTest device it sees; a count the server has not answered within two seconds (it dropped the event) is
    forgotten. Any queue. */
class X11EventPoster final {
public:
    /// `x11` is the taps' own connection; it and `clock` must outlive this object.
    X11EventPoster(X11Connection& x11, const Clock& clock, Log log);
    X11EventPoster(const X11EventPoster&) = delete;
    X11EventPoster& operator=(const X11EventPoster&) = delete;

    /** Mouse events move the pointer to the event's location and press or release its button; key events press or
        release the key with the modifier keys of its flags. False when nothing was sent (a key X11 has no
        counterpart of, logged, or a type that is not posted); the requests are then left unflushed. */
    bool send(const InputEvent& event);
    /// Whether a press (or release) of X button `button` from the XTest device is the next of the marked ones sent
    /// and not seen yet.
    bool takeOwn(unsigned int button, bool isPress);

private:
    X11Connection& x11;
    const Clock& clock;
    Log log;
    /// Marked presses and releases posted and not seen yet, by X button. A released middle press reaches the
    /// application, never the taps: only its press is counted.
    std::array<std::atomic<int>, 16> ownPresses{};
    std::array<std::atomic<int>, 16> ownReleases{};
    /// When a marked event was last sent, on the monotonic clock.
    std::atomic<MonotonicTime> ownSentAt{};
};

} // namespace quarrow
