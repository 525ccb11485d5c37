#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Duration.h"
#include "platform/Geometry.h"

namespace quarrow {

/// The platform's event type numbers.
enum class EventType : std::uint32_t {
    null = 0,
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
    /// Sent to a tap's callback when the system switched the tap off because a callback was too slow.
    tapDisabledByTimeout = 0xFFFFFFFE,
    /// Sent to a tap's callback when the system switched the tap off because of user input (secure input).
    tapDisabledByUserInput = 0xFFFFFFFF,
};

/// A set of event types: bit n stands for the type numbered n.
using EventMask = std::uint64_t;

/// The mask bit of a type; types numbered 64 and above have none.
constexpr EventMask eventMaskBit(EventType type)
{
    auto n = static_cast<std::uint32_t>(type);
    return n < 64 ? EventMask{1} << n : EventMask{0};
}

/// Modifier flags of an event, as the platform's bits.
using EventFlags = std::uint64_t;

namespace eventFlag {
inline constexpr EventFlags capsLock = 0x0001'0000;
inline constexpr EventFlags shift = 0x0002'0000;
inline constexpr EventFlags control = 0x0004'0000;
inline constexpr EventFlags option = 0x0008'0000;
inline constexpr EventFlags command = 0x0010'0000;
inline constexpr EventFlags numericPad = 0x0020'0000;
inline constexpr EventFlags function = 0x0080'0000;
} // namespace eventFlag

/// Mouse button numbers as events carry them.
namespace mouseButton {
inline constexpr std::int64_t left = 0;
inline constexpr std::int64_t right = 1;
inline constexpr std::int64_t middle = 2;
} // namespace mouseButton

/** The value the program writes into the source user data of every event it posts again. The taps let such events
    pass untouched, so a click held back and replayed is not decided a second time. */
inline constexpr std::int64_t ownEventMarker = 0x5152'4F57;

/** One input event: what a tap sees and what can be posted. A plain value; a copy is an independent event. */
struct InputEvent {
    EventType type = EventType::null;
    /// Global screen points, origin at the top left of the main screen.
    Point location;
    /// The mouse button number (0 left, 1 right, 2 middle, 3 and up for other buttons).
    std::int64_t buttonNumber = 0;
    /// The platform's click state: 1 for a single click, 2 for the second press of a double-click, and so on.
    std::int64_t clickState = 0;
    EventFlags flags = 0;
    /// When the event happened, on the monotonic clock (time since the system started).
    MonotonicTime timestamp{};
    /// A field left to whoever posts the event; the program marks the events it posts again with it.
    std::int64_t sourceUserData = 0;
    /// The virtual key code of a key event.
    std::uint16_t keyCode = 0;

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

/// Where a tap sits or an event is posted.
enum class EventTapLocation {
    /// Where hardware events enter; posting here makes an event look like hardware input.
    hid,
    /// Where events enter the login session.
    session,
    /// After the session taps, where the target application is known.
    annotatedSession,
};

/// Where a new tap goes among the taps already at its location.
enum class EventTapPlacement { headInsert, tailAppend };

/// An active filter may change or swallow events; a listener only watches.
enum class EventTapOptions { activeFilter, listenOnly };

/// Which state a synthesized event's source reflects.
enum class EventSourceState { privateState, combinedSession, hidSystem };

/** An installed tap. Created disabled; it sees nothing until enabled. Once invalidated it never sees an event
    again and cannot be enabled. */
class EventTap {
public:
    virtual ~EventTap() = default;
    virtual void setEnabled(bool isEnabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

/** Event taps and event posting.

    A tap's callback runs on the main queue, one event at a time, in the system's event path: it returns the event
    to pass on (possibly changed) or nothing to swallow it. For the two tap-disabled types the tap is already off,
    the event carries no input and the result is ignored. Events posted by the program pass through the taps again,
    like hardware input, carrying the source user data the poster set. */
class EventTaps {
public:
    using Callback = std::function<std::optional<InputEvent>(EventType type, const InputEvent& event)>;

    virtual ~EventTaps() = default;
    /** Installs a tap for the event types of `mask`. Null when the system refuses: without the accessibility
        permission, at a location no user process may tap, or while another program holds input the tap needs. The
        tap stays installed until invalidated. */
    virtual std::shared_ptr<EventTap> createTap(EventTapLocation location, EventTapPlacement placement,
        EventTapOptions options, EventMask mask, Callback callback)
        = 0;
    /// Sends `event` into the event stream at `location`. Never waits for its delivery.
    virtual void post(EventTapLocation location, const InputEvent& event) = 0;
    /// A key event stamped now, with no flags, from a source in `state`.
    virtual InputEvent keyboardEvent(EventSourceState state, std::uint16_t keyCode, bool isKeyDown) = 0;
};

/// The bits of `InputState::pressedMouseButtons`: bit n is button number n.
namespace pressedButton {
inline constexpr std::uint32_t left = 1u << 0;
inline constexpr std::uint32_t right = 1u << 1;
inline constexpr std::uint32_t middle = 1u << 2;
} // namespace pressedButton

/** What the hardware is doing now. Safe to read from any queue. */
class InputState {
public:
    virtual ~InputState() = default;
    /// Where the pointer is, in global screen points.
    virtual Point pointerLocation() const = 0;
    /// The mouse buttons held down: bit n for button number n.
    virtual std::uint32_t pressedMouseButtons() const = 0;
    /// The longest gap between two presses of a double-click, as the user set it.
    virtual Duration doubleClickInterval() const = 0;
};

} // namespace quarrow
