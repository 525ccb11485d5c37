#include "host/linux/X11TapList.h"

#include <utility>

#include "host/linux/X11Tap.h"

namespace quarrow {

X11TapList::X11TapList(std::function<void()> onChanged)
    : onChanged(std::move(onChanged))
{
}

void X11TapList::add(const std::shared_ptr<X11Tap>& tap, bool atHead)
{
    std::lock_guard lock(guard);
    if (atHead)
        taps.insert(taps.begin(), tap);
    else
        taps.push_back(tap);
}

EventMask X11TapList::wantedTypes() const
{
    EventMask wanted = 0;
    std::lock_guard lock(guard);
    for (const auto& weak : taps)
        if (auto tap = weak.lock(); tap && tap->isEnabled())
            wanted |= tap->mask;
    return wanted;
}

std::vector<std::shared_ptr<X11Tap>> X11TapList::enabledFor(EventType type) const
{
    std::vector<std::shared_ptr<X11Tap>> found;
    std::lock_guard lock(guard);
    for (const auto& weak : taps)
        if (auto tap = weak.lock(); tap && tap->isEnabled() && (tap->mask & eventMaskBit(type)))
            found.push_back(std::move(tap));
    return found;
}

bool X11TapList::dispatch(EventType type, const InputEvent& event) const
{
    InputEvent passed = event;
    for (const auto& tap : enabledFor(type)) {
        auto result = tap->callback(type, passed);
        if (tap->isListener)
            continue;
        if (!result)
            return true;
        passed = *result;
    }
    return false;
}

void X11TapList::disableLate(EventType type, MonotonicTime now) const
{
    const auto late = enabledFor(type);
    InputEvent notice;
    notice.type = EventType::tapDisabledByTimeout;
    notice.timestamp = now;
    for (const auto& tap : late)
        tap->setEnabled(false);
    for (const auto& tap : late)
        tap->callback(EventType::tapDisabledByTimeout, notice);
}

void X11TapList::changed() const
{
    if (onChanged)
        onChanged();
}

} // namespace quarrow
