#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace quarrow {

/// One display, in global screen points (origin at the top left of the main screen, y downwards).
struct Screen {
    Rect frame;
    /// The frame less the menu bar and the Dock: where windows may go.
    Rect visibleFrame;

    friend bool operator==(const Screen&, const Screen&) = default;
};

/** The displays attached. Safe to read from any queue. */
class Screens {
public:
    virtual ~Screens() = default;
    /// Every screen; the main screen (the one with the menu bar) first. Empty only while no display is attached.
    virtual std::vector<Screen> screens() const = 0;
};

/// Window levels ("layers" in the window list): windows of a higher level are always in front of lower ones.
namespace windowLevel {
inline constexpr std::int32_t desktop = std::numeric_limits<std::int32_t>::min() + 20;
inline constexpr std::int32_t desktopIcon = desktop + 20;
inline constexpr std::int32_t normal = 0;
inline constexpr std::int32_t floating = 3;
inline constexpr std::int32_t modalPanel = 8;
inline constexpr std::int32_t dock = 20;
inline constexpr std::int32_t mainMenu = 24;
inline constexpr std::int32_t statusBar = 25;
inline constexpr std::int32_t popUpMenu = 101;
inline constexpr std::int32_t screenSaver = 1000;
} // namespace windowLevel

/// One entry of the on-screen window list. Every field but the number may be missing, as on the platform.
struct WindowInfo {
    std::uint32_t number = 0;
    std::optional<std::int32_t> ownerPid;
    std::optional<std::string> ownerName;
    std::optional<std::string> name;
    std::optional<std::int32_t> layer;
    std::optional<Rect> bounds;
    std::optional<double> alpha;

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

/** The window server's list of windows. Safe to read from any queue. */
class WindowList {
public:
    virtual ~WindowList() = default;
    /// The windows on screen, front to back (higher levels first); absent when the list cannot be read.
    virtual std::optional<std::vector<WindowInfo>> onScreenWindows() const = 0;
};

} // namespace quarrow
