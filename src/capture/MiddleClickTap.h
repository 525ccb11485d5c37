#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Events.h"
#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace quarrow {

/// Posts the events again at the session's taps, in order, each marked with `ownEventMarker`.
void replayAsOwn(EventTaps& taps, std::vector<InputEvent> events);

/** The program's only source of global input: a mouse tap that sees every left, right and middle-button press and
    release (and middle-button drags) of the login session, and a keyboard tap that sees key presses while the panel
    wants them. For each event of interest it asks one handler whether to swallow it; a tap the system switches off is
    switched on again at once.

    Both taps are active filters at the head of the session's taps; their callbacks run on the main queue, one event
    at a time, so the handler must answer at once. Main queue only. A stopped object is not started again. */
class MiddleClickTap final {
public:
    /// Answers true to swallow the event; may change the event it lets pass (the click router clears modifier
    /// flags of clicks on the program's own windows).
    using Handler = std::function<bool(EventType type, InputEvent& event)>;

    /// The types the mouse tap sees, in this order.
    static constexpr EventType mouseTypes[]
        = {EventType::otherMouseDown, EventType::otherMouseDragged, EventType::otherMouseUp, EventType::leftMouseDown,
            EventType::leftMouseUp, EventType::rightMouseDown, EventType::rightMouseUp};
    /// The types the keyboard tap sees.
    static constexpr EventType keyTypes[] = {EventType::keyDown};

    /// `runtime` tells whether a tap callback runs on the main thread; the handler is asked only there.
    MiddleClickTap(EventTaps& taps, LogHub& logs, const Runtime& runtime, Handler handler);
    /// Stops first: no tap outlives this object.
    ~MiddleClickTap();
    MiddleClickTap(const MiddleClickTap&) = delete;
    MiddleClickTap& operator=(const MiddleClickTap&) = delete;

    /** Installs the taps, the mouse tap enabled and the keyboard tap disabled. False only when the mouse tap cannot
        be made (the accessibility permission is missing, or another program holds the middle button); a missing
        keyboard tap is logged and tolerated. Answers true at once when already started; a start that failed may be
        tried again. */
    bool start();
    /// Switches off and removes both taps. `watchingKeys` keeps its value.
    void stop();

    bool watchingKeys() const { return isWatchingKeys; }
    /// Key presses reach the handler only while this is on: a change enables or disables the keyboard tap.
    void setWatchingKeys(bool isOn);

    /** One event as the taps see it: the event to pass on, or nothing to swallow it. Own events, buttons other than
        the middle one and key presses while keys are not watched pass without asking the handler; a tap-disabled
        notice switches the taps on again. Allocates nothing before the handler is called. The taps call this only on
        the main thread: a callback that arrives anywhere else passes its event and logs the fault. */
    std::optional<InputEvent> handle(EventType type, const InputEvent& event);

    bool hasMouseTap() const { return mouseTap != nullptr; }
    bool hasKeyTap() const { return keyTap != nullptr; }

    /// The mask of a list of types: bit n for type n; types numbered 64 and above add nothing.
    template <std::size_t N> static constexpr EventMask maskOf(const EventType (&types)[N])
    {
        EventMask mask = 0;
        for (auto type : types)
            mask |= eventMaskBit(type);
        return mask;
    }

private:
    /// A new tap for the mask, disabled; null when the system refuses it.
    std::shared_ptr<EventTap> makeTap(EventMask mask);

    EventTaps& taps;
    Log log;
    const Runtime& runtime;
    Handler handler;
    std::shared_ptr<EventTap> mouseTap;
    std::shared_ptr<EventTap> keyTap;
    bool isWatchingKeys = false;
    /// What the tap callbacks reach this object through; once it ends, a late callback passes events.
    Lifetime lifetime;
};

} // namespace quarrow
