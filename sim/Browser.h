#pragma once

#include <string>
#include <string_view>

#include "platform/Geometry.h"

namespace quarrow::sim {

class ElementNode;
class World;

/// How a browser window starts out.
struct BrowserWindowSetup {
    /// The world's window id.
    std::string id{};
    Rect frame{};
    std::string title = "Start Page";
    std::string address{};
};

/** A web browser on the simulated Mac (bundle id `bundleId`): standard windows with a toolbar holding the address
    field and a web area. Nothing in them is a file window, so clicks there are of no context the program serves. */
class Browser final {
public:
    static constexpr std::string_view bundleId = "com.apple.Safari";
    static constexpr std::string_view appName = "Safari";

    explicit Browser(World& world);
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    /** Opens a window in front of the browser's others (launching the browser when it does not run) without
        activating it. Answers the window. Throws std::invalid_argument for a window id in use. */
    ElementNode& openWindow(BrowserWindowSetup setup);

private:
    World& world;
};

} // namespace quarrow::sim
