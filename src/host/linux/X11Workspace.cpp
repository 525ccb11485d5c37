#include "host/linux/X11Workspace.h"

#include <filesystem>
#include <fstream>

#include <X11/Xlib.h>
#include <boost/url/parse.hpp>
#include <glib.h>
#include <unistd.h>

#include "host/LocalFileURL.h"
#include "platform/BuildSettings.h"
#include "platform/FileManagerService.h"
#include "platform/Log.h"

namespace quarrow {
namespace {

/// How a client message names its sender: 2 is a pager, whose requests the window manager follows.
constexpr long sourceIsPager = 2;

/// Runs in the opener's process before it starts: a session of its own, so the terminal's signals to this program
/// (Control-C) do not reach the browser it starts, and it outlives the program.
void startOwnSession(gpointer)
{
    ::setsid();
}

} // namespace

std::vector<RunningApplication> X11Workspace::runningApplications() const
{
    std::vector<RunningApplication> result;
    const auto activePid = activeProcess();
    // The client list is in the order the windows were first mapped, which is the order the applications started in.
    const auto clients = x11.numbers(x11.root(), "_NET_CLIENT_LIST").value_or(std::vector<unsigned long>{});
    for (auto window : clients) {
        auto pidValue = x11.number(window, "_NET_WM_PID");
        if (!pidValue)
            continue;
        const auto pid = static_cast<std::int32_t>(*pidValue);
        bool isKnown = false;
        for (const auto& app : result)
            isKnown = isKnown || app.pid == pid;
        if (isKnown)
            continue;
        RunningApplication app;
        app.pid = pid;
        if (auto wmClass = x11.windowClass(window); wmClass && !wmClass->second.empty())
            app.name = wmClass->second;
        else {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::getline(comm, app.name);
        }
        app.bundleIdentifier = x11.text(window, "_GTK_APPLICATION_ID");
        app.isActive = activePid == pid;
        result.push_back(std::move(app));
    }
    return result;
}

std::optional<RunningApplication> X11Workspace::application(std::int32_t pid) const
{
    for (auto& app : runningApplications())
        if (app.pid == pid)
            return app;
    return std::nullopt;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const
{
    for (auto& app : runningApplications())
        if (app.isActive)
            return app;
    return std::nullopt;
}

bool X11Workspace::activate(std::int32_t pid)
{
    auto stacking = x11.numbers(x11.root(), "_NET_CLIENT_LIST_STACKING");
    if (!stacking)
        return false;
    for (auto it = stacking->rbegin(); it != stacking->rend(); ++it) {
        auto owner = x11.number(*it, "_NET_WM_PID");
        if (owner && static_cast<std::int32_t>(*owner) == pid) {
            activateWindow(*it);
            return true;
        }
    }
    return false;
}

std::int32_t X11Workspace::currentProcessId() const
{
    return static_cast<std::int32_t>(::getpid());
}

bool X11Workspace::openURL(const std::string& url)
{
    // A scheme begins with a letter, so an absolute URL never reads as an option of the opener.
    if (url.empty() || url.front() == '-' || !boost::urls::parse_uri(url)) {
        if (logs)
            Log(*logs, build::bundleIdentifier, "Desktop").error("Not an absolute URL, not opened: %{private}s", url);
        return false;
    }
    // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib starts the opener from a child it reaps at once, so the opener belongs
    // to no process of ours while it waits on the application it starts. The child closes every descriptor but the
    // standard three.
    std::vector<gchar*> argv{const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
    GError* error = nullptr;
    const bool started = g_spawn_async(nullptr, argv.data(), nullptr,
        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL), startOwnSession, nullptr, nullptr, &error);
    if (!started) {
        if (logs)
            Log(*logs, build::bundleIdentifier, "Desktop")
                .error("Couldn’t start xdg-open: %{public}s", std::string(error ? error->message : "?"));
        if (error)
            g_error_free(error);
    }
    return started;
}

bool X11Workspace::selectInFileViewer(const std::vector<std::string>& paths)
{
    std::vector<std::string> urls;
    for (const auto& path : paths) {
        std::error_code error;
        // A link is shown itself, even when it leads nowhere.
        if (!path.starts_with('/') || !std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            continue;
        if (auto url = localFileURL(path))
            urls.push_back(std::move(*url));
    }
    if (urls.empty() || !fileManager) {
        if (logs)
            Log(*logs, build::bundleIdentifier, "Desktop")
                .error(
                    urls.empty() ? "None of the %u files to show exists" : "No file manager service to show %u files",
                    static_cast<unsigned>(paths.size()));
        return false;
    }
    return fileManager->showItems(urls);
}

std::optional<std::int32_t> X11Workspace::activeProcess() const
{
    const auto active = activeWindow();
    const auto pid = active ? x11.number(*active, "_NET_WM_PID") : std::nullopt;
    return pid ? std::optional<std::int32_t>(static_cast<std::int32_t>(*pid)) : std::nullopt;
}

std::optional<XWindowId> X11Workspace::activeWindow() const
{
    auto window = x11.number(x11.root(), "_NET_ACTIVE_WINDOW");
    if (!window || *window == None)
        return std::nullopt;
    return *window;
}

void X11Workspace::activateWindow(XWindowId window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x11.atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = sourceIsPager;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x11.display(), x11.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x11.display());
}

} // namespace quarrow
