#pragma once

#include "platform/Accessibility.h"
#include "platform/Runtime.h"

namespace quarrow {

/** The system-wide element, made on first use with the messaging time-out set on it (so before the first hit
    test), then kept for the life of its owner. Safe to use from any queue. */
class SystemWideElement final {
public:
    SystemWideElement(Accessibility& accessibility, Runtime& runtime);
    SystemWideElement(const SystemWideElement&) = delete;
    SystemWideElement& operator=(const SystemWideElement&) = delete;

    AXElement get();

private:
    Accessibility& accessibility;
    RunOnce once;
    AXElement element;
};

} // namespace quarrow
