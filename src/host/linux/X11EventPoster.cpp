#include "host/linux/X11EventPoster.h"

#include <cmath>
#include <utility>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "host/linux/X11Connection.h"
#include "host/linux/X11EventCodes.h"
#include "host/linux/X11FrozenDevices.h"
#include "platform/Runtime.h"

namespace quarrow {

namespace {

/// How long a posted event may take to come back from the server. One that has not come back by then was dropped
/// there (a press of a button already down, a release of one already up), and no longer marks the next event of the
/// XTest device as the program's own.
constexpr auto ownEventLimit = X11FrozenDevices::limit * 2;

} // namespace

X11EventPoster::X11EventPoster(X11Connection& x11, const Clock& clock, Log log)
    : x11(x11)
    , clock(clock)
    , log(std::move(log))
{
}

bool X11EventPoster::takeOwn(unsigned int button, bool isPress)
{
    if (button >= ownPresses.size())
        return false;
    auto& posted = isPress ? ownPresses[button] : ownReleases[button];
    if (posted.load() <= 0)
        return false;
    if (clock.now() - ownSentAt.load() > ownEventLimit) {
        for (auto& count : ownPresses)
            count = 0;
        for (auto& count : ownReleases)
            count = 0;
        return false;
    }
    --posted;
    return true;
}

bool X11EventPoster::send(const InputEvent& event)
{
    Display* display = x11.display();
    const bool isOwn = event.sourceUserData == ownEventMarker;
    auto moveTo = [&] {
        const auto root = x11.toRoot(event.location);
        XTestFakeMotionEvent(
            display, -1, static_cast<int>(std::lround(root.x)), static_cast<int>(std::lround(root.y)), CurrentTime);
    };
    auto press = [&](bool isDown) {
        const unsigned int button = X11EventCodes::xButton(event.buttonNumber);
        if (isOwn && button < ownPresses.size()) {
            // A released middle press reaches the application, never the taps: only its press is counted.
            ownSentAt = clock.now();
            if (isDown)
                ++ownPresses[button];
            else if (button != X11EventCodes::middleButton)
                ++ownReleases[button];
        }
        moveTo();
        XTestFakeButtonEvent(display, button, isDown ? True : False, CurrentTime);
    };
    auto key = [&](KeySym keysym, bool isDown) {
        const KeyCode code = XKeysymToKeycode(display, keysym);
        if (code != 0)
            XTestFakeKeyEvent(display, code, isDown ? True : False, CurrentTime);
    };
    switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown:
        press(true);
        break;
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp:
        press(false);
        break;
    case EventType::mouseMoved:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDragged:
        moveTo();
        break;
    case EventType::keyDown:
    case EventType::keyUp: {
        auto keysym = X11EventCodes::keysymFor(event.keyCode);
        if (!keysym) {
            log.error("No X11 key for key code %u; not posted", static_cast<unsigned>(event.keyCode));
            return false;
        }
        const auto modifiers = X11EventCodes::modifierKeys(event.flags);
        if (event.type == EventType::keyDown) {
            for (auto modifier : modifiers)
                key(modifier, true);
            key(*keysym, true);
        } else {
            key(*keysym, false);
            for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
                key(*it, false);
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace quarrow
