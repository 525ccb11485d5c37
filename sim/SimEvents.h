#pragma once

#include "platform/Events.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quarrow::sim {

class World;

/** Event taps, event posting and the hardware's state in a simulated world.

    Taps sit in one chain: by location (session, then annotated session), and within a location by placement (a
    head insert goes before the taps already there, a tail append after). Creating a tap fails without the
    accessibility permission and at the HID location. An event posted at a location passes the taps from that
    location on; posting at the HID location passes them all. Posted events change neither the pointer nor the
    buttons held. Taps refer to the world: invalidate or drop them before the world goes. */
class SimEvents final : public EventTaps, public InputState {
public:
    explicit SimEvents(World& world);
    ~SimEvents() override;

    std::shared_ptr<EventTap> createTap(EventTapLocation location, EventTapPlacement placement, EventTapOptions options,
        EventMask mask, Callback callback) override;
    void post(EventTapLocation location, const InputEvent& event) override;
    InputEvent keyboardEvent(EventSourceState state, std::uint16_t keyCode, bool isKeyDown) override;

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

private:
    friend class World;
    class Tap;

    /// Under the world's lock: the live, enabled taps that see `type` from `location` on, in order.
    std::vector<std::shared_ptr<Tap>> chainFor(EventType type, EventTapLocation location);
    /// Without the lock: passes `event` through one tap; nothing when it swallowed it.
    std::optional<InputEvent> runTap(Tap& tap, const InputEvent& event);
    /// Under the world's lock: switches every enabled tap off and answers them.
    std::vector<std::shared_ptr<Tap>> disableAll();
    /// Without the lock: tells a tap it was switched off, unless it was invalidated since.
    void notifyDisabled(Tap& tap, const InputEvent& notice);

    World& world;
    std::vector<std::weak_ptr<Tap>> chain;
};

} // namespace quarrow::sim
