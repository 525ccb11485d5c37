#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <atspi/atspi.h>

#include "host/linux/AtspiRef.h"
#include "platform/Accessibility.h"

namespace quarrow {

/** The connection to the accessibility bus: the desktop's list of applications, the lock every AT-SPI call takes
    (libatspi is not safe from several threads at once) and the time-outs of the calls. Every member but `open`,
    `systemWide` and `setTimeout` expects the caller to hold `lock`. */
class AtspiBus final {
public:
    /// Joins the accessibility bus; null when it cannot (no session bus, no accessibility bus).
    static std::unique_ptr<AtspiBus> open();
    ~AtspiBus();
    AtspiBus(const AtspiBus&) = delete;
    AtspiBus& operator=(const AtspiBus&) = delete;

    /// Held over every AT-SPI call; recursive, so that a part may call another.
    std::recursive_mutex& lock() { return *sharedLock; }

    /// An element for a new reference to `accessible`, which it takes over; an empty element for null.
    AXElement wrap(AtspiAccessible* accessible);
    AXElementList wrapAll(const std::vector<AtspiAccessible*>& list);
    AXElement systemWide();
    /// The application element of a process: its accessible when it is on the bus, else one that refers to nothing.
    AXElement application(std::int32_t pid);

    /** Sets the time-out of the calls on an element, in seconds; 0 or less goes back to the default. On the
        system-wide element it sets the default for every element without one of its own. Takes the lock. */
    void setTimeout(const AtspiRef& ref, double seconds);
    /// Applies the time-out of the element about to be messaged.
    void useTimeoutOf(const AtspiRef& ref);
    /// The live accessible of a handle (its time-out applied), or why there is none.
    AXResult<AtspiAccessible*> live(const AXElement& element);

    /// The applications on the bus, each a new reference.
    std::vector<AtspiAccessible*> applications();
    /// The application of a process; a new reference, or null.
    AtspiAccessible* applicationOf(std::int32_t pid);
    /** The top-level element some application marks active, the window that has the keyboard's focus; a new
        reference, or null while none is marked. */
    AtspiAccessible* activeFrame();
    /// Whether the bus answers a call to the desktop.
    bool answers();

private:
    explicit AtspiBus(AtspiAccessible* desktop);

    std::shared_ptr<std::recursive_mutex> sharedLock = std::make_shared<std::recursive_mutex>();
    AtspiAccessible* desktop;
    int defaultTimeout;
    std::map<std::string, int> timeouts;
};

} // namespace quarrow
