#pragma once

#include "host/linux/X11Connection.h"
#include "platform/Workspace.h"

namespace quarrow {

class FileManagerService;
class LogHub;

/** The applications that show windows, found through the window manager's client list and each window's
    _NET_WM_PID; the active one is the owner of _NET_ACTIVE_WINDOW. An application's name is its windows' WM_CLASS
    class; its bundle identifier is the GTK application id where the window carries one. A process without a
    window is not seen. URLs go to the desktop's opener, files to the session's file manager service. Safe from any
    queue. */
class X11Workspace final : public Workspace {
public:
    /** `fileManager` shows files (without one they are never shown); `logs` hears why a URL or a file was not shown.
        Both must outlive the object. */
    explicit X11Workspace(X11Connection& connection, FileManagerService* fileManager = nullptr, LogHub* logs = nullptr)
        : x11(connection)
        , fileManager(fileManager)
        , logs(logs)
    {
    }
    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> application(std::int32_t pid) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    /// Asks the window manager to activate the application's frontmost window (_NET_ACTIVE_WINDOW, as a pager).
    bool activate(std::int32_t pid) override;
    std::int32_t currentProcessId() const override;
    /** Starts `xdg-open` with the URL as its one argument (no shell), in a session of its own and not waited for:
        true once it runs. False for text that is not an absolute URL (no scheme, or a leading "-" that would read as
        an option) and when `xdg-open` cannot be started; a URL no application takes is the opener's to report. */
    bool openURL(const std::string& url) override;
    /** Asks the file manager service to show the files that exist, as percent-encoded file URLs, and waits for its
        answer. False when none exists or the service did not take them. */
    bool selectInFileViewer(const std::vector<std::string>& paths) override;

    /// The process of the window the window manager marks active; absent while none is, or it names none.
    std::optional<std::int32_t> activeProcess() const;
    /// The window the window manager marks active; absent while none is.
    std::optional<XWindowId> activeWindow() const;
    /// Asks the window manager to activate and raise `window`.
    void activateWindow(XWindowId window);

private:
    X11Connection& x11;
    FileManagerService* fileManager;
    LogHub* logs;
};

} // namespace quarrow
