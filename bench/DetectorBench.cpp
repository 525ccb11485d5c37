// What detecting a click in an Open/Save dialog and resolving its folder costs when the dialog's file list holds 100
// or 10,000 items: accessibility calls and time per click. The calls must not grow with the list.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "app/MacStrategy.h"
#include "context/ContextDetector.h"
#include "sim/Editor.h"
#include "sim/SimAccessibility.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"

namespace {

using namespace quarrow;
using namespace quarrow::sim;

constexpr Rect dialogFrame{200, 150, 700, 450};
/// On the first row of the dialog's file list.
constexpr Point firstRow{500, 205};

/// A world with an open sheet showing ~/Documents, which holds `items` files.
class DialogWorld {
public:
    explicit DialogWorld(std::size_t items)
    {
        auto folder = world.homeFolder() + "/Documents";
        for (std::size_t i = 0; i < items; ++i)
            std::ofstream(world.hostPath(folder + "/Item " + std::to_string(i) + ".txt"));
        editor.openDialog({.id = "dialog", .frame = dialogFrame, .target = folder});
    }

    ContextDetector::Ports ports() { return strategy.detector(); }

    World world;
    Editor editor{world};
    MacStrategy strategy{world.platform()};
};

/// The calls one click cost with 100 items, for the 10,000-item run to compare with.
std::optional<std::uint64_t> callsFor100;
/// How many more calls the big list may cost than the small one.
constexpr std::uint64_t allowedExtraCalls = 4;

void detectAndResolveInADialog(benchmark::State& state)
{
    auto items = std::size_t(state.range(0));
    DialogWorld dialog(items);
    auto ports = dialog.ports();
    dialog.world.accessibility().resetAXStats();
    std::uint64_t clicks = 0;
    for (auto _ : state) {
        auto result = ContextDetector::detect(ports, firstRow);
        ContextDetector::resolveFolder(ports, result);
        if (!result.folder || result.context != ClickContext::fileDialog) {
            state.SkipWithError("the dialog's folder was not found");
            return;
        }
        benchmark::DoNotOptimize(result);
        ++clicks;
    }
    auto calls = dialog.world.accessibility().axStats().calls / std::max<std::uint64_t>(clicks, 1);
    state.counters["axCalls"] = double(calls);
    state.counters["timePerClick"]
        = benchmark::Counter(double(clicks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (items == 100)
        callsFor100 = calls;
    else if (callsFor100 && calls > *callsFor100 + allowedExtraCalls)
        state.SkipWithError("the big list costs more accessibility calls than the small one");
}
BENCHMARK(detectAndResolveInADialog)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
