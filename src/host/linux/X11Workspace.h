#pragma once

#include "host/linux/X11Connection.h"
#include "platform/Workspace.h"

namespace quarrow {

/** The applications that show windows, found through the window manager's client list and each window's
    _NET_WM_PID; the active one is the owner of _NET_ACTIVE_WINDOW. An application's name is its windows' WM_CLASS
    class; its bundle identifier is the GTK application id where the window carries one. A process without a
    window is not seen. Safe from any queue. */
class X11Workspace final : public Workspace {
public:
    explicit X11Workspace(X11Connection& connection)
        : x11(connection)
    {
    }
    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> application(std::int32_t pid) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    /// Asks the window manager to activate the application's frontmost window (_NET_ACTIVE_WINDOW, as a pager).
    bool activate(std::int32_t pid) override;
    std::int32_t currentProcessId() const override;
    /// Not available yet on X11: always false.
    bool openURL(const std::string& url) override;
    /// Not available yet on X11: always false.
    bool selectInFileViewer(const std::vector<std::string>& paths) override;

    /// The window the window manager marks active; absent while none is.
    std::optional<XWindowId> activeWindow() const;
    /// Asks the window manager to activate and raise `window`.
    void activateWindow(XWindowId window);

private:
    X11Connection& x11;
};

} // namespace quarrow
