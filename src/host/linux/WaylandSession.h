#pragma once

#include <string>

#include "platform/Hotkeys.h"

namespace quarrow::WaylandSession {

/** The keyboard shortcuts of a Wayland session, where no program may hold keys of its own: every combination is
    refused with what to do instead, binding `quarrow --show-panel` in the desktop's keyboard settings. */
class CommandBoundHotkeys final : public Hotkeys {
public:
    std::optional<std::string> hold(KeyCombination combination, std::function<void()> pressed) override;
    void release() override { }
};

/// Whether the desktop session is a Wayland one (XDG_SESSION_TYPE says so, or only a Wayland display is named).
bool isWaylandSession();

/** What a Wayland session lacks for the program, as one line telling how to get it; empty when it has XWayland
    (DISPLAY is set, for the program's own windows) and an accessibility bus on the session bus (for the other
    applications' windows). */
std::string shortfall();

} // namespace quarrow::WaylandSession
