// The configuration file against nlohmann-json's own work on the same bytes, in one run:
//   load: read + parse + decode (ConfigLoad) beside nlohmann's parse (JsonParse) and read + parse (JsonReadParse);
//   save: encode + atomic write (ConfigSave) beside nlohmann's dump (JsonDump) and dump + atomic write
//   (JsonDumpWrite); the store's whole save with its local copy (StoreSave) for reference.
// And importFavorites of files of 1,000 to 10,000 entries, half of them folders the tree already has (Import),
// with its fitted complexity. Files live in a fresh folder under the system's temporary folder.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "favorites/ConfigCodec.h"
#include "favorites/ConfigStore.h"
#include "favorites/Favorites.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"
#include "sim/SimKnownFolders.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimUuidGenerator.h"
#include "storage/HostFiles.h"
#include "support/StandIns.h"

namespace quarrow {
namespace {

constexpr int fileEntries = 10000;

/// A folder of its own under the system's temporary folder, removed at exit.
const std::string& scratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarrow-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
        return pattern;
    }();
    return folder;
}

/// `n` entries: folders with names and icons, a separator and a group of nine folders in every twelve.
FavoriteTree makeTree(int n, const std::string& prefix = "/Users/alex/Projects/")
{
    FavoriteTree tree;
    int made = 0;
    while (made < n) {
        FavoriteGroup group{"G" + std::to_string(made), "Group " + std::to_string(made), {}, "folder.fill", "blue"};
        for (int i = 0; i < 9 && made < n; ++i, ++made)
            group.children.push_back(FavoriteEntry::folder(
                {"F" + std::to_string(made), prefix + std::to_string(made), std::nullopt, std::nullopt, std::nullopt}));
        tree.push_back(FavoriteEntry::group(std::move(group)));
        ++made;
        if (made < n) {
            tree.push_back(FavoriteEntry::folder({"N" + std::to_string(made), prefix + "named/" + std::to_string(made),
                "Named " + std::to_string(made), "star", "red"}));
            ++made;
        }
        if (made < n) {
            tree.push_back(FavoriteEntry::separator("S" + std::to_string(made)));
            ++made;
        }
    }
    return tree;
}

PlistDict settings()
{
    return {{"middleClick", true}, {"doubleClick", true}, {"modifierClick", "off"}, {"defaultFolderIcon", "folder"}};
}

std::vector<std::uint8_t> fileBytes(int n)
{
    return Favorites::encodeConfig(makeTree(n), settings()).bytes;
}

/// A store whose home is the scratch folder's "home" and whose files live on disk.
struct StoreWorld {
    HostFiles files{scratchFolder()};
    test::DictDefaults defaults;
    test::SilentNotifications notifications;
    test::DroppingQueue mainQueue;
    sim::SimSystemInfo system{"/home"};
    sim::SimKnownFolders knownFolders{"/home"};
    sim::SimUuidGenerator uuids;
    BaseLocalizer localizer;
    LogHub logs;
    ConfigStore store{{files, defaults, notifications, mainQueue, system, knownFolders, uuids, localizer, logs}};
};

const std::string filePath = "/bench/config.json";

void prepareFile(HostFiles& files)
{
    files.createDirectories("/bench");
    files.writeAtomically(filePath, fileBytes(fileEntries));
}

void reportBytes(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

void JsonParse(benchmark::State& state)
{
    const auto bytes = fileBytes(fileEntries);
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(bytes.begin(), bytes.end()));
    reportBytes(state, bytes.size());
}

void JsonReadParse(benchmark::State& state)
{
    HostFiles files(scratchFolder());
    prepareFile(files);
    for (auto _ : state) {
        const auto read = files.read(filePath);
        benchmark::DoNotOptimize(nlohmann::json::parse(read.value->begin(), read.value->end()));
    }
}

void ConfigLoad(benchmark::State& state)
{
    HostFiles files(scratchFolder());
    prepareFile(files);
    sim::SimUuidGenerator uuids;
    BaseLocalizer localizer;
    for (auto _ : state) {
        const auto read = files.read(filePath);
        benchmark::DoNotOptimize(Favorites::parseConfig(*read.value, uuids, localizer));
    }
}

void JsonDump(benchmark::State& state)
{
    const auto bytes = fileBytes(fileEntries);
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(json.dump(2));
    reportBytes(state, bytes.size());
}

void JsonDumpWrite(benchmark::State& state)
{
    HostFiles files(scratchFolder());
    prepareFile(files);
    const auto bytes = fileBytes(fileEntries);
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end());
    for (auto _ : state) {
        const auto text = json.dump(2);
        files.writeAtomically(filePath, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
}

void ConfigEncode(benchmark::State& state)
{
    const auto tree = makeTree(fileEntries);
    for (auto _ : state)
        benchmark::DoNotOptimize(Favorites::encodeConfig(tree, settings()));
}

void ConfigSave(benchmark::State& state)
{
    HostFiles files(scratchFolder());
    prepareFile(files);
    const auto tree = makeTree(fileEntries);
    for (auto _ : state)
        files.writeAtomically(filePath, Favorites::encodeConfig(tree, settings()).bytes);
}

void StoreSave(benchmark::State& state)
{
    StoreWorld world;
    world.defaults.set("favoritesFile", filePath);
    prepareFile(world.files);
    const auto tree = makeTree(fileEntries);
    for (auto _ : state)
        world.store.save(tree);
}

/// Imports `n` entries into a tree that already holds the half of their folders that are duplicates.
void Import(benchmark::State& state)
{
    const int n = int(state.range(0));
    StoreWorld world;
    world.defaults.set("favoritesFile", filePath);
    prepareFile(world.files);
    const auto base = makeTree(n / 2, "/Users/alex/Old/");
    auto file = base;
    const auto fresh = makeTree(n - n / 2, "/Users/alex/New/");
    file.insert(file.end(), fresh.begin(), fresh.end());
    const auto bytes = Favorites::encodeConfig(file, {}).bytes;
    for (auto _ : state) {
        state.PauseTiming();
        world.store.save(base);
        state.ResumeTiming();
        benchmark::DoNotOptimize(world.store.importFavorites(bytes, false));
    }
    state.SetComplexityN(n);
    state.counters["per_entry"]
        = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Replaces the tree with a file of `n` entries that lists every folder twice: no reset between runs.
void ImportReplacing(benchmark::State& state)
{
    const int n = int(state.range(0));
    StoreWorld world;
    world.defaults.set("favoritesFile", filePath);
    prepareFile(world.files);
    auto file = makeTree(n / 2, "/Users/alex/New/");
    const auto again = makeTree(n - n / 2, "/Users/alex/New/");
    file.insert(file.end(), again.begin(), again.end());
    const auto bytes = Favorites::encodeConfig(file, {}).bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(world.store.importFavorites(bytes, true));
    state.SetComplexityN(n);
    state.counters["per_entry"]
        = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(JsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonReadParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ConfigLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonDump)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonDumpWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ConfigEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(ConfigSave)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreSave)->Unit(benchmark::kMillisecond);
/// Largest first: a large run that follows smaller ones in the same process inherits their fragmented heap and pays
/// for it in page faults, which would be charged to the import.
void importSizes(benchmark::internal::Benchmark* b)
{
    for (int n : {10000, 5000, 2000, 1000})
        b->Arg(n);
    b->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

BENCHMARK(Import)->Apply(importSizes);
BENCHMARK(ImportReplacing)->Apply(importSizes);

} // namespace
} // namespace quarrow

BENCHMARK_MAIN();
