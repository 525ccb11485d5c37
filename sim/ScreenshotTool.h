#pragma once

#include <string_view>

namespace quarrow::sim {

class World;

/** The system's screenshot tool on the simulated Mac: while on, its floating toolbar window (owner
    "screencaptureui") sits at the bottom of the main screen, listed in the on-screen window list in front of normal
    windows. Turning it on launches its process and leaves the frontmost application as it is. */
class ScreenshotTool final {
public:
    static constexpr std::string_view bundleId = "com.apple.screencaptureui";
    static constexpr std::string_view appName = "screencaptureui";
    static constexpr std::string_view windowId = "screenshot-tool";

    explicit ScreenshotTool(World& world);
    ScreenshotTool(const ScreenshotTool&) = delete;
    ScreenshotTool& operator=(const ScreenshotTool&) = delete;

    void setOn(bool isOn);
    bool isOn() const;

private:
    World& world;
};

} // namespace quarrow::sim
