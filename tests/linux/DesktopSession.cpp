/*
 * Starts real applications as child processes and polls the desktop until they reach a state a
 * test can use. Waits on the desktop go through waitUntil, which runs the session's main loop
 * while it samples a predicate; finding a window, detecting in it and waiting for the file manager
 * service are built on that. detectInWindowOf first finds a window of the process and hands its
 * number to detectInWindow. A wait that runs out throws nothing: the caller gets an empty optional
 * or the last answer and has to check it.
 */
#include "DesktopSession.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/linux/X11WindowList.h"

extern char** environ;

namespace quarrow::test {

LaunchedApp::LaunchedApp(const std::vector<std::string>& argv, bool capturesOutput)
{
    std::vector<char*> args;
    // The pointers borrow from `argv`, which outlives the spawn call below.
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int ends[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_CLOEXEC keeps both pipe ends out of the child; the copy dup2 makes as its standard output
    // has the flag cleared and survives. If the pipe cannot be made, the child still starts and
    // `output` stays empty.
    if (capturesOutput && ::pipe2(ends, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        outputPipe = ends[0];
    }
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) == 0)
        processId = child;
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy of the write end. Were this one kept open, the pipe would never
    // reach its end.
    if (ends[1] >= 0)
        ::close(ends[1]);
}

const std::string& LaunchedApp::output()
{
    char buffer[4096];
    ssize_t count = 0;
    // Zero (end of file) and -1 (nothing there yet, as the pipe does not block) both end the loop.
    // 10000 waiting bytes can come as 4096, 4096 and 1808.
    while (outputPipe >= 0 && (count = ::read(outputPipe, buffer, sizeof buffer)) > 0)
        written.append(buffer, static_cast<std::size_t>(count));
    return written;
}

LaunchedApp::~LaunchedApp()
{
    if (outputPipe >= 0)
        ::close(outputPipe);
    // A child that `hasEnded` reaped must not be signalled, since its pid may be in use again; a
    // pid of 0 would signal the test's own process group.
    if (processId <= 0 || ended)
        return;
    ::kill(processId, SIGTERM);
    int status = 0;
    ::waitpid(processId, &status, 0);
}

bool LaunchedApp::hasEnded()
{
    int status = 0;
    // waitpid reports an ended child once only, so `ended` has to remember it for later calls.
    if (!ended && processId > 0 && ::waitpid(processId, &status, WNOHANG) == processId)
        ended = true;
    return ended;
}

DesktopSession::DesktopSession()
    : x11(X11Connection::open())
{
    if (!x11)
        throw std::runtime_error("no X display: run the test through tests/linux/x11-session");
}

bool DesktopSession::waitUntil(const std::function<bool()>& predicate, Duration limit)
{
    // The main loop asks every millisecond; reading another application's state that often only loads it.
    auto lastLook = runtime.clock().now() - seconds(1);
    bool held = false;
    return runtime.runMainLoopUntil(
        [&] {
            // Between looks the last answer is returned. `lastLook` starts a second in the past,
            // so the first question already runs the predicate.
            if (runtime.clock().now() - lastLook >= std::chrono::milliseconds(10)) {
                lastLook = runtime.clock().now();
                held = predicate();
            }
            return held;
        },
        limit);
}

std::optional<XWindowId> DesktopSession::waitForWindow(std::int32_t pid)
{
    X11WindowList windows(*x11);
    std::optional<XWindowId> found;
    waitUntil([&] {
        // A window list that cannot be read counts as empty, and the wait goes on.
        for (const auto& window : windows.onScreenWindows().value_or(std::vector<WindowInfo>{}))
            if (window.ownerPid == pid) {
                found = window.number;
                return true;
            }
        return false;
    });
    return found;
}

Detection::Result DesktopSession::detectInWindowOf(const Detector& detector, std::int32_t pid, ClickContext expected)
{
    // Each step has its own limit of 20 seconds, so the whole call can take about 40.
    if (auto window = waitForWindow(pid))
        return detectInWindow(detector, *window, expected);
    Detection::Result result;
    result.details = "no window";
    return result;
}

Detection::Result DesktopSession::detectInWindow(const Detector& detector, XWindowId window, ClickContext expected)
{
    Detection::Result result;
    auto client = x11->rootRect(window);
    if (!client) {
        result.details = "no window";
        return result;
    }
    // The point lies 60% across and half way down: a client 1000 wide at x 200 gives x 800. It is
    // computed once, before the wait.
    const Point middle = x11->toGlobal(client->minX() + client->size.width * 0.6, client->midY());
    waitUntil([&] {
        result = detector.detect(middle);
        return result.context == expected;
    });
    return result;
}

std::unique_ptr<LaunchedApp> DesktopSession::startThunarService()
{
    auto thunar = std::make_unique<LaunchedApp>(std::vector<std::string>{"thunar", "--daemon"});
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return thunar;
    waitUntil([&] {
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.FileManager1"),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
        // The call fails while nobody owns the name; the next look asks again.
        if (!reply)
            return false;
        guint32 owner = 0;
        g_variant_get(reply, "(u)", &owner);
        g_variant_unref(reply);
        return static_cast<std::int32_t>(owner) == thunar->pid();
    });
    g_object_unref(bus);
    return thunar;
}

ScratchFolder::ScratchFolder(const std::string& leafName)
{
    // mkdtemp replaces the six X's in place, so `pattern` must be writable and afterwards holds
    // the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "quarrow-linux-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no scratch folder");
    parent = pattern;
    folder = parent + "/" + leafName;
    std::filesystem::create_directories(folder);
}

ScratchFolder::~ScratchFolder()
{
    // The overload with an error code does not throw for file system errors, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(parent, ignored);
}

} // namespace quarrow::test
