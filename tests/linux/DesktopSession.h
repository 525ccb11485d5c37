#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/linux/X11Connection.h"
#include "platform/Log.h"
#include "runtime/RealRuntime.h"

namespace quarrow::test {

/** An application a test started, ended (and reaped) when the value goes. Runs with the test's environment: the
    X11 session tests/linux/x11-session set up. */
class LaunchedApp final {
public:
    /// Starts `argv[0]` found on the PATH; a pid of 0 when it cannot be started.
    explicit LaunchedApp(const std::vector<std::string>& argv);
    ~LaunchedApp();
    LaunchedApp(const LaunchedApp&) = delete;
    LaunchedApp& operator=(const LaunchedApp&) = delete;

    std::int32_t pid() const { return processId; }

private:
    std::int32_t processId = 0;
};

/** What every test of the desktop needs: the real runtime (its main loop runs the taps' callbacks), a log, and a
    connection to the session's display. */
class DesktopSession {
public:
    DesktopSession();

    /** Runs the main loop until `predicate` holds, for at most `limit`; the predicate reads what the applications
        report (the window list, the accessibility tree, events received). */
    bool waitUntil(const std::function<bool()>& predicate, Duration limit = seconds(20));

    /// The frontmost listed window of `pid`, once one is shown.
    std::optional<XWindowId> waitForWindow(std::int32_t pid);

    RealRuntime runtime;
    LogHub logs;
    std::unique_ptr<X11Connection> x11;
};

/// A fresh folder under the temporary folder, removed with the value.
class ScratchFolder final {
public:
    explicit ScratchFolder(const std::string& leafName);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// The folder itself: a unique parent, then `leafName`.
    const std::string& path() const { return folder; }

private:
    std::string parent;
    std::string folder;
};

} // namespace quarrow::test
