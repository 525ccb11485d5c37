#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/Detection.h"
#include "context/Detector.h"
#include "host/linux/X11Connection.h"
#include "platform/Log.h"
#include "runtime/RealRuntime.h"

namespace quarrow::test {

/** An application a test started, ended (and reaped) when the value goes. Runs with the test's environment: the
    X11 session tests/linux/x11-session set up. */
class LaunchedApp final {
public:
    /** Starts `argv[0]` found on the PATH; a pid of 0 when it cannot be started. With `capturesOutput` its standard
        output goes to a pipe `output` reads. */
    explicit LaunchedApp(const std::vector<std::string>& argv, bool capturesOutput = false);
    ~LaunchedApp();
    LaunchedApp(const LaunchedApp&) = delete;
    LaunchedApp& operator=(const LaunchedApp&) = delete;

    std::int32_t pid() const { return processId; }
    /// Everything the application wrote to its standard output so far; never blocks.
    const std::string& output();
    /// Whether the application has ended by itself (it is reaped then); never blocks.
    bool hasEnded();

private:
    std::int32_t processId = 0;
    bool ended = false;
    int outputPipe = -1;
    std::string written;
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

    /** What a click in the middle of the window of `pid` detects through `detector`, once the window answers as
        `expected` (else the last answer, or "no window" in its details); its folder is not resolved. */
    Detection::Result detectInWindowOf(const Detector& detector, std::int32_t pid, ClickContext expected);
    /// The same, in the given window.
    Detection::Result detectInWindow(const Detector& detector, XWindowId window, ClickContext expected);

    /** Starts Thunar as the session's file manager service and waits until it owns
        `org.freedesktop.FileManager1`, so that a request to the service reaches Thunar, whichever other file
        managers the bus could start. Ended with the value. */
    std::unique_ptr<LaunchedApp> startThunarService();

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
