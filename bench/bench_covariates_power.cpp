// Accuracy table and timings of the score allowing for covariates and of the power of the
// one-tailed test.
//
// The table: every reference case of tests/support/CovariatePowerReferences.h (30-digit
// values from python3-mpmath, made by tests/support/covariate_power_references.py), the
// largest relative error of each output and how many cases exceed the goal (1e-12 for the
// regression, t and the probabilities, 1e-9 for the limits and the powers).
// The timings: one analysis with two covariates (the published age and education example),
// one power pair at n = 20, one search for the number of controls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <variant>

#include "../tests/support/CovariateExamples.h"
#include "../tests/support/CovariatePowerReferences.h"
#include "Covariates.h"
#include "Power.h"

namespace {

struct Column {
    long double goal = 0;
    long double worst = 0;
    int rows = 0;
    int over = 0;
};

void Count(std::map<std::string, Column>& table, const std::string& name, long double goal, double got,
           long double want)
{
    Column& c = table[name];
    c.goal = goal;
    ++c.rows;
    const long double error = std::fabs((got - want) / want);
    if (!(error <= c.worst))
        c.worst = error;
    if (!(error <= goal))
        ++c.over;
}

void PrintAccuracyTable()
{
    std::map<std::string, Column> table;
    for (const CovariateReference& ref : CovariateReferences) {
        const auto outcome = AnalyseWithCovariates(EntriesOf(ref));
        const CovariateResult& r = std::get<CovariateResult>(outcome);
        Count(table, "covariates predicted", 1e-12L, r.predicted, ref.predicted);
        Count(table, "covariates t", 1e-12L, r.t, ref.t);
        Count(table, "covariates effect_size", 1e-12L, r.effect_size, ref.effect_size);
        Count(table, "covariates one_tailed", 1e-12L, r.one_tailed, ref.one_tailed);
        Count(table, "covariates percent_below", 1e-12L, r.percent_below, ref.percent_below);
        if (r.effect_lower && !std::isnan(ref.effect_lower)) {
            Count(table, "covariates effect_lower", 1e-9L, *r.effect_lower, ref.effect_lower);
            Count(table, "covariates lower_pct", 1e-9L, *r.lower_pct, ref.lower_pct);
        }
        if (r.effect_upper && !std::isnan(ref.effect_upper)) {
            Count(table, "covariates effect_upper", 1e-9L, *r.effect_upper, ref.effect_upper);
            Count(table, "covariates upper_pct", 1e-9L, *r.upper_pct, ref.upper_pct);
        }
    }
    for (const PowerReference& ref : PowerReferences) {
        const PowerResult r = std::get<PowerResult>(ComputePower({ref.alpha, double(ref.n), ref.effect}));
        Count(table, "power random_case", 1e-9L, r.power_random_case, ref.power_random_case);
        Count(table, "power fixed_score", 1e-9L, r.power_fixed_score, ref.power_fixed_score);
        Count(table, "power ceiling", 1e-9L, r.ceiling, ref.ceiling);
    }
    std::printf("%-26s %5s %8s %12s %8s\n", "output", "rows", "goal", "worst rel.", "over");
    for (const auto& [name, c] : table)
        std::printf("%-26s %5d %8.0Le %12.3Le %8d\n", name.c_str(), c.rows, c.goal, c.worst, c.over);
}

void CovariatesTwo(benchmark::State& state)
{
    const CovariateEntries e = AgeAndEducationExample();
    for (auto _ : state)
        benchmark::DoNotOptimize(AnalyseWithCovariates(e));
}
BENCHMARK(CovariatesTwo)->Unit(benchmark::kMicrosecond);

void PowerPair(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputePower({0.05, 20, -2}));
}
BENCHMARK(PowerPair)->Unit(benchmark::kMicrosecond);

void ControlsSearch(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ControlsForPower({0.05, -2, 0.6}));
}
BENCHMARK(ControlsSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    PrintAccuracyTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
