#pragma once

#include <functional>
#include <optional>
#include <string>

#include "context/ContextDetector.h"

namespace quarrow::LinuxDetector {

/// The kinds of window the Linux strategy reads and drives.
enum class WindowKind { thunar, gtkFileChooser };

/** What a click at a screen point landed on, on a Linux desktop over AT-SPI: a Thunar window (a Finder-window
    context) or a GTK file chooser dialog (an Open/Save dialog context), found by walking up from the element under
    the pointer to its top-level window; anything else is `other`. `details` starts with the kind's name ("Thunar",
    "GTK file chooser") followed by the trail of roles walked. */
ContextDetector::Result detect(const ContextDetector::Ports& ports, Point point);

/** Fills in the folder of a Thunar window from its location bar. A GTK file chooser's folder stays unknown: the
    chooser shows it only as path-bar buttons. */
void resolveFolder(const ContextDetector::Ports& ports, ContextDetector::Result& result);

/// The reading the Linux strategy puts in the detector's ports.
class Reader final : public ContextDetector::WindowReader {
public:
    ContextDetector::Result detect(const ContextDetector::Ports& ports, Point point) const override
    {
        return LinuxDetector::detect(ports, point);
    }
    void resolveFolder(const ContextDetector::Ports& ports, ContextDetector::Result& result) const override
    {
        LinuxDetector::resolveFolder(ports, result);
    }
};

/// The kind of a detected window, read back from a result `detect` gave.
std::optional<WindowKind> kindOf(const ContextDetector::Result& result);

/** The editable text field of `window` that holds an absolute path or a location URI (a file manager's location
    bar), breadth first through at most 1500 elements. */
std::optional<AXElement> locationBar(const ContextDetector::Ports& ports, const AXElement& window);

/// The first element, breadth first from `top` through at most `budget` elements, that `matches`.
std::optional<AXElement> findBelow(const ContextDetector::Ports& ports, const AXElement& top,
    const std::function<bool(const AXElement&)>& matches, int budget);

} // namespace quarrow::LinuxDetector
