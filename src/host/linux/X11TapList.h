#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Duration.h"
#include "platform/Events.h"

namespace quarrow {

class X11Tap;

/** The taps of the X11 event taps in the order their callbacks run. It holds them weakly: a tap the caller lets go
    drops out. Any queue, but the callbacks run on the queue of `dispatch` and `disableLate`. */
class X11TapList final {
public:
    /// `onChanged` runs on the queue of the change whenever a tap is switched on or off or invalidated.
    explicit X11TapList(std::function<void()> onChanged);
    X11TapList(const X11TapList&) = delete;
    X11TapList& operator=(const X11TapList&) = delete;

    /// Adds a tap at the head (its callback runs first) or at the tail.
    void add(const std::shared_ptr<X11Tap>& tap, bool atHead);
    /// The types the enabled taps want, together.
    EventMask wantedTypes() const;
    /** Runs an event through the enabled taps that want its type, in order: each sees what the one before passed
        on, a listener's answer is ignored. True when a tap swallowed it. */
    bool dispatch(EventType type, const InputEvent& event) const;
    /// Switches off the enabled taps that want `type`, then tells each with a tap-disabled-by-timeout notice.
    void disableLate(EventType type, MonotonicTime now) const;
    /// A tap changed: runs `onChanged`.
    void changed() const;

private:
    /// The enabled taps that want an event of `type`, in order.
    std::vector<std::shared_ptr<X11Tap>> enabledFor(EventType type) const;

    const std::function<void()> onChanged;
    mutable std::mutex guard;
    std::vector<std::weak_ptr<X11Tap>> taps;
};

} // namespace quarrow
