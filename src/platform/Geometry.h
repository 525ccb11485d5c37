#pragma once

#include <cmath>

namespace quarrow {

/** A point in global screen coordinates: points, origin at the top left of the main screen, y growing downwards
    (the coordinate system of event locations and accessibility positions). */
struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

/// A rectangle: its top-left corner and its size, in the same coordinates as `Point`.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double width, double height)
        : origin{x, y}
        , size{width, height}
    {
    }
    constexpr Rect(Point origin, Size size)
        : origin(origin)
        , size(size)
    {
    }

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    /// Whether `p` lies inside: the top and left edges belong to the rectangle, the bottom and right edges do not.
    bool contains(Point p) const
    {
        return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

/// The straight-line distance between two points.
inline double distance(Point a, Point b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace quarrow
