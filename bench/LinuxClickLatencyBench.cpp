// How much later a middle-click reaches a window the program does not handle when the program runs: the X11 taps'
// passive grab holds the press until the click router, with the Linux strategy, has decided that the window is no
// file window and replays it. Measured on a real X server (run it through tests/linux/x11-session), side by side in
// one run: the same clicks on the same plain window first with no taps, then with the taps, the middle-click tap,
// the router and the strategy running. Each click goes from a second connection through XTest, as hardware would;
// the time is from posting the press to the window reading its ButtonPress. Prints the median and the 90th
// percentile of both, and their difference; fails when the medians differ by 5 ms or more.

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
#include <vector>

#include <poll.h>

#include "app/LinuxStrategy.h"
#include "capture/ClickRouter.h"
#include "capture/MiddleClickTap.h"
#include "host/HostFiles.h"
#include "host/RealSystemInfo.h"
#include "host/RealUuid.h"
#include "host/RealVolumes.h"
#include "host/linux/AtspiAccessibility.h"
#include "host/linux/X11EventTaps.h"
#include "host/linux/X11InputState.h"
#include "host/linux/X11Screens.h"
#include "host/linux/X11WindowList.h"
#include "host/linux/X11Workspace.h"
#include "panel/HeadlessPanel.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "runtime/RealRuntime.h"
#include "settings/AppSettings.h"
#include "support/MemoryFavoritesStore.h"
#include "support/StandIns.h"

namespace quarrow {
namespace {

constexpr int warmUpClicks = 10;
constexpr int measuredClicks = 200;
constexpr double allowedMedianMs = 5;
constexpr Duration clickLimit = seconds(3);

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
        window = XCreateSimpleWindow(d, app->root(), 100, 100, 400, 300, 0, 0, 0xFFFFFF);
        XStoreName(d, window, "Click latency");
        XSelectInput(d, window, ButtonPressMask | ButtonReleaseMask);
        XMapWindow(d, window);
        XFlush(d);
        // Managed (framed and placed by the window manager) before its place is read.
        const bool managed = runtime.runMainLoopUntil(
            [&] {
                auto clients = session->numbers(session->root(), "_NET_CLIENT_LIST");
                return clients && std::find(clients->begin(), clients->end(), window) != clients->end()
                    && session->isViewable(window);
            },
            seconds(10));
        auto frame = session->rootRect(window);
        if (!managed || !frame) {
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
        std::atomic<int> arrived{0};
        std::atomic<bool> stop{false};
        auto reader = runtime.makeQueue("bench.window", QueuePriority::userInteractive);
        reader->async([&] {
            Display* d = app->display();
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            int pressed = 0;
            while (arrived.load() < total && !stop.load()) {
                if (XPending(d) == 0) {
                    ::poll(&fd, 1, 100);
                    continue;
                }
                XEvent event;
                XNextEvent(d, &event);
                if (event.xany.window != window || event.xbutton.button != Button2)
                    continue;
                if (event.type == ButtonPress && pressed < total)
                    received[std::size_t(pressed++)] = runtime.clock().now();
                else if (event.type == ButtonRelease)
                    arrived.store(arrived.load() + 1);
            }
        });
        std::vector<double> ms;
        for (int i = 0; i < total; ++i) {
            posted[std::size_t(i)] = runtime.clock().now();
            XTestFakeButtonEvent(user->display(), 2, True, CurrentTime);
            XTestFakeButtonEvent(user->display(), 2, False, CurrentTime);
            XFlush(user->display());
            if (!runtime.runMainLoopUntil([&] { return arrived.load() > i; }, clickLimit)) {
                std::fprintf(stderr, "click %d did not reach the window in time\n", i + 1);
                stop.store(true);
                reader.reset();
                return {};
            }
            if (i >= warmUpClicks)
                ms.push_back(
                    std::chrono::duration<double, std::milli>(received[std::size_t(i)] - posted[std::size_t(i)])
                        .count());
        }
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
        platform = std::make_unique<Platform>(Platform{bench.runtime, defaults, notifications, localizer, bench.logs,
            *system, *volumes, *uuids, *ax, *taps, input, screens, windowList, workspace, files});
        strategy = std::make_unique<LinuxStrategy>(*platform);
        router = std::make_unique<ClickRouter>(ClickRouter::Dependencies{
            *platform, strategy->detector(), store, panel, strategy->navigator(), menus, nullptr});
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
    if (alone.empty())
        return 2;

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
        decided = std::size_t(std::count_if(lines.begin(), lines.end(),
            [](const std::string& line) { return line.starts_with("Middle-click → other"); }));
    }
    if (behindTaps.empty())
        return 2;

    const auto a = figuresOf(alone);
    const auto b = figuresOf(behindTaps);
    const double difference = b.median - a.median;
    std::printf("middle-click to a plain window, %d clicks each (after %d to warm up)\n", measuredClicks, warmUpClicks);
    std::printf("  without the program    median %7.3f ms   p90 %7.3f ms\n", a.median, a.p90);
    std::printf("  behind the taps        median %7.3f ms   p90 %7.3f ms   (%zu decided \"other\")\n", b.median, b.p90,
        decided);
    std::printf("  difference of medians  %7.3f ms (limit %.0f ms)\n", difference, allowedMedianMs);
    if (decided < std::size_t(warmUpClicks + measuredClicks)) {
        std::fprintf(stderr, "not every click went through the router's decision\n");
        return 1;
    }
    return difference < allowedMedianMs ? 0 : 1;
}

} // namespace
} // namespace quarrow

int main()
{
    return quarrow::run();
}
