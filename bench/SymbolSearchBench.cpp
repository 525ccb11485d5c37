// searchSymbols over the whole simulated symbol catalogue, beside a plain substring scan of the same names.
// Under load, run with --benchmark_repetitions=5: the medians are compared.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "panel/SymbolCatalogue.h"
#include "sim/World.h"

namespace quarrow {
namespace {

struct Query {
    const char* name;
    const char* text;
};

/// Queries of the picker's search field: common and rare words, several words, a dot, a keyword-only word.
const Query queries[] = {
    {"prefix", "folder"},
    {"common-word", "arrow"},
    {"two-words", "arrow left"},
    {"dotted", "house.fill"},
    {"keyword-only", "storage"},
    {"one-letter", "e"},
    {"no-match", "zzqx"},
};

/// The simulated Mac's catalogue, read and indexed once before timing.
SymbolCatalogue& catalogue()
{
    static sim::World world;
    static SymbolCatalogue shared(world.files());
    static const bool warmed = [] {
        shared.searchSymbols("warm");
        return true;
    }();
    (void)warmed;
    return shared;
}

void searchSymbols(benchmark::State& state)
{
    auto& symbols = catalogue();
    if (symbols.symbolCatalogue().empty()) {
        state.SkipWithError("no symbol catalogue (the build had no icon package)");
        return;
    }
    const auto& query = queries[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(symbols.searchSymbols(query.text, SymbolCatalogue::searchLimit));
    state.SetLabel(query.name);
}
BENCHMARK(searchSymbols)->DenseRange(0, std::size(queries) - 1);

/// Every name containing each word of the query (split at spaces and dots, as the search splits it), the first 64
/// of them copied out: the least a search for those words can do.
void substringScan(benchmark::State& state)
{
    const auto& names = catalogue().symbolCatalogue();
    const auto& query = queries[state.range(0)];
    std::vector<std::string_view> words;
    for (std::string_view rest = query.text; !rest.empty();) {
        const auto end = std::min(rest.find_first_of(" ."), rest.size());
        if (end > 0)
            words.push_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    for (auto _ : state) {
        std::vector<std::size_t> hits;
        for (std::size_t i = 0; i < names.size(); ++i) {
            bool holdsAll = true;
            for (const auto word : words)
                if (names[i].find(word) == std::string::npos) {
                    holdsAll = false;
                    break;
                }
            if (holdsAll)
                hits.push_back(i);
        }
        std::vector<std::string> results;
        for (std::size_t i = 0; i < hits.size() && i < SymbolCatalogue::searchLimit; ++i)
            results.push_back(names[hits[i]]);
        benchmark::DoNotOptimize(results);
    }
    state.SetLabel(query.name);
}
BENCHMARK(substringScan)->DenseRange(0, std::size(queries) - 1);

class TimeReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the run; without, the single run does.
        for (const auto& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration && !medians.contains(run.run_name.str()))
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
                medians.insert(run.run_name.str());
            }
        }
    }

    std::map<std::string, double> times;
    std::set<std::string> medians;
};

} // namespace
} // namespace quarrow

int main(int argc, char** argv)
{
    using namespace quarrow;
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("catalogue: %zu names\n", catalogue().symbolCatalogue().size());
    bool withinBudget = true;
    for (std::size_t i = 0; i < std::size(queries); ++i) {
        std::string suffix = "/";
        suffix += std::to_string(i);
        const auto search = reporter.times.find("searchSymbols" + suffix);
        const auto scan = reporter.times.find("substringScan" + suffix);
        if (search == reporter.times.end() || scan == reporter.times.end())
            continue;
        const double ratio = search->second / scan->second;
        withinBudget = withinBudget && ratio <= 2.0;
        std::printf("%-13s search %.1f us, substring scan %.1f us: %.2f×\n", queries[i].name, search->second / 1000,
            scan->second / 1000, ratio);
    }
    benchmark::Shutdown();
    return withinBudget ? 0 : 1;
}
