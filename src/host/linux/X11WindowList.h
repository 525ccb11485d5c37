#pragma once

#include "host/linux/X11Connection.h"
#include "platform/Screens.h"

namespace quarrow {

/** The windows the window manager lists (_NET_CLIENT_LIST_STACKING), front to back, with what EWMH and ICCCM say
    of each: the owner's process (_NET_WM_PID), its name (WM_CLASS's class, else the process's command name), the
    title, the frame with the decorations the window manager draws, the level and the opacity. Windows that are not
    shown (unmapped, minimised, on another desktop) are left out. The number of a window is its X window id.
    Without a window manager that keeps the list, the list cannot be read. Safe from any queue. */
class X11WindowList final : public WindowList {
public:
    explicit X11WindowList(X11Connection& connection)
        : x11(connection)
    {
    }
    std::optional<std::vector<WindowInfo>> onScreenWindows() const override;

    /// The frontmost listed window whose frame holds the global point; absent over the bare root window.
    std::optional<WindowInfo> windowAt(Point point) const;
    /// One window's entry, whether shown or not; absent when the window is gone.
    std::optional<WindowInfo> info(XWindowId window) const;

private:
    X11Connection& x11;
};

} // namespace quarrow
