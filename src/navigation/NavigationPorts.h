#pragma once

#include <functional>

#include "context/Detection.h"
#include "platform/Duration.h"

namespace quarrow {

class Clock;
class EventTaps;

/** What the navigators run on: the detector's ports (accessibility, workspace, scripting where the desktop has it,
    folder names, the log and the system-wide element), the event poster for keystrokes and the clock their waits
    poll against. The owner keeps every port alive while a navigation runs. */
struct NavigationPorts {
    Detection::Ports detector;
    EventTaps& events;
    Clock& clock;
};

namespace Navigation {

/// How often a wait for another application looks again.
inline constexpr Duration pollInterval = seconds(0.01);

/** Asks `condition` until it holds, every 10 ms, until `limit` has passed on the monotonic clock; then asks once
    more. Answers whether it held. Blocks the calling queue through the clock, never the thread directly. */
bool pollUntil(Clock& clock, Duration limit, const std::function<bool()>& condition);

} // namespace Navigation
} // namespace quarrow
