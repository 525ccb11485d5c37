// What the taps and the click router cost for the events they let pass (left presses with nothing open, releases,
// right presses, buttons other than the middle one): nothing allocated, and within 5× of an empty handler behind the
// same tap. Runs on a simulated Mac with the program launched and its panel closed. And a press on the open panel,
// which reads the window list to find the program's own window: well within the time the system gives a tap.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/AppDelegate.h"
#include "capture/ClickRouter.h"
#include "capture/MiddleClickTap.h"
#include "platform/UserDefaults.h"
#include "settings/AppSettings.h"
#include "sim/Finder.h"
#include "sim/SimEvents.h"
#include "sim/SimScripting.h"
#include "sim/World.h"
#include "sim/program/SimProgram.h"
#include "storage/StoredDefaults.h"
#include "support/SimulatedProgram.h"

namespace {

std::atomic<std::size_t> allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace quarrow;
using namespace quarrow::sim;

/// The program running on a simulated Mac with a Finder window, its panel closed.
class Desk : public test::SimulatedProgram {
public:
    Desk()
    {
        world.accessibility().setAccessibilityGranted(true);
        finder.addWindow({.id = "docs", .frame = {100, 100, 800, 500}, .target = world.homeFolder() + "/Documents"});
        // Favorites chosen before: no setup window over the Finder window.
        world.defaults().standard().set(AppSettings::starterChoiceMade, PlistValue(true));
        launch();
    }
};

Desk& desk()
{
    static Desk made;
    return made;
}

/// One event that passes: its type and the event itself.
struct Passing {
    const char* name;
    EventType type;
    std::int64_t button;
};

const Passing passing[] = {
    {"left press", EventType::leftMouseDown, mouseButton::left},
    {"left release", EventType::leftMouseUp, mouseButton::left},
    {"right press", EventType::rightMouseDown, mouseButton::right},
    {"right release", EventType::rightMouseUp, mouseButton::right},
    {"button 4 press", EventType::otherMouseDown, 3},
};

/// Runs `work` as a task of the main queue, where the taps' callbacks run, and waits for it.
void onMainQueue(const std::function<void()>& work)
{
    auto& world = desk().world;
    world.runtime().mainQueue().async(work);
    world.runUntilIdle();
}

/// Runs the event through a tap (not installed: its handling alone) whose handler is `handler`.
void runThrough(benchmark::State& state, const MiddleClickTap::Handler& handler)
{
    onMainQueue([&] {
        const auto& kind = passing[state.range(0)];
        auto& world = desk().world;
        MiddleClickTap tap(world.events(), world.logs(), world.runtime(), handler);
        InputEvent event;
        event.type = kind.type;
        event.buttonNumber = kind.button;
        event.location = {500, 400};
        event.clickState = 1;
        event.timestamp = MonotonicTime{} + seconds(1000);
        const auto before = allocations.load(std::memory_order_relaxed);
        for (auto _ : state) {
            // A second apart, so no two presses make a double-click.
            event.timestamp += seconds(1);
            auto passed = tap.handle(kind.type, event);
            benchmark::DoNotOptimize(passed);
        }
        const auto made = allocations.load(std::memory_order_relaxed) - before;
        state.counters["allocations"] = double(made);
        state.SetLabel(kind.name);
    });
}

void emptyHandler(benchmark::State& state)
{
    runThrough(state, [](EventType, InputEvent&) { return false; });
}
BENCHMARK(emptyHandler)->DenseRange(0, std::size(passing) - 1);

void clickRouter(benchmark::State& state)
{
    auto& router = desk().program().app().clickRouter();
    runThrough(state, [&router](EventType type, InputEvent& event) { return router.handle(type, event); });
    if (router.session().isShowing())
        state.SkipWithError("the panel opened");
}
BENCHMARK(clickRouter)->DenseRange(0, std::size(passing) - 1);

/// A left press on the open panel: the router looks through the window list for the program's own window and lets
/// the press reach the panel.
void pressOnOpenPanel(benchmark::State& state)
{
    auto& world = desk().world;
    auto& router = desk().program().app().clickRouter();
    world.events().mouseDown(mouseButton::middle, {500, 400});
    world.events().mouseUp(mouseButton::middle, {500, 400});
    world.runUntilIdle();
    if (!router.session().isShowing()) {
        state.SkipWithError("the panel did not open");
        return;
    }
    onMainQueue([&] {
        MiddleClickTap tap(world.events(), world.logs(), world.runtime(),
            [&router](EventType type, InputEvent& event) { return router.handle(type, event); });
        InputEvent event;
        event.type = EventType::leftMouseDown;
        event.buttonNumber = mouseButton::left;
        event.location = {510, 410};
        event.clickState = 1;
        event.timestamp = MonotonicTime{} + seconds(5000);
        for (auto _ : state) {
            event.timestamp += seconds(1);
            auto passed = tap.handle(EventType::leftMouseDown, event);
            benchmark::DoNotOptimize(passed);
        }
    });
    if (!router.session().isShowing())
        state.SkipWithError("the press closed the panel");
    world.events().pressKey("escape");
    world.runUntilIdle();
}
BENCHMARK(pressOnOpenPanel);

/// Keeps each run's time per event, to compare the router with the empty handler.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
                if (auto it = run.counters.find("allocations"); it != run.counters.end())
                    allocationsSeen += std::size_t(it->second.value);
            }
    }

    std::map<std::string, double> times;
    std::size_t allocationsSeen = 0;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool withinBudget = true;
    for (std::size_t i = 0; i < std::size(passing); ++i) {
        auto suffix = "/" + std::to_string(i);
        auto empty = reporter.times.find("emptyHandler" + suffix);
        auto routed = reporter.times.find("clickRouter" + suffix);
        if (empty == reporter.times.end() || routed == reporter.times.end())
            continue;
        double ratio = routed->second / empty->second;
        withinBudget = withinBudget && ratio <= 5.0;
        std::printf("%-15s router %.1f ns, empty handler %.1f ns: %.2f×\n", passing[i].name, routed->second,
            empty->second, ratio);
    }
    std::printf("allocations while events passed: %zu\n", reporter.allocationsSeen);
    // A tap callback that takes long gets its tap switched off; a press on the panel stays far below that.
    constexpr double openPanelBudgetNs = 100'000;
    if (auto open = reporter.times.find("pressOnOpenPanel"); open != reporter.times.end()) {
        withinBudget = withinBudget && open->second <= openPanelBudgetNs;
        std::printf("press on the open panel %.1f ns (budget %.0f ns)\n", open->second, openPanelBudgetNs);
    }
    benchmark::Shutdown();
    return withinBudget && reporter.allocationsSeen == 0 ? 0 : 1;
}
