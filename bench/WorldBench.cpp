// What the simulated accessibility interface costs in a busy world: 20 windows, one of them listing 100 or 10,000
// items. Hit tests and reads must cost the same whatever the list's length.

#include <string>

#include <benchmark/benchmark.h>

#include "sim/SimAccessibility.h"
#include "sim/World.h"

namespace {

using namespace quarrow;
using namespace quarrow::sim;

/// A world with 19 editor windows scattered behind a Finder window whose list holds `items` rows, scrolled to the
/// middle.
class BusyWorld {
public:
    explicit BusyWorld(std::size_t items)
    {
        auto editor = world.apps().launchApp({"com.example.editor", "Editor", std::nullopt});
        for (int i = 0; i < 19; ++i) {
            auto& window = world.windows().addWindow({.id = "doc" + std::to_string(i),
                .pid = editor,
                .frame = {20.0 * i, 30.0 + 10 * i, 500, 400},
                .title = "Document " + std::to_string(i)});
            for (int j = 0; j < 10; ++j)
                window.addChild("AXButton", {20.0 * i + 10, 40.0 + 10 * i + 30 * j, 80, 24});
        }
        auto& files = world.windows().addWindow(
            {.id = "files", .pid = world.apps().finderPid(), .frame = {600, 100, 800, 600}, .title = "Documents"});
        auto& scroll = files.addChild("AXScrollArea", {780, 152, 620, 548});
        auto& list = scroll.addChild("AXOutline", {780, 152 - 20.0 * double(items / 2), 620, 20.0 * double(items)});
        RowSource rows;
        rows.count = items;
        rows.makeRow = [](std::size_t index, Rect frame) {
            auto row = ElementNode::make("AXRow", frame);
            row->setURL("file:///Users/alex/Documents/Item%20" + std::to_string(index));
            auto& cell = row->addChild("AXCell", frame);
            cell.addChild("AXTextField", {frame.minX() + 24, frame.minY() + 2, 300, 16})
                .setValue("Item " + std::to_string(index));
            return row;
        };
        list.setRows(std::move(rows));
    }

    World world;
};

void hitTest(benchmark::State& state)
{
    BusyWorld busy(std::size_t(state.range(0)));
    auto& ax = busy.world.accessibility();
    auto system = ax.systemWide();
    float y = 160;
    for (auto _ : state) {
        auto hit = ax.elementAtPosition(system, 820, y);
        benchmark::DoNotOptimize(hit);
        y = y >= 690 ? 160 : y + 7;
    }
}
BENCHMARK(hitTest)->Arg(100)->Arg(10'000);

/// What the context detector reads after a hit: the role and value of the hit element, then the role and subrole
/// of each ancestor up to the window, and the window's document.
void readsUpToTheWindow(benchmark::State& state)
{
    BusyWorld busy(std::size_t(state.range(0)));
    auto& ax = busy.world.accessibility();
    auto hit = *ax.elementAtPosition(ax.systemWide(), 820, 400).value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ax.copyAttribute(hit, "AXValue"));
        auto element = hit;
        for (int depth = 0; depth < 50; ++depth) {
            auto role = ax.copyAttribute(element, "AXRole");
            benchmark::DoNotOptimize(ax.copyAttribute(element, "AXSubrole"));
            if (role && axText(*role.value) == "AXWindow")
                break;
            auto parent = ax.copyAttribute(element, "AXParent");
            if (!parent)
                break;
            element = *axElement(*parent.value);
        }
        benchmark::DoNotOptimize(ax.copyAttribute(element, "AXDocument"));
    }
}
BENCHMARK(readsUpToTheWindow)->Arg(100)->Arg(10'000);

} // namespace

BENCHMARK_MAIN();
