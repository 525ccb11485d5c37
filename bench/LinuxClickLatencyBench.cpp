// How much later a middle-click reaches a window the program does not handle when the program runs: the X11 taps'
// passive grab holds the press until the click router, with the Linux strategy, has decided that the window is no
// file window and replays it. Measured on a real X server (run it through tests/linux/x11-session), side by side in
// one run: the same clicks on the same plain window first with no taps, then with the taps, the middle-click tap,
// the router and the strategy running. Each click goes from a second connection through XTest, as hardware would;
// the time is from posting the press to the window reading its ButtonPress. Prints the median and the 90th
// percentile of both, their difference, and the clicks whose press or release never reached the window; fails when
// the medians differ by 5 ms or more, or when a release went missing behind the taps.

// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>

#include "capture/ClickRouter.h"
#include "capture/MiddleClickTap.h"
#include "host/RealSystemInfo.h"
#include "host/RealUuid.h"
#include "host/RealVolumes.h"
#include "host/linux/AtspiAccessibility.h"
#include "host/linux/X11EventTaps.h"
#include "host/linux/X11InputState.h"
#include "host/linux/X11Screens.h"
#include "host/linux/X11WindowList.h"
#include "host/linux/X11Workspace.h"
#include "linux/LinuxStrategy.h"
#include "panel/HeadlessPanel.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "runtime/RealRuntime.h"
#include "settings/AppSettings.h"
#include "storage/HostFiles.h"
#include "support/MemoryFavoritesStore.h"
#include "support/StandIns.h"

namespace quarrow {
namespace {

constexpr int warmUpClicks = 10;
constexpr int measuredClicks = 200;
constexpr double allowedMedianMs = 5;
constexpr Duration clickLimit = seconds(3);
/// How long a release may take after its press before it counts as lost.
constexpr Duration releaseLimit = seconds(0.5);

class NoContextMenus final : public ContextMenus {
public:
    void popUp(Menu, const InputEvent&, std::function<void()> onClosed) override { onClosed(); }
    void cancelTracking() override { }
    bool isShowing() const override { return false; }
};

struct Figures {
    double median = 0;
    double p90 = 0;
};

Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::size_t(q * double(ms.size() - 1) + 0.5)]; };
    return {at(0.5), at(0.9)};
}

