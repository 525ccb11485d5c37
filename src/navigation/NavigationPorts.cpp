/*
 * Provides the polling loop behind waits on other applications; the condition is asked at least
 * once, even with a zero limit.
 */
#include "navigation/NavigationPorts.h"

#include "platform/Runtime.h"

namespace quarrow::Navigation {

bool pollUntil(Clock& clock, Duration limit, const std::function<bool()>& condition)
{
    auto deadline = clock.now() + limit;
    while (clock.now() < deadline) {
        if (condition())
            return true;
        clock.sleepFor(pollInterval);
    }
    return condition();
}

} // namespace quarrow::Navigation
