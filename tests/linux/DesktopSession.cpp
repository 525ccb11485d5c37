#include "DesktopSession.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "host/linux/X11WindowList.h"

extern char** environ;

namespace quarrow::test {

LaunchedApp::LaunchedApp(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) == 0)
        processId = child;
}

LaunchedApp::~LaunchedApp()
{
    if (processId <= 0)
        return;
    ::kill(processId, SIGTERM);
    int status = 0;
    ::waitpid(processId, &status, 0);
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
        for (const auto& window : windows.onScreenWindows().value_or(std::vector<WindowInfo>{}))
            if (window.ownerPid == pid) {
                found = window.number;
                return true;
            }
        return false;
    });
    return found;
}

ScratchFolder::ScratchFolder(const std::string& leafName)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quarrow-linux-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no scratch folder");
    parent = pattern;
    folder = parent + "/" + leafName;
    std::filesystem::create_directories(folder);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(parent, ignored);
}

} // namespace quarrow::test
