#include "host/linux/X11Tap.h"

#include <utility>

#include "host/linux/X11TapList.h"

namespace quarrow {

X11Tap::X11Tap(std::weak_ptr<X11TapList> list, EventMask mask, bool isListener, EventTaps::Callback callback)
    : mask(mask)
    , isListener(isListener)
    , callback(std::move(callback))
    , list(std::move(list))
{
}

void X11Tap::setEnabled(bool on)
{
    if (!valid)
        return;
    if (enabled.exchange(on) != on)
        changed();
}

void X11Tap::invalidate()
{
    if (!valid.exchange(false))
        return;
    enabled = false;
    changed();
}

void X11Tap::changed()
{
    if (auto owner = list.lock())
        owner->changed();
}

} // namespace quarrow
