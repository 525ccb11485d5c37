// Cost of the favorites operations that walk the whole tree, on trees of 1,000 to 10,000 entries with groups nested
// 10 deep. Each reports its time per entry ("per_entry", in seconds) and its fitted complexity.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "favorites/Favorites.h"
#include "support/MemoryFavoritesStore.h"

namespace quarrow {
namespace {

constexpr int depth = 10;
constexpr int foldersPerGroup = 8;
constexpr int entriesPerTower = depth * (1 + foldersPerGroup + 1);

std::string groupID(int tower, int level)
{
    std::string id("t");
    id += std::to_string(tower);
    id += 'g';
    id += std::to_string(level);
    return id;
}

std::string folderID(int tower, int level, int index)
{
    return groupID(tower, level) + "f" + std::to_string(index);
}

std::string folderPath(int tower, int level, int index)
{
    return "/Users/ann/Projects/t" + std::to_string(tower) + "/g" + std::to_string(level) + "/f"
        + std::to_string(index);
}

/// One tower: a chain of `depth` nested groups, each holding folders, a separator and the next group.
FavoriteEntry tower(int t, int level = 0)
{
    FavoriteGroup g{groupID(t, level), "Group", {}, std::nullopt, std::nullopt};
    for (int i = 0; i < foldersPerGroup; ++i)
        g.children.push_back(FavoriteEntry::folder(
            {folderID(t, level, i), folderPath(t, level, i), std::nullopt, std::nullopt, std::nullopt}));
    g.children.push_back(FavoriteEntry::separator(groupID(t, level) + "s"));
    if (level + 1 < depth)
        g.children.push_back(tower(t, level + 1));
    return FavoriteEntry::group(std::move(g));
}

/// About `entries` entries: entries / 100 towers side by side at the top level.
FavoriteTree makeTree(int entries)
{
    FavoriteTree tree;
    for (int t = 0; t < entries / entriesPerTower; ++t)
        tree.push_back(tower(t));
    return tree;
}

void reportPerEntry(benchmark::State& state, int operationsPerIteration = 1)
{
    const auto n = state.range(0);
    state.SetComplexityN(n);
    state.counters["per_entry"] = benchmark::Counter(double(n) * operationsPerIteration,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void normalizedPath(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<std::string> urls;
    for (const auto& folder : Favorites::allFolders(makeTree(n)))
        urls.push_back("file:///Users/ann/./Projects//x/.." + folder.path.substr(19) + "/");
    for (auto _ : state)
        for (const auto& url : urls)
            benchmark::DoNotOptimize(Favorites::normalizedPath(url));
    reportPerEntry(state);
}

void contains(benchmark::State& state)
{
    MemoryFavoritesStore store(makeTree(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(Favorites::contains(store, "/Users/ann/Elsewhere"));
    reportPerEntry(state);
}

void allFolders(benchmark::State& state)
{
    const auto tree = makeTree(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Favorites::allFolders(tree));
    reportPerEntry(state);
}

/// Moves the deepest folder of the last tower to the top and back: both searches cross the whole tree.
void move(benchmark::State& state)
{
    const int towers = int(state.range(0)) / entriesPerTower;
    MemoryFavoritesStore store(makeTree(int(state.range(0))));
    const auto entry = folderID(towers - 1, depth - 1, foldersPerGroup - 1);
    const auto deepest = groupID(towers - 1, depth - 1);
    for (auto _ : state) {
        Favorites::move(store, entry, std::nullopt, 0);
        Favorites::move(store, entry, deepest, 0);
    }
    reportPerEntry(state, 2);
}

/// Moves the deepest folder of the last tower into the deepest group of the first tower and back.
void moveIntoGroup(benchmark::State& state)
{
    const int towers = int(state.range(0)) / entriesPerTower;
    MemoryFavoritesStore store(makeTree(int(state.range(0))));
    const auto entry = folderID(towers - 1, depth - 1, foldersPerGroup - 1);
    const auto first = groupID(0, depth - 1);
    const auto last = groupID(towers - 1, depth - 1);
    for (auto _ : state) {
        Favorites::moveIntoGroup(store, entry, first);
        Favorites::moveIntoGroup(store, entry, last);
    }
    reportPerEntry(state, 2);
}

/// The floor of every edit: reading a copy of the tree from the store and saving it back.
void treeCopy(benchmark::State& state)
{
    MemoryFavoritesStore store(makeTree(int(state.range(0))));
    for (auto _ : state)
        store.save(store.tree());
    reportPerEntry(state);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {1000, 2000, 5000, 10000})
        b->Arg(n);
    b->Complexity(benchmark::oN);
}

BENCHMARK(normalizedPath)->Apply(sizes);
BENCHMARK(contains)->Apply(sizes);
BENCHMARK(allFolders)->Apply(sizes);
BENCHMARK(move)->Apply(sizes);
BENCHMARK(moveIntoGroup)->Apply(sizes);
BENCHMARK(treeCopy)->Apply(sizes);

} // namespace
} // namespace quarrow

BENCHMARK_MAIN();
