#pragma once

#include "context/ContextDetector.h"

namespace quarrow {

class Navigator;

/** What differs from one desktop to another: how a click's window is read and how a window is moved to a folder.
    The router, the panel, the favorites and the settings never ask which strategy answered. Built once, by whoever
    assembles the program, from the platform's ports; it outlives everything that uses it. */
class PlatformStrategy {
public:
    virtual ~PlatformStrategy() = default;

    /// The ports click detection reads windows through (and the folder rules and the system-wide element it keeps).
    virtual const ContextDetector::Ports& detector() const = 0;
    /// What moves a clicked window to a folder or place.
    virtual Navigator& navigator() = 0;
};

} // namespace quarrow
