#pragma once

#include <optional>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Screens.h"

/** Where the panel's windows go on the screens, in global screen points (origin at the top left of the main screen,
    y downwards). Pure functions; any queue. */
namespace quarrow::PanelLayout {

/// The first screen whose frame contains `point`, else the main screen; nothing without screens.
std::optional<Screen> screenContaining(const std::vector<Screen>& screens, Point point);

/// The first screen whose frame meets `rect`, else the main screen; nothing without screens.
std::optional<Screen> screenMeeting(const std::vector<Screen>& screens, Rect rect);

/// The screen that holds the largest part of `frame`, else the main screen; nothing without screens.
std::optional<Screen> screenOf(const std::vector<Screen>& screens, Rect frame);

/** Where a window of `frame` goes so that it lies inside the visible frame of the screen that holds `anchor` (else
    the main screen): pushed back left and up from the right and bottom edges, but never above the visible top or
    beyond the visible left edge. Without screens, the frame's own origin. */
Point clampedOrigin(Rect frame, Point anchor, const std::vector<Screen>& screens);

/// `height`, at most the height of the screen's visible frame: a taller list scrolls inside its panel.
double cappedHeight(double height, const std::optional<Screen>& screen);

} // namespace quarrow::PanelLayout
