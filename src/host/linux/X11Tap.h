#pragma once

#include <atomic>
#include <memory>

#include "platform/Events.h"

namespace quarrow {

class X11TapList;

/// One tap of the X11 event taps: its mask, its callback and whether it is enabled and valid. Any queue.
class X11Tap final : public EventTap {
public:
    /// A tap starts disabled; `list` hears of each change of it.
    X11Tap(std::weak_ptr<X11TapList> list, EventMask mask, bool isListener, EventTaps::Callback callback);

    void setEnabled(bool on) override;
    bool isEnabled() const override { return enabled; }
    void invalidate() override;
    bool isValid() const override { return valid; }

    const EventMask mask;
    /// A listener sees events but cannot swallow or change them.
    const bool isListener;
    const EventTaps::Callback callback;

private:
    void changed();

    std::weak_ptr<X11TapList> list;
    std::atomic<bool> enabled{false};
    std::atomic<bool> valid{true};
};

} // namespace quarrow
