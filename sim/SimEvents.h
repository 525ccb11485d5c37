#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Events.h"
#include "platform/Hotkeys.h"
#include "sim/WindowServer.h"

namespace quarrow {
class Runtime;
}

namespace quarrow::sim {

class AppRegistry;
class SimAccessibility;

/** The input of the simulated Mac: the hardware's state, event taps, event posting, and delivery to windows.

    *Input* from the control surface (`mouseDown`, `keyDown`...) changes the hardware state at once (pointer,
    buttons) and enters the event stream as a task on the main queue; so do events the program posts. On its way
    an event passes every enabled tap whose mask holds its type, in the taps' order, each of which may change or
    swallow it; what is left reaches the window under its location (mouse; a window that took a press keeps the
    drags and the release of that button, which go nowhere once it has closed) or the focused element of the frontmost
    application (keys). A left or right press in a window activates its application and raises the window, unless the
    window is non-activating. Every window records what it received. Run the runtime (`runUntilIdle`) to see
    deliveries.

    Taps sit in one chain: by location (session, then annotated session), and within a location by placement (a
    head insert goes before the taps already there, a tail append after). Creating a tap fails without the
    accessibility permission and at the HID location. An event posted at a location passes the taps from that
    location on; posting at the HID location passes them all. Posted events change neither the pointer nor the
    buttons held. Taps refer to the world: invalidate or drop them before the world goes.

    A fresh input has the pointer in the middle of the main screen, no button held and a double-click interval of
    0.5 s.

    Thread safety: every method may be called from any queue or from the driver. State is guarded by the world's
    lock, shared with the other rooms. Delivery runs the elements' mouse and key hooks under that lock; the lock is
    never held while the program's tap callbacks run. */
class SimEvents final : public EventTaps, public InputState, public Hotkeys {
public:
    SimEvents(std::recursive_mutex& mutex, Runtime& runtime, WindowServer& windows, AppRegistry& apps,
        SimAccessibility& accessibility);
    ~SimEvents() override;

    std::shared_ptr<EventTap> createTap(EventTapLocation location, EventTapPlacement placement, EventTapOptions options,
        EventMask mask, Callback callback) override;
    void post(EventTapLocation location, const InputEvent& event) override;
    InputEvent keyboardEvent(EventSourceState state, std::uint16_t keyCode, bool isKeyDown) override;

    /** Holds a system hotkey: a press of the combination from the keyboard reaches `pressed` (on the main queue)
        before any tap, and neither the taps nor any application see it or its release. The system refuses the
        combinations it keeps for itself (`systemHotkeys`). */
    std::optional<std::string> hold(KeyCombination combination, std::function<void()> pressed) override;
    void release() override;
    /// What the system keeps for itself: Spotlight, the input sources, the app switcher, Force Quit, screenshots.
    static const std::vector<std::pair<KeyCombination, std::string>>& systemHotkeys();

    Point pointerLocation() const override;
    std::uint32_t pressedMouseButtons() const override;
    Duration doubleClickInterval() const override;

    /// One tap as the control surface sees it.
    struct TapInfo {
        EventTapLocation location = EventTapLocation::session;
        EventMask mask = 0;
        bool isEnabled = false;
        bool isListenOnly = false;
    };
    /// The valid taps in chain order.
    std::vector<TapInfo> taps() const;

    // The hardware.

    /// How far apart, in points, two presses may be and still count as one multiple click.
    static constexpr double clickSlop = 4;

    void setDoubleClickInterval(Duration interval);
    /// Moves the pointer: a mouse-moved event, or a drag of the lowest button held.
    void movePointer(Point p, EventFlags flags = 0);
    /** Presses a button at `p` (the pointer moves there first). The click state is counted the platform's way:
        a press of the same button within the double-click interval and `clickSlop` points of the previous one
        counts one more; `clickState` forces a value. */
    void mouseDown(std::int64_t button, Point p, EventFlags flags = 0, std::optional<std::int64_t> clickState = {});
    /// Releases a button at `p`; the release carries its press's click state unless one is forced.
    void mouseUp(std::int64_t button, Point p, EventFlags flags = 0, std::optional<std::int64_t> clickState = {});
    /// Moves the pointer with the button held.
    void mouseDrag(std::int64_t button, Point p, EventFlags flags = 0);
    void keyDown(std::uint16_t keyCode, EventFlags flags = 0);
    void keyUp(std::uint16_t keyCode, EventFlags flags = 0);
    /// Down and up. False for a name `keyCodeNamed` does not know.
    bool pressKey(std::string_view name, EventFlags flags = 0);
    /// Presses the keys that type `text` on a US keyboard; false (typing nothing) when a character has no key.
    bool typeText(std::string_view text);
    /// How long a tap's callback may take before the system switches the tap off, as it does for a slow callback.
    static constexpr Duration tapCallbackLimit = seconds(1);

