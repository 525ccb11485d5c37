/*
 * Builds the screen list from the monitor frames, clipping each to the current desktop's work
 * area. The clipping is done in root coordinates, which both share, and has to come before the
 * origins are converted to global ones.
 */
#include "host/linux/X11Screens.h"

#include <algorithm>

namespace quarrow {
namespace {

// Rectangles that merely share an edge give an empty result.
Rect intersection(const Rect& a, const Rect& b)
{
    const double left = std::max(a.minX(), b.minX());
    const double top = std::max(a.minY(), b.minY());
    const double right = std::min(a.maxX(), b.maxX());
    const double bottom = std::min(a.maxY(), b.maxY());
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

} // namespace

std::vector<Screen> X11Screens::screens() const
{
    const auto frames = x11.refreshOrigin();
    // The work area of the current desktop: one rectangle spanning every monitor, in root coordinates.
    std::optional<Rect> workArea;
    const auto desktop = x11.number(x11.root(), "_NET_CURRENT_DESKTOP").value_or(0);
    // Each desktop takes four values: desktop 1 needs a list of at least 8 and starts at index 4.
    // A shorter list leaves every frame wholly visible.
    if (auto areas = x11.numbers(x11.root(), "_NET_WORKAREA"); areas && areas->size() >= 4 * (desktop + 1)) {
        const auto* a = areas->data() + 4 * desktop;
        workArea = Rect(static_cast<double>(static_cast<long>(a[0])), static_cast<double>(static_cast<long>(a[1])),
            static_cast<double>(a[2]), static_cast<double>(a[3]));
    }
    std::vector<Screen> result;
    for (const auto& frame : frames) {
        Rect visible = frame;
        if (workArea) {
            auto inside = intersection(frame, *workArea);
            // A monitor the work area misses entirely keeps its whole frame instead of an empty
            // visible one.
            if (!inside.isEmpty())
                visible = inside;
        }
        const auto origin = x11.toGlobal(frame.minX(), frame.minY());
        const auto visibleOrigin = x11.toGlobal(visible.minX(), visible.minY());
        result.push_back({Rect(origin, frame.size), Rect(visibleOrigin, visible.size)});
    }
    return result;
}

} // namespace quarrow
