#include "host/linux/X11HeldMiddle.h"

#include <utility>

namespace quarrow {

void X11HeldMiddle::answered(bool isSwallowed)
{
    if (isSwallowed) {
        std::lock_guard lock(guard);
        isHeld = true;
        isPressPosted = false;
        keptBack.clear();
    }
    isHoldingMiddle = isSwallowed;
}

bool X11HeldMiddle::keepsBack(const InputEvent& event)
{
    const bool isMiddle = event.buttonNumber == mouseButton::middle
        && (event.type == EventType::otherMouseDown || event.type == EventType::otherMouseUp
            || event.type == EventType::otherMouseDragged);
    if (!isMiddle)
        return false;
    std::lock_guard lock(guard);
    if (!isHeld)
        return false;
    // While the held press's release has not reached the taps, the button is down at the server.
    if (!keptBack.empty() || (event.type == EventType::otherMouseDown && isHoldingMiddle)) {
        keptBack.push_back(event);
        return true;
    }
    if (event.type == EventType::otherMouseDown)
        isPressPosted = true;
    else if (event.type == EventType::otherMouseUp)
        isPressPosted = false;
    return false;
}

std::vector<InputEvent> X11HeldMiddle::releaseDecided(const InputEvent& release, bool isSwallowed)
{
    bool wasHeld = false;
    bool wasPressPosted = false;
    std::vector<InputEvent> kept;
    {
        std::lock_guard lock(guard);
        wasHeld = std::exchange(isHeld, false);
        wasPressPosted = std::exchange(isPressPosted, false);
        kept = std::exchange(keptBack, {});
    }
    std::vector<InputEvent> toPost;
    if (!wasHeld)
        return toPost;
    auto carried = release;
    carried.sourceUserData = 0;
    if (isSwallowed) {
        // What was kept back never reached the application; a press posted in time did, and is let go.
        if (wasPressPosted)
            toPost.push_back(carried);
        return toPost;
    }
    // Passed: the release goes on to the application behind any press posted since, or alone when none was: the
    // server drops a release of a button that is up.
    bool hasRelease = false;
    for (const auto& event : kept) {
        toPost.push_back(event);
        hasRelease = hasRelease || event.type == EventType::otherMouseUp;
    }
    if (!hasRelease && (wasPressPosted || !kept.empty()))
        toPost.push_back(carried);
    return toPost;
}

} // namespace quarrow
