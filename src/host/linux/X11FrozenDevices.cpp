/*
 * Keeps one shared answer flag per frozen device and settles races over it with an atomic
 * exchange, so one side alone wins. `freeze` starts a record, `waitMilliseconds` bounds the
 * reader's sleep by it, and `takeLate` claims overdue records and clears finished ones.
 */
#include "host/linux/X11FrozenDevices.h"

#include <algorithm>

namespace quarrow {

X11FrozenDevices::Answer X11FrozenDevices::freeze(X11FrozenDevice device, EventType type, MonotonicTime now)
{
    auto& record = of(device);
    // A fresh flag each time: an answer still out for an earlier freeze cannot settle this one.
    record.answered = std::make_shared<std::atomic<bool>>(false);
    record.type = type;
    record.since = now;
    return record.answered;
}

int X11FrozenDevices::waitMilliseconds(MonotonicTime now, int longest) const
{
    int wait = longest;
    for (const auto& device : frozen) {
        if (!device.answered)
            continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(device.since + limit - now);
        // The cast drops fractions, so 1 is added to avoid waking early: 749.5 ms left gives 750.
        // An overdue device gives 0.
        wait = static_cast<int>(std::clamp<std::int64_t>(left.count() + 1, 0, wait));
    }
    return wait;
}

std::vector<X11FrozenDevices::Late> X11FrozenDevices::takeLate(MonotonicTime now)
{
    std::vector<Late> late;
    for (auto& device : frozen) {
        if (!device.answered)
            continue;
        if (device.answered->load()) {
            device.answered.reset();
            continue;
        }
        if (now - device.since < limit)
            continue;
        // The main queue may have answered since the load above; the exchange then returns true
        // and the device isn't reported.
        const bool isLate = !device.answered->exchange(true);
        device.answered.reset();
        if (isLate)
            late.push_back({device.device, device.type});
    }
    return late;
}

std::vector<X11FrozenDevice> X11FrozenDevices::takeUnanswered()
{
    std::vector<X11FrozenDevice> unanswered;
    for (auto& device : frozen)
        if (device.answered && !device.answered->exchange(true))
            unanswered.push_back(device.device);
    return unanswered;
}

} // namespace quarrow
