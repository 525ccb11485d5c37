#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <atspi/atspi.h>

#include "platform/Accessibility.h"

namespace quarrow {

/** One reference to an accessible: the handle behind an `AXElement` of the AT-SPI accessibility interface. Two refer
    to the same element when they have the same application and object path. The reference is given back under the
    lock every AT-SPI call takes. */
class AtspiRef final : public AXElementRef {
public:
    /// Takes over one reference to `accessible` (null for the system-wide element and an application that does not
    /// run).
    AtspiRef(std::shared_ptr<std::recursive_mutex> lock, AtspiAccessible* accessible, std::int32_t pid = 0,
        bool isSystemWide = false);
    ~AtspiRef() override;
    AtspiRef(const AtspiRef&) = delete;
    AtspiRef& operator=(const AtspiRef&) = delete;

    /// The reference behind an element; null for an element of another interface or none.
    static const AtspiRef* of(const AXElement& element);

    bool isSame(const AXElementRef& other) const override;
    std::size_t hashValue() const override;

    std::shared_ptr<std::recursive_mutex> lock;
    /// Null for the system-wide element and for an application that does not run.
    AtspiAccessible* accessible;
    std::int32_t processId;
    bool isSystemWide;
    /// What tells elements apart: the application's bus name and the object path.
    std::string key;
};

} // namespace quarrow
