/*
 * Picks the screen a panel belongs to and fits the panel into its visible frame. The three
 * searches test a point, a rectangle or the largest overlap and share mainScreen as their
 * fallback, so they return nothing only for an empty list. A height is capped before clampedOrigin
 * is given the resulting size.
 */
#include "panel/PanelLayout.h"

#include <algorithm>

namespace quarrow::PanelLayout {

namespace {

bool meets(Rect a, Rect b)
{
    return !a.isEmpty() && !b.isEmpty() && a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY()
        && b.minY() < a.maxY();
}

double overlapArea(Rect a, Rect b)
{
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    // Two negative extents would multiply to a positive area: -10 by -20 is no overlap, not 200.
    return width > 0 && height > 0 ? width * height : 0;
}

std::optional<Screen> mainScreen(const std::vector<Screen>& screens)
{
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

} // namespace

std::optional<Screen> screenContaining(const std::vector<Screen>& screens, Point point)
{
    for (const auto& screen : screens)
        if (screen.frame.contains(point))
            return screen;
    return mainScreen(screens);
}

std::optional<Screen> screenMeeting(const std::vector<Screen>& screens, Rect rect)
{
    for (const auto& screen : screens)
        if (meets(screen.frame, rect))
            return screen;
    return mainScreen(screens);
}

std::optional<Screen> screenOf(const std::vector<Screen>& screens, Rect frame)
{
    const Screen* best = nullptr;
    // With a strict comparison from 0, a tie goes to the earlier screen.
    double bestArea = 0;
    for (const auto& screen : screens)
        if (const double area = overlapArea(screen.frame, frame); area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    if (best)
        return *best;
    return mainScreen(screens);
}

Point clampedOrigin(Rect frame, Point anchor, const std::vector<Screen>& screens)
{
    const auto screen = screenContaining(screens, anchor);
    if (!screen)
        return frame.origin;
    const auto& visible = screen->visibleFrame;
    // The left edge wins for an oversized frame. In a range of 0 to 1000, a width of 300 at 900
    // moves to 700; a width of 1200 gives -200, then 0.
    const double x = std::max(std::min(frame.minX(), visible.maxX() - frame.size.width), visible.minX());
    const double y = std::max(std::min(frame.minY(), visible.maxY() - frame.size.height), visible.minY());
    return {x, y};
}

double cappedHeight(double height, const std::optional<Screen>& screen)
{
    if (!screen || screen->visibleFrame.size.height <= 0)
        return height;
    return std::min(height, screen->visibleFrame.size.height);
}

} // namespace quarrow::PanelLayout
