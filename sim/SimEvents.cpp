#include "sim/SimEvents.h"

#include "platform/Runtime.h"
#include "sim/World.h"

#include <algorithm>
#include <mutex>

namespace quarrow::sim {

/** A tap in the world's chain. Its state is guarded by the world's lock; its callback runs without it. */
class SimEvents::Tap final : public EventTap {
public:
    Tap(World& world, EventTapLocation location, EventTapOptions options, EventMask mask, Callback callback)
        : world(world)
        , location(location)
        , isListenOnly(options == EventTapOptions::listenOnly)
        , mask(mask)
        , callback(std::move(callback))
    {
    }

    void setEnabled(bool on) override
    {
        std::lock_guard guard(world.mutex);
        enabled = on && valid;
    }
    bool isEnabled() const override
    {
        std::lock_guard guard(world.mutex);
        return enabled;
    }
    void invalidate() override
    {
        std::lock_guard guard(world.mutex);
        valid = false;
        enabled = false;
    }
    bool isValid() const override
    {
        std::lock_guard guard(world.mutex);
        return valid;
    }

    World& world;
    const EventTapLocation location;
    const bool isListenOnly;
    const EventMask mask;
    const Callback callback;
    bool enabled = false;
    bool valid = true;
};

SimEvents::SimEvents(World& world)
    : world(world)
{
}

SimEvents::~SimEvents() = default;

std::shared_ptr<EventTap> SimEvents::createTap(
    EventTapLocation location, EventTapPlacement placement, EventTapOptions options, EventMask mask, Callback callback)
{
    std::lock_guard guard(world.mutex);
    if (!world.isTrustedLocked() || location == EventTapLocation::hid || !callback)
        return nullptr;
    chain.erase(std::remove_if(chain.begin(), chain.end(),
                    [](const auto& weak) {
                        auto tap = weak.lock();
                        return !tap || !tap->valid;
                    }),
        chain.end());
    auto tap = std::make_shared<Tap>(world, location, options, mask, std::move(callback));
    auto at = std::find_if(chain.begin(), chain.end(), [&](const auto& weak) {
        auto other = weak.lock();
        return placement == EventTapPlacement::headInsert ? other->location >= location : other->location > location;
    });
    chain.insert(at, tap);
    return tap;
}

void SimEvents::post(EventTapLocation location, const InputEvent& event)
{
    world.enterEvent(event, location);
}

InputEvent SimEvents::keyboardEvent(EventSourceState, std::uint16_t keyCode, bool isKeyDown)
{
    InputEvent event;
    event.type = isKeyDown ? EventType::keyDown : EventType::keyUp;
    event.keyCode = keyCode;
    event.location = world.pointer();
    event.timestamp = world.runtime().clock().now();
    return event;
}

Point SimEvents::pointerLocation() const
{
    return world.pointer();
}

std::uint32_t SimEvents::pressedMouseButtons() const
{
    return world.pressedButtons();
}

Duration SimEvents::doubleClickInterval() const
{
    return world.doubleClickInterval();
}

std::vector<SimEvents::TapInfo> SimEvents::taps() const
{
    std::lock_guard guard(world.mutex);
    std::vector<TapInfo> out;
    for (const auto& weak : chain)
        if (auto tap = weak.lock(); tap && tap->valid)
            out.push_back({tap->location, tap->mask, tap->enabled, tap->isListenOnly});
    return out;
}

std::vector<std::shared_ptr<SimEvents::Tap>> SimEvents::chainFor(EventType type, EventTapLocation location)
{
    std::vector<std::shared_ptr<Tap>> out;
    for (const auto& weak : chain)
        if (auto tap = weak.lock();
            tap && tap->enabled && tap->location >= location && (tap->mask & eventMaskBit(type)))
            out.push_back(std::move(tap));
    return out;
}

std::optional<InputEvent> SimEvents::runTap(Tap& tap, const InputEvent& event)
{
    {
        std::lock_guard guard(world.mutex);
        if (!tap.enabled)
            return event;
    }
    auto result = tap.callback(event.type, event);
    if (tap.isListenOnly)
        return event;
    return result;
}

std::vector<std::shared_ptr<SimEvents::Tap>> SimEvents::disableAll()
{
    std::vector<std::shared_ptr<Tap>> out;
    for (const auto& weak : chain)
        if (auto tap = weak.lock(); tap && tap->enabled) {
            tap->enabled = false;
            out.push_back(std::move(tap));
        }
    return out;
}

void SimEvents::notifyDisabled(Tap& tap, const InputEvent& notice)
{
    {
        std::lock_guard guard(world.mutex);
        if (!tap.valid)
            return;
    }
    tap.callback(notice.type, notice);
}

} // namespace quarrow::sim
