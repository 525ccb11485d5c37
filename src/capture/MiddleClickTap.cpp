/*
 * Turns the events of two session-wide taps into yes-or-no questions for one handler. `start`
 * builds both taps through `makeTap`, whose callback checks that this object still lives and that
 * it runs on the main thread before `handle` filters the event. `replayAsOwn` posts events with a
 * marker that `handle` recognizes, so a replayed click passes the taps without being judged again.
 */
#include "capture/MiddleClickTap.h"

#include "platform/BuildSettings.h"

namespace quarrow {

MiddleClickTap::MiddleClickTap(EventTaps& taps, LogHub& logs, const Runtime& runtime, Handler handler)
    : taps(taps)
    , log(logs, build::bundleIdentifier, "EventTap")
    , runtime(runtime)
    , handler(std::move(handler))
{
}

MiddleClickTap::~MiddleClickTap()
{
    stop();
}

bool MiddleClickTap::start()
{
    // The mouse tap alone counts as "started": a second call does not retry a keyboard tap that
    // could not be made.
    if (mouseTap)
        return true;
    auto mouse = makeTap(maskOf(mouseTypes));
    if (!mouse)
        return false;
    mouseTap = std::move(mouse);
    mouseTap->setEnabled(true);
    keyTap = makeTap(maskOf(keyTypes));
    if (!keyTap)
        log.error("Couldn't create the keyboard tap; Escape won't close the panel");
    return true;
}

void MiddleClickTap::stop()
{
    // Either pointer may be null here, before `start` or after an earlier stop, so the destructor
    // can call this at any time.
    for (auto* tap : {&mouseTap, &keyTap}) {
        if (!*tap)
            continue;
        (*tap)->setEnabled(false);
        (*tap)->invalidate();
        tap->reset();
    }
}

void MiddleClickTap::setWatchingKeys(bool isOn)
{
    if (isOn == isWatchingKeys)
        return;
    isWatchingKeys = isOn;
    if (keyTap)
        keyTap->setEnabled(isOn);
}

std::optional<InputEvent> MiddleClickTap::handle(EventType type, const InputEvent& event)
{
    switch (type) {
    case EventType::otherMouseDown:
    case EventType::otherMouseDragged:
    case EventType::otherMouseUp:
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::keyDown: {
        // Tested before everything else: a replayed click enters where these taps sit, and asking
        // the handler about it again could hold it back a second time.
        if (event.sourceUserData == ownEventMarker)
            return event;
        const bool isOtherButton = type == EventType::otherMouseDown || type == EventType::otherMouseDragged
            || type == EventType::otherMouseUp;
        if (isOtherButton && event.buttonNumber != mouseButton::middle)
            return event;
        if (type == EventType::keyDown && !isWatchingKeys)
            return event;
        // The handler edits a copy. Its changes travel on when it answers false and are dropped
        // with the event when it answers true; without a handler the copy passes unchanged.
        InputEvent passed = event;
        if (handler && handler(type, passed))
            return std::nullopt;
        return passed;
    }
    case EventType::tapDisabledByTimeout:
    case EventType::tapDisabledByUserInput:
        if (mouseTap)
            mouseTap->setEnabled(true);
        // The keyboard tap comes back only while keys are watched, so this notice cannot switch on
        // a tap that `setWatchingKeys` turned off.
        if (keyTap && isWatchingKeys)
            keyTap->setEnabled(true);
        log.notice("Event tap was disabled (%u); re-enabled", static_cast<std::uint32_t>(type));
        return event;
    default:
        return event;
    }
}

std::shared_ptr<EventTap> MiddleClickTap::makeTap(EventMask mask)
{
    auto tap = taps.createTap(EventTapLocation::session, EventTapPlacement::headInsert, EventTapOptions::activeFilter,
        mask, [watched = lifetime.watch(), this](EventType type, const InputEvent& event) -> std::optional<InputEvent> {
            if (!watched.lock())
                return event;
            // The router's state lives on the main thread; asked from anywhere else it could only race.
            if (!runtime.isMainThread()) {
                log.error("Event tap callback ran off the main thread (%u); passed the event on",
                    static_cast<std::uint32_t>(type));
                return event;
            }
            return handle(type, event);
        });
    if (tap)
        tap->setEnabled(false);
    return tap;
}

void replayAsOwn(EventTaps& taps, std::vector<InputEvent> events)
{
    for (auto& event : events) {
        event.sourceUserData = ownEventMarker;
        taps.post(EventTapLocation::session, event);
    }
}

} // namespace quarrow
