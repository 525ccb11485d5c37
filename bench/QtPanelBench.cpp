// The drawn favorites panel (its Qt windows) on the offscreen platform, with 125 to 1,000 favorites in nested
// groups: showing it (rows built, laid out and painted) and one keystroke in the filter field (every row rebuilt, the
// flat list of matches painted). Both must stay within a frame (16 ms median at 500 favorites, or the run fails)
// and grow linearly.

#include <QApplication>
#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "support/QtPanelRig.h"

namespace {

using namespace quarrow;

constexpr double frameBudgetMs = 16;
constexpr int budgetSize = 500;

/// Paints every shown window of the panel now, as the next frame would.
void paintNow(testing::QtPanelRig& rig)
{
    for (std::size_t i = 0; i < rig.panel.windowCount(); ++i) {
        if (gui::PanelWindow* window = rig.panel.window(i); window && window->isVisible())
            window->repaint();
    }
}

void showPanel(benchmark::State& state)
{
    testing::QtPanelRig rig;
    const auto items = testing::nestedFavorites(int(state.range(0)));
    for (auto _ : state) {
        rig.model.show(items, {200, 60});
        paintNow(rig);
    }
    state.SetComplexityN(state.range(0));
}

void filterKeystroke(benchmark::State& state)
{
    testing::QtPanelRig rig;
    rig.model.show(testing::nestedFavorites(int(state.range(0))), {200, 60});
    paintNow(rig);
    // "f" matches every favorite (each path holds "folder"), "fo" as well: the longest flat list, rebuilt each time.
    bool longer = false;
    for (auto _ : state) {
        rig.model.filterTextChanged(longer ? "fo" : "f");
        paintNow(rig);
        longer = !longer;
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(showPanel)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Complexity(benchmark::oN);
BENCHMARK(filterKeystroke)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Complexity(benchmark::oN);

/// Keeps the median wall time of each benchmark at the budget's size.
class MedianReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        const std::string suffix = std::string("/").append(std::to_string(budgetSize));
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"
                && run.run_name.str().find(suffix) != std::string::npos)
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    /// Milliseconds, as the benchmarks' unit.
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool withinBudget = true;
    for (const auto& [name, ms] : reporter.medians) {
        const bool fits = ms <= frameBudgetMs;
        withinBudget = withinBudget && fits;
        std::printf("%-16s %d favorites: median %.2f ms (budget %.0f ms)%s\n", name.c_str(), budgetSize, ms,
            frameBudgetMs, fits ? "" : " OVER BUDGET");
    }
    benchmark::Shutdown();
    return withinBudget ? 0 : 1;
}
