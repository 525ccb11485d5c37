#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <atspi/atspi.h>

#include "platform/Accessibility.h"
#include "platform/Geometry.h"

namespace quarrow {

class X11Connection;

/** Walks over the accessible tree of an application: children, states, frames and the searches below an element.
    Each call messages the application; the caller holds the bus's lock. What is returned as "a new reference" is
    the caller's to give back. */
namespace AtspiTree {

/// How many elements the search for the focused element reads at most.
inline constexpr std::size_t focusSearchLimit = 3000;

/// Up to `maxCount` children from index `from`, each a new reference; on a failure to count them, `failure` is set
/// and the list is empty.
std::vector<AtspiAccessible*> children(
    AtspiAccessible* accessible, std::size_t from, std::size_t maxCount, AXError& failure);
bool hasState(AtspiAccessible* accessible, AtspiStateType state);
/// The element's frame in global points; absent when it has no component or does not answer.
std::optional<Rect> frameOf(const X11Connection& x11, AtspiAccessible* accessible);
/** The child of `parent` whose frame holds the point, for containers that do not answer a hit test below
    themselves (a notebook answers only for its tab labels: the page under the selected tab is searched too). A
    new reference, or null. */
AtspiAccessible* childContaining(const X11Connection& x11, AtspiAccessible* parent, Point point);
/// The focused element below `top`, breadth first, never entering what is not shown and reading at most
/// `focusSearchLimit` elements; a new reference, or null.
AtspiAccessible* focusedBelow(AtspiAccessible* top);
/** The push button below `top` that is its window's default (the one Return in a field presses), asked of the
    application in one call; a new reference, or null when there is none or the application cannot be asked. */
AtspiAccessible* defaultButtonBelow(AtspiAccessible* top);

} // namespace AtspiTree

} // namespace quarrow