    /** While set, creating a tap fails even with the accessibility permission, as it does for a while after the
        permission was switched on while the system catches up. */
    void setTapCreationRefused(bool refused);
    /// How many taps were asked for since the world started, created or not.
    std::uint64_t tapCreationCount() const;

    /** The system switches off every enabled tap and tells each through its callback (`tapDisabledByTimeout` or
        `tapDisabledByUserInput`), on the main queue. */
    void disableTaps(EventType reason);

    // What windows received.

    struct Delivery {
        InputEvent event;
        /// "left-down", "left-up", "left-drag", "right-down", "right-up", "right-drag", "middle-down",
        /// "middle-up", "middle-drag", "button3-down"..., "key:NAME".
        std::string name;
    };
    /// The name a delivery is listed under; empty for events that are not listed (moves, key releases, flags).
    static std::string deliveryName(const InputEvent& event);
    /** What a target received, oldest first; a window's deliveries stay readable once it has closed. Targets are
        window ids, and the bundle id of an application for keys it received without a window. */
    std::vector<Delivery> deliveries(std::string_view target) const;
    /// What a target received since the previous call for it.
    std::vector<Delivery> takeDeliveries(std::string_view target);
    /// How many events a tap swallowed since the world started.
    std::uint64_t swallowedCount() const;

private:
    class Tap;
    struct Press {
        MonotonicTime time;
        Point location;
        std::int64_t button = 0;
        std::int64_t clickState = 0;
    };
    /// Under the lock: the live, enabled taps that see `type` from `location` on, in order.
    std::vector<std::shared_ptr<Tap>> chainFor(EventType type, EventTapLocation location);
    /** Without the lock: passes `event` through one tap; nothing when it swallowed it. A callback that takes
        longer than `tapCallbackLimit` loses the event (it passes unchanged) and gets its tap switched off. */
    std::optional<InputEvent> runTap(const std::shared_ptr<Tap>& tap, const InputEvent& event);
    /// Without the lock: tells a tap it was switched off, unless it was invalidated since.
    void notifyDisabled(Tap& tap, const InputEvent& notice);

    void sendHardware(InputEvent event);
    /// A key press or release at the pointer, as the keyboard sends it.
    void sendKey(EventType type, std::uint16_t keyCode, EventFlags flags);
    void enterEvent(InputEvent event, EventTapLocation location);
    /// On the main queue: the taps, then delivery.
    void processEvent(InputEvent event, EventTapLocation location);
    void deliver(const InputEvent& event);
    void deliverMouse(const InputEvent& event);
    void deliverKey(const InputEvent& event);
    void noteDelivery(const std::string& target, const InputEvent& event);

    std::recursive_mutex& mutex;
    Runtime& runtime;
    WindowServer& windows;
    AppRegistry& apps;
    SimAccessibility& accessibility;

    std::vector<std::weak_ptr<Tap>> chain;
    Point pointer{720, 450};
    std::uint32_t buttons = 0;
    Duration doubleClick = seconds(0.5);
    std::optional<Press> lastPress;
    std::map<std::int64_t, std::int64_t> pressState;
    /// The window that took the press of each button held.
    std::map<std::int64_t, std::weak_ptr<const WindowServer::WindowRecord>> capture;

    std::map<std::string, std::vector<Delivery>, std::less<>> delivered;
    std::map<std::string, std::size_t, std::less<>> deliveryCursor;
    std::uint64_t swallowed = 0;
    bool refusesTaps = false;
    std::uint64_t tapRequests = 0;
    std::optional<KeyCombination> hotkey;
    std::function<void()> hotkeyPressed;
    /// The key whose press went to the hotkey's owner: its release goes there too, and nowhere.
    std::optional<std::uint16_t> hotkeyKeyDown;
};

} // namespace quarrow::sim
