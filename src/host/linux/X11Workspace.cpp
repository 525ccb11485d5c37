#include "host/linux/X11Workspace.h"

#include <fstream>

#include <X11/Xlib.h>
#include <unistd.h>

namespace quarrow {
namespace {

/// How a client message names its sender: 2 is a pager, whose requests the window manager follows.
constexpr long sourceIsPager = 2;

} // namespace

std::vector<RunningApplication> X11Workspace::runningApplications() const
{
    std::vector<RunningApplication> result;
    const auto active = activeWindow();
    std::optional<std::int32_t> activePid;
    if (active)
        if (auto pid = x11.number(*active, "_NET_WM_PID"))
            activePid = static_cast<std::int32_t>(*pid);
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

bool X11Workspace::openURL(const std::string&)
{
    return false;
}

bool X11Workspace::selectInFileViewer(const std::vector<std::string>&)
{
    return false;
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
