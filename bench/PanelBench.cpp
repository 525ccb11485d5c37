// Cost of the panel model's work on the main queue: showing the panel with a chain of groups open, and one keystroke
// in the filter field (every keystroke rebuilds the rows from the whole tree). 125 to 4,000 favorites in towers of
// groups nested 3 deep; labels measured at a fixed width (the front end's drawing is measured on its own). Each
// reports its time per favorite ("per_entry") and its fitted complexity; one frame is 16 ms.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "panel/FixedWidthMeasurer.h"
#include "panel/PanelModel.h"
#include "platform/Screens.h"

namespace quarrow {
namespace {

constexpr int depth = 3;
constexpr int foldersPerGroup = 8;
constexpr int entriesPerTower = depth * (1 + foldersPerGroup + 1);

class OneScreen final : public Screens {
public:
    std::vector<Screen> screens() const override { return {{{0, 0, 1440, 900}, {0, 25, 1440, 875}}}; }
};

PanelItem folder(const std::string& id, const std::string& client, int project)
{
    const auto title = "Project " + std::to_string(project) + " of " + client;
    return PanelItem::folder(
        {id, "file:///Users/ann/Work/" + client + "/Project%20" + std::to_string(project) + "/", title, title, {}});
}

/// One tower: a group holding folders, a separator and the next group, `depth` levels down.
PanelItem tower(int t, int level = 0)
{
    const auto client = "Client " + std::to_string(t) + "-" + std::to_string(level);
    PanelGroup group{"t" + std::to_string(t) + "g" + std::to_string(level), client, {}, std::nullopt};
    for (int f = 0; f < foldersPerGroup; ++f)
        group.children.push_back(folder(group.id + "f" + std::to_string(f), client, f));
    group.children.push_back(PanelItem::separator(group.id + "s"));
    if (level + 1 < depth)
        group.children.push_back(tower(t, level + 1));
    return PanelItem::group(std::move(group));
}

/// `count` favorites: towers, then top-level folders for the rest.
std::vector<PanelItem> favorites(int count)
{
    std::vector<PanelItem> items;
    for (int t = 0; t < count / entriesPerTower; ++t)
        items.push_back(tower(t));
    for (int f = 0; f < count % entriesPerTower; ++f)
        items.push_back(folder("top" + std::to_string(f), "Home", f));
    return items;
}

void reportPerEntry(benchmark::State& state)
{
    const auto n = state.range(0);
    state.SetComplexityN(n);
    state.counters["per_entry"]
        = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Fixture {
    OneScreen screens;
    FixedWidthMeasurer measurer;
    PanelModel model{{measurer, &screens, nullptr, nullptr}};
};

/// Shows the panel at the pointer and opens the last tower's groups down to the deepest, as hovering does.
void showPanel(benchmark::State& state)
{
    const auto items = favorites(int(state.range(0)));
    const int last = int(state.range(0)) / entriesPerTower - 1;
    std::vector<std::string> chain;
    for (int level = 0; level < depth; ++level)
        chain.push_back("t" + std::to_string(last) + "g" + std::to_string(level));
    Fixture fixture;
    for (auto _ : state) {
        fixture.model.show(items, {300, 200});
        fixture.model.openGroups(chain);
        benchmark::DoNotOptimize(fixture.model.snapshot());
    }
    reportPerEntry(state);
}

/// One keystroke in the filter field, alternating between two queries that match most favorites.
void filterKeystroke(benchmark::State& state)
{
    Fixture fixture;
    fixture.model.show(favorites(int(state.range(0))), {300, 200});
    bool longer = false;
    for (auto _ : state) {
        fixture.model.filterTextChanged(longer ? "proj clie" : "proj cli");
        longer = !longer;
        benchmark::DoNotOptimize(fixture.model.snapshot());
    }
    reportPerEntry(state);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {125, 250, 500, 1000, 2000, 4000})
        b->Arg(n);
    b->Complexity(benchmark::oN);
}

BENCHMARK(showPanel)->Apply(sizes);
BENCHMARK(filterKeystroke)->Apply(sizes);

} // namespace
} // namespace quarrow

BENCHMARK_MAIN();
