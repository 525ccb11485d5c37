#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/Duration.h"
#include "platform/Events.h"

namespace quarrow {

/// The device an event froze until the taps' callbacks answer it; none for an event seen after the fact.
enum class X11FrozenDevice { none, pointer, keyboard };

/** The watchdog over the devices frozen for the callbacks' answer. The pointer and the keyboard freeze apart, so
    each has its own record and its own limit: a device not answered within `limit` of its freezing is let go by the
    reader. Whoever answers a device first (the main queue with the callbacks' answer, or the reader when that is
    late) claims its answer flag; the other then leaves the device alone. Reader's queue only. */
class X11FrozenDevices final {
public:
    /// Set by whoever answers a frozen device first.
    using Answer = std::shared_ptr<std::atomic<bool>>;
    /// How long a device may stay frozen waiting for the callbacks' answer.
    static constexpr auto limit = std::chrono::milliseconds(1000);

    struct Late {
        X11FrozenDevice device;
        /// The type of the event that froze it.
        EventType type;
    };

    /// `device` froze at `now` for an event of `type`: the flag its answer sets.
    Answer freeze(X11FrozenDevice device, EventType type, MonotonicTime now);
    /// How long the reader may wait, at most `longest` milliseconds, before a frozen device's limit passes.
    int waitMilliseconds(MonotonicTime now, int longest) const;
    /// Claims the answer of each device whose limit has passed unanswered, and forgets the devices answered.
    std::vector<Late> takeLate(MonotonicTime now);
    /// Claims the answer of every device still frozen and unanswered.
    std::vector<X11FrozenDevice> takeUnanswered();

private:
    struct Frozen {
        X11FrozenDevice device;
        /// The answer the device waits for; empty while the device is not frozen.
        Answer answered;
        EventType type = EventType::null;
        MonotonicTime since{};
    };
    Frozen& of(X11FrozenDevice device) { return frozen[device == X11FrozenDevice::pointer ? 0 : 1]; }

    std::array<Frozen, 2> frozen{Frozen{X11FrozenDevice::pointer, nullptr, EventType::null, MonotonicTime{}},
        Frozen{X11FrozenDevice::keyboard, nullptr, EventType::null, MonotonicTime{}}};
};

} // namespace quarrow
