// What reading the defaults costs: a key from a domain already in memory, and decoding a large domain file.

#include <string>

#include <benchmark/benchmark.h>

#include "platform/NotificationCenter.h"
#include "storage/DefaultsStore.h"
#include "storage/MemoryStorage.h"
#include "storage/PlistCodec.h"
#include "support/StandIns.h"

namespace {

using namespace quarrow;

/// A domain of `count` keys with values of every kind, as a settings domain grows to.
PlistDict largeDomain(int count)
{
    PlistDict values;
    for (int i = 0; i < count; ++i) {
        // The index keeps every key distinct, so no emplace meets a key that is already there.
        const std::string key = "key" + std::to_string(i);
        switch (i % 5) {
        case 0:
            // Multiples of five alternate between even and odd, so both booleans occur: key0 holds
            // true, key5 false.
            values.emplace(key, i % 2 == 0);
            break;
        case 1:
            values.emplace(key, i);
            break;
        case 2:
            values.emplace(key, i * 0.5);
            break;
        case 3:
            values.emplace(key, "/Users/ada/Projects/folder-" + std::to_string(i));
            break;
        default:
            values.emplace(key, PlistArray{PlistDict{{"path", "/Volumes/Media"}, {"symbol", "folder"}}});
            break;
        }
    }
    return values;
}

void readKeyFromWarmDomain(benchmark::State& state)
{
    // Declared before the store, so they are destroyed after it.
    test::SilentNotifications center;
    LogHub logs;
    DefaultsStore store(std::make_unique<MemoryStorage>(), center, logs);
    store.setPersistentDomain("app.quarrow.Quarrow", largeDomain(100));
    store.reload();
    // This first lookup runs outside the timed loop, so one-time work it triggers is not measured.
    benchmark::DoNotOptimize(store.object("app.quarrow.Quarrow", "key1"));
    // With 100 keys, key51 exists; 51 % 5 is 1, so the lookup finds the integer 51.
    for (auto _ : state)
        benchmark::DoNotOptimize(store.object("app.quarrow.Quarrow", "key51"));
}
BENCHMARK(readKeyFromWarmDomain);

void readLargeDomainFile(benchmark::State& state)
{
    const auto format = state.range(0) == 0 ? PlistFormat::binary : PlistFormat::xml;
    // Encoding happens once, before the loop, which leaves only the decoding timed.
    const auto bytes = writePlist(largeDomain(1000), format);
    for (auto _ : state)
        benchmark::DoNotOptimize(readPlist(bytes));
    // The two formats encode the same values to different sizes, so compare time per iteration as
    // well as throughput.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.SetLabel(format == PlistFormat::binary ? "binary, 1000 keys" : "XML, 1000 keys");
}
BENCHMARK(readLargeDomainFile)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
