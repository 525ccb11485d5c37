#include "host/linux/X11Grabs.h"

#include <array>
#include <utility>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XInput2.h>

#include "host/linux/X11Connection.h"
#include "host/linux/X11EventCodes.h"
#include "host/linux/X11TapList.h"

namespace quarrow {

X11Grabs::X11Grabs(X11Connection& x11, const X11InputDevices& devices, Log log, std::function<void()> flush)
    : x11(x11)
    , devices(devices)
    , log(std::move(log))
    , flush(std::move(flush))
{
}

void X11Grabs::tapsChanged()
{
    isInstalled = false;
    ++changes;
}

bool X11Grabs::grabMiddle()
{
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_ButtonPress);
    XISetMask(bits.data(), XI_ButtonRelease);
    XISetMask(bits.data(), XI_Motion);
    XIEventMask mask{devices.masterPointer, static_cast<int>(bits.size()), bits.data()};
    XIGrabModifiers modifiers{static_cast<int>(XIAnyModifier), 0};
    // The server names no client in its answer: a refusal says only that another one holds the button.
    const int failed = XIGrabButton(x11.display(), devices.masterPointer, X11EventCodes::middleButton, x11.root(), None,
        XIGrabModeSync, XIGrabModeAsync, False, &mask, 1, &modifiers);
    if (failed == 0)
        return true;
    ungrabMiddle();
    return false;
}

void X11Grabs::ungrabMiddle()
{
    XIGrabModifiers modifiers{static_cast<int>(XIAnyModifier), 0};
    XIUngrabButton(x11.display(), devices.masterPointer, X11EventCodes::middleButton, x11.root(), 1, &modifiers);
}

void X11Grabs::logMiddleRefused()
{
    log.error("Couldn't grab the middle button: another program holds it");
}

bool X11Grabs::canGrabMiddle()
{
    bool isFree = true;
    {
        std::lock_guard lock(guard);
        if (!applied.middle) {
            isFree = grabMiddle();
            if (isFree)
                ungrabMiddle();
        }
    }
    if (isFree) {
        // A grab of the core protocol is kept apart from XInput 2's: the server lets both stand, and only one of
        // them takes a press. Asking for the core one finds out whether another client holds it.
        Display* display = x11.display();
        const Window root = x11.root();
        const int error = x11.errorOf(X_GrabButton, [&] {
            XGrabButton(display, X11EventCodes::middleButton, AnyModifier, root, False, ButtonPressMask, GrabModeAsync,
                GrabModeAsync, None, None);
        });
        if (error == Success)
            XUngrabButton(display, X11EventCodes::middleButton, AnyModifier, root);
        isFree = error != BadAccess;
    }
    flush();
    if (!isFree)
        logMiddleRefused();
    return isFree;
}

void X11Grabs::update(const X11TapList& taps)
{
    constexpr EventMask rawTypes = eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::leftMouseUp)
        | eventMaskBit(EventType::rightMouseDown) | eventMaskBit(EventType::rightMouseUp);
    const unsigned seen = changes.load();
    if (seen == appliedChanges && isInstalled)
        return;
    const EventMask types = taps.wantedTypes();
    const Set wanted{
        (types & middleTypes) != 0, (types & rawTypes) != 0, (types & eventMaskBit(EventType::keyDown)) != 0};
    Display* display = x11.display();
    const Window root = x11.root();
    std::lock_guard lock(guard);
    bool ok = true;
    if (wanted.middle != applied.middle) {
        if (!wanted.middle) {
            ungrabMiddle();
        } else if (!grabMiddle()) {
            // Tried again whenever the reader wakes; said once for each change of the taps.
            if (loggedFailureAt != seen)
                logMiddleRefused();
            loggedFailureAt = seen;
            ok = false;
        }
    }
    if (wanted.raw != applied.raw) {
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        if (wanted.raw) {
            XISetMask(bits.data(), XI_RawButtonPress);
            XISetMask(bits.data(), XI_RawButtonRelease);
        }
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
        XISelectEvents(display, root, &mask, 1);
    }
    if (wanted.escape != applied.escape && devices.escapeKeyCode != 0) {
        // Escape alone, whatever the lock keys: a grab with any modifier would collide with window managers' own
        // bindings (Alt+Escape) and fail as a whole.
        for (unsigned int locks : {0u, static_cast<unsigned int>(LockMask), static_cast<unsigned int>(Mod2Mask),
                 static_cast<unsigned int>(LockMask | Mod2Mask)}) {
            if (wanted.escape)
                XGrabKey(display, devices.escapeKeyCode, locks, root, False, GrabModeAsync, GrabModeSync);
            else
                XUngrabKey(display, devices.escapeKeyCode, locks, root);
        }
    }
    XSync(display, False);
    applied = wanted;
    if (!ok)
        applied.middle = false;
    appliedChanges = seen;
    isInstalled = ok && changes.load() == seen;
}

} // namespace quarrow