/** The plain window the clicks go to, on a connection of its own, and the "user" connection that posts them. */
class Bench {
public:
    bool open()
    {
        session = X11Connection::open();
        app = X11Connection::open();
        user = X11Connection::open();
        if (!session || !app || !user) {
            std::fprintf(stderr, "no X display: run this through tests/linux/x11-session\n");
            return false;
        }
        Display* d = app->display();
        // Unmanaged (override-redirect): the window manager's own grab of the buttons on its clients stays out of
        // the measurement, which is then the server's delivery alone, or the taps' on top of it.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xFFFFFF;
        attributes.event_mask = ButtonPressMask | ButtonReleaseMask;
        window = XCreateWindow(d, app->root(), 100, 100, 400, 300, 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        XStoreName(d, window, "Click latency");
        XMapRaised(d, window);
        XFlush(d);
        const bool shown = runtime.runMainLoopUntil([&] { return session->isViewable(window); }, seconds(10));
        auto frame = session->rootRect(window);
        if (!shown || !frame) {
            std::fprintf(stderr, "the window was not shown\n");
            return false;
        }
        target = {frame->minX() + 120, frame->minY() + 80};
        XTestFakeMotionEvent(user->display(), -1, int(target.x), int(target.y), CurrentTime);
        XFlush(user->display());
        return true;
    }

    /** Posts the clicks one after another, each once the one before has reached the window, running the main loop
        meanwhile (the taps answer there); the milliseconds from each post to the window's ButtonPress, warm-up
        clicks left out. Empty when a click did not arrive in time. */
    std::vector<double> measure()
    {
        const int total = warmUpClicks + measuredClicks;
        std::vector<MonotonicTime> posted(total);
        std::vector<MonotonicTime> received(total);
        std::atomic<int> presses{0};
        std::atomic<int> releases{0};
        std::atomic<bool> stop{false};
        auto reader = runtime.makeQueue("bench.window", QueuePriority::userInteractive);
        reader->async([&] {
            Display* d = app->display();
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            while (!stop.load()) {
                if (XPending(d) == 0) {
                    ::poll(&fd, 1, 20);
                    continue;
                }
                XEvent event;
                XNextEvent(d, &event);
                if (event.xany.window != window || event.xbutton.button != Button2)
                    continue;
                if (event.type == ButtonPress && presses.load() < total) {
                    received[std::size_t(presses.load())] = runtime.clock().now();
                    presses.store(presses.load() + 1);
                } else if (event.type == ButtonRelease) {
                    releases.store(releases.load() + 1);
                }
            }
        });
        auto post = [&](bool isDown) {
            XTestFakeButtonEvent(user->display(), 2, isDown ? True : False, CurrentTime);
            XFlush(user->display());
        };
        std::vector<double> ms;
        int lostInARow = 0;
        for (int i = 0; i < total; ++i) {
            // Press and release go together: the program's replay comes from the same XTest device as these
            // clicks, and a device whose button is still down would drop it.
            posted[std::size_t(i)] = runtime.clock().now();
            const int pressesBefore = presses.load();
            const int releasesBefore = releases.load();
            post(true);
            post(false);
            const bool pressArrived
                = runtime.runMainLoopUntil([&] { return presses.load() > pressesBefore; }, releaseLimit);
            if (!runtime.runMainLoopUntil([&] { return releases.load() > releasesBefore; }, releaseLimit)) {
                // The release was lost on the way: the window holds a press without one, and the XTest device's
                // button may be down (which drops the next press from the same device). Let go of it so the next
                // click starts clean.
                ++lostReleases;
                post(false);
                runtime.runMainLoopUntil([&] { return releases.load() > releasesBefore; }, releaseLimit);
            }
            if (!pressArrived) {
                ++lostPresses;
                if (++lostInARow == 5) {
                    std::fprintf(stderr, "five clicks in a row did not reach the window\n");
                    stop.store(true);
                    reader.reset();
                    return {};
                }
                continue;
            }
            lostInARow = 0;
            if (i >= warmUpClicks)
                ms.push_back(std::chrono::duration<double, std::milli>(
                    received[std::size_t(pressesBefore)] - posted[std::size_t(i)])
                                 .count());
        }
        stop.store(true);
        reader.reset();
        return ms;
    }

    RealRuntime runtime;
    LogHub logs;
    std::unique_ptr<X11Connection> session;
    std::unique_ptr<X11Connection> app;
    std::unique_ptr<X11Connection> user;
    XWindowId window = 0;
    Point target;
    /// Clicks whose release, or whose press, never reached the window.
    int lostReleases = 0;
    int lostPresses = 0;
};

/// The program's click path, as the Linux desktop assembles it, running while it exists.
struct Program {
    explicit Program(Bench& bench)
        : ax(AtspiAccessibility::open(*bench.session))
        , taps(X11EventTaps::open(bench.runtime, bench.logs))
        , input(*bench.session)
        , screens(*bench.session)
        , windowList(*bench.session)
        , workspace(*bench.session)
    {
        if (!ax || !taps)
            return;
        bench.logs.addSink(log);
        defaults.set(AppSettings::middleClick, PlistValue(true));
        defaults.set(AppSettings::worksInFinder, PlistValue(true));
        defaults.set(AppSettings::worksInDialogs, PlistValue(true));
        // An unmanaged window is no listed window: the detector takes a click on it for one on the desktop, which
        // must not open the panel here.
        defaults.set(AppSettings::worksOnDesktop, PlistValue(false));
        platform = std::make_unique<Platform>(Platform{bench.runtime, defaults, notifications, localizer, bench.logs,
            *system, *volumes, *uuids, *ax, *taps, input, screens, windowList, workspace, files});
        strategy = std::make_unique<LinuxStrategy>(LinuxStrategy::portsOf(*platform));
        router = std::make_unique<ClickRouter>(ClickRouter::Dependencies{ClickRouter::portsOf(*platform),
            strategy->detector(), store, panel, strategy->navigator(), menus, nullptr});
        tap = std::make_unique<MiddleClickTap>(*taps, bench.logs, bench.runtime,
            [this](EventType type, InputEvent& event) { return router->handle(type, event); });
        isRunning = tap->start() && bench.runtime.runMainLoopUntil([&] { return taps->isInstalled(); }, seconds(10));
    }

    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
    std::unique_ptr<AtspiAccessibility> ax;
    std::unique_ptr<X11EventTaps> taps;
    test::DictDefaults defaults;
    test::SilentNotifications notifications;
    BaseLocalizer localizer;
    std::unique_ptr<SystemInfo> system = makeRealSystemInfo();
    std::unique_ptr<Volumes> volumes = makeRealVolumes();
    std::unique_ptr<UuidGenerator> uuids = makeRealUuidGenerator();
    X11InputState input;
    X11Screens screens;
    X11WindowList windowList;
    X11Workspace workspace;
    HostFiles files;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<LinuxStrategy> strategy;
    MemoryFavoritesStore store;
    HeadlessPanel panel;
    NoContextMenus menus;
    std::unique_ptr<ClickRouter> router;
    std::unique_ptr<MiddleClickTap> tap;
    bool isRunning = false;
};

int run()
{
    Bench bench;
    if (!bench.open())
        return 2;
    const auto alone = bench.measure();
    const int lostAlone = std::exchange(bench.lostReleases, 0);
    const int droppedAlone = std::exchange(bench.lostPresses, 0);
    if (alone.empty()) {
        std::fprintf(stderr, "without the program: a click was lost\n");
        return 2;
    }

    std::vector<double> behindTaps;
    std::size_t decided = 0;
    {
        Program program(bench);
        if (!program.isRunning) {
            std::fprintf(stderr, "the taps could not be installed\n");
            return 2;
        }
        behindTaps = bench.measure();
        const auto lines = program.log->messages("Router");
        if (behindTaps.empty()) {
            std::fprintf(stderr, "behind the taps: a click was lost\n");
            for (const auto& line : lines)
                std::fprintf(stderr, "  %s\n", line.c_str());
            return 2;
        }
        decided = std::size_t(std::count_if(
            lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("Middle-click → "); }));
    }

    const auto a = figuresOf(alone);
    const auto b = figuresOf(behindTaps);
    const double difference = b.median - a.median;
    std::printf("middle-click to a plain window, %d clicks each after %d to warm up\n", measuredClicks, warmUpClicks);
    std::printf("  without the program    median %7.3f ms   p90 %7.3f ms   lost: %d presses, %d releases\n", a.median,
        a.p90, droppedAlone, lostAlone);
    std::printf("  behind the taps        median %7.3f ms   p90 %7.3f ms   lost: %d presses, %d releases\n", b.median,
        b.p90, bench.lostPresses, bench.lostReleases);
    std::printf("  router decisions: %zu\n", decided);
    std::printf("  difference of medians  %7.3f ms (limit %.0f ms)\n", difference, allowedMedianMs);
    if (bench.lostReleases > 0)
        std::printf("  FAILED: %d releases behind the taps never reached the window\n", bench.lostReleases);
    return difference < allowedMedianMs && bench.lostReleases == 0 ? 0 : 1;
}

} // namespace
} // namespace quarrow

int main()
{
    return quarrow::run();
}
