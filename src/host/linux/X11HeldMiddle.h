#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/Events.h"

namespace quarrow {

/** A middle press the taps' callbacks swallowed, from their answer until they have decided its release. The server
    took the press and will take its release from the taps; a press posted meanwhile reaches the application only
    if it is followed there by a release the taps post themselves. The server drops a press of a button that is
    still down: middle-button events posted before the kept press's release has reached the taps are kept back and
    posted once that release is decided. Any queue. */
class X11HeldMiddle final {
public:
    /// The callbacks answered a middle press: a swallowed one is held, and its drags and release reach the taps.
    void answered(bool isSwallowed);
    /// Whether the held press's button is still down at the server: its drags and release reach the taps.
    bool isHolding() const { return isHoldingMiddle; }
    /// The held press's release reached the taps: the button is up at the server from here on.
    void released() { isHoldingMiddle = false; }
    /// Whether an event about to be posted waits for the held press's release to be decided; when it does not, a
    /// middle press or release is noted as what the application holds.
    bool keepsBack(const InputEvent& event);
    /// The callbacks decided the held press's release (swallowed or passed): what to post now, in order.
    std::vector<InputEvent> releaseDecided(const InputEvent& release, bool isSwallowed);

private:
    /// Whether the middle button's press was kept, so that its drags and release reach the taps.
    std::atomic<bool> isHoldingMiddle{false};
    std::mutex guard;
    bool isHeld = false;
    /// A press was posted after the button came up at the server: the application holds it until a release.
    bool isPressPosted = false;
    /// Middle-button events posted while the button was still down at the server, in order.
    std::vector<InputEvent> keptBack;
};

} // namespace quarrow
