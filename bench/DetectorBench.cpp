// What detecting a click costs in accessibility calls (each a round trip to another application) and time: a click
// on a file in a Finder window, a click on a file in an Open/Save dialog, and detecting and resolving the dialog's
// folder when its file list holds 100 or 10,000 items. The calls must not grow with the list.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "context/Detector.h"
#include "mac/MacStrategy.h"
#include "sim/Editor.h"
#include "sim/Finder.h"
#include "sim/SimAccessibility.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"

namespace {

using namespace quarrow;
using namespace quarrow::sim;

constexpr Rect windowFrame{200, 150, 700, 450};
/// On the name of the first file listed in the window (a Finder window or the dialog's file list).
constexpr Point firstRow{500, 205};

/// A world whose ~/Documents holds `items` files, with the macOS strategy's detector.
class ItemsWorld {
public:
    explicit ItemsWorld(std::size_t items)
    {
        for (std::size_t i = 0; i < items; ++i)
            std::ofstream(world.hostPath(folder + "/Item " + std::to_string(i) + ".txt"));
    }

    Detector& detector() { return strategy.detector(); }
    SimAccessibility& ax() { return world.accessibility(); }

    World world;
    std::string folder = world.homeFolder() + "/Documents";
    MacStrategy strategy{MacStrategy::portsOf(world.platform())};
};

/// Runs `click` once per iteration and reports the accessibility calls one click cost and the time per click.
template <class Click> void countClicks(benchmark::State& state, ItemsWorld& items, Click click)
{
    items.ax().resetAXStats();
    std::uint64_t clicks = 0;
    for (auto _ : state) {
        if (!click())
            return;
        ++clicks;
    }
    auto calls = items.ax().axStats().calls / std::max<std::uint64_t>(clicks, 1);
    state.counters["axCalls"] = double(calls);
    state.counters["timePerClick"]
        = benchmark::Counter(double(clicks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void detectInAFinderWindow(benchmark::State& state)
{
    ItemsWorld items(100);
    Finder finder(items.world);
    finder.addWindow({"w", windowFrame, items.folder, FinderView::list, true});
    auto& detector = items.detector();
    countClicks(state, items, [&] {
        auto result = detector.detect(firstRow);
        if (result.context != ClickContext::fileManagerWindow || !result.folder) {
            state.SkipWithError("the Finder window or its folder was not found");
            return false;
        }
        benchmark::DoNotOptimize(result);
        return true;
    });
}
BENCHMARK(detectInAFinderWindow)->Unit(benchmark::kMicrosecond);

void detectInADialog(benchmark::State& state)
{
    ItemsWorld items(100);
    Editor editor(items.world);
    editor.openDialog({.id = "dialog", .frame = windowFrame, .target = items.folder});
    auto& detector = items.detector();
    countClicks(state, items, [&] {
        auto result = detector.detect(firstRow);
        if (result.context != ClickContext::fileDialog) {
            state.SkipWithError("the dialog was not found");
            return false;
        }
        benchmark::DoNotOptimize(result);
        return true;
    });
}
BENCHMARK(detectInADialog)->Unit(benchmark::kMicrosecond);

/// The calls one click cost with 100 items, for the 10,000-item run to compare with.
std::optional<std::uint64_t> callsFor100;
/// How many more calls the big list may cost than the small one.
constexpr std::uint64_t allowedExtraCalls = 4;

void detectAndResolveInADialog(benchmark::State& state)
{
    auto count = std::size_t(state.range(0));
    ItemsWorld items(count);
    Editor editor(items.world);
    editor.openDialog({.id = "dialog", .frame = windowFrame, .target = items.folder});
    auto& detector = items.detector();
    countClicks(state, items, [&] {
        auto result = detector.detect(firstRow);
        detector.resolveFolder(result);
        if (!result.folder || result.context != ClickContext::fileDialog) {
            state.SkipWithError("the dialog's folder was not found");
            return false;
        }
        benchmark::DoNotOptimize(result);
        return true;
    });
    auto calls = std::uint64_t(state.counters["axCalls"].value);
    if (count == 100)
        callsFor100 = calls;
    else if (callsFor100 && calls > *callsFor100 + allowedExtraCalls)
        state.SkipWithError("the big list costs more accessibility calls than the small one");
}
BENCHMARK(detectAndResolveInADialog)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
