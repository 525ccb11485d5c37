#pragma once

#include <chrono>
#include <string>

namespace quarrow {

/// The program's one duration type: nanosecond ticks.
using Duration = std::chrono::nanoseconds;

/// A tag clock for monotonic time points. It has no `now()`: the current time comes from the `Clock` port.
struct MonotonicClock {
    using duration = Duration;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<MonotonicClock, duration>;
    static constexpr bool is_steady = true;
};

using MonotonicTime = MonotonicClock::time_point;

/// Wall-clock time (UTC). Only the `Clock` port produces current values.
using WallTime = std::chrono::time_point<std::chrono::system_clock, Duration>;

/// Seconds as a `Duration`, for literals such as `seconds(0.5)`.
constexpr Duration seconds(double s)
{
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

/// The standard text of a duration, used in every log line that names one: "0.5 seconds", "1.0 seconds",
/// "0.012345678 seconds". Seconds with at least one and at most nine decimals, trailing zeros dropped.
std::string durationText(Duration d);

} // namespace quarrow
