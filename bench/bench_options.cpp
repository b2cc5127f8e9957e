// Timings of the analysis under the options.
//
//   BayesOneCase/threads:1  one Bayesian estimate of the worked example (mean 100, SD 15,
//     n 10, score 70) with 10^6 draws on one thread (the goal: under 0.5 s).
//   BayesOneCase/threads:2  the same on two threads (same answer, see the tests).
//   BayesBeyondKept/threads:4  the same with 10^7 draws (beyond the 2^20 values the Monte
//     Carlo driver holds: its quantiles by the selection) on four threads.
//   TodaysLimits            ComputeConfidenceLimits, the report's 95% limits.
//   ClassicalOptions/<level>/<kind>  ClassicalEffectLimits at that level and kind
//     (kind 0 two-sided, 1 lower, 2 upper): the classical options cost what today's
//     limits cost (two searches, or one for a one-sided interval).
// Wall-clock times, median of the repetitions:
//   build/bench/bench_options --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "BayesEstimate.h"
#include "ConfidenceLimits.h"
#include "EffectSize.h"
#include "SingleCase.h"
#include "distrib.h"

namespace {

void BayesOneCase(benchmark::State& state)
{
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        const BayesEstimate b = EstimateBayes(100, 15, 10, 70, 95, IntervalKind::TwoSided, 1000000, 314159, threads);
        benchmark::DoNotOptimize(b.percentBelow);
    }
}
BENCHMARK(BayesOneCase)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BayesBeyondKept(benchmark::State& state)
{
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        const BayesEstimate b = EstimateBayes(100, 15, 10, 70, 95, IntervalKind::TwoSided, 10000000, 314159, threads);
        benchmark::DoNotOptimize(b.percentBelow);
    }
}
BENCHMARK(BayesBeyondKept)->ArgName("threads")->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void TodaysLimits(benchmark::State& state)
{
    stats::tNormal_distribution normal(0, 1);
    for (auto _ : state) {
        SingleCaseResult r = AnalyseSingleCase(100, 15, 10, 70);
        ComputeConfidenceLimits(100, 15, 10, 70, normal, r);
        benchmark::DoNotOptimize(r.UpperLimitPercent);
    }
}
BENCHMARK(TodaysLimits)->Unit(benchmark::kMicrosecond)->UseRealTime();

void ClassicalOptions(benchmark::State& state)
{
    const double level = static_cast<double>(state.range(0)) / 10;
    const auto kind = static_cast<IntervalKind>(state.range(1));
    for (auto _ : state) {
        const EffectLimits l = ClassicalEffectLimits(100, 15, 10, 70, level, kind);
        benchmark::DoNotOptimize(l.percent.lower);
        benchmark::DoNotOptimize(l.percent.upper);
    }
}
BENCHMARK(ClassicalOptions)
    ->ArgNames({"level_x10", "kind"})
    ->Args({950, 0})
    ->Args({800, 0})
    ->Args({999, 0})
    ->Args({950, 1})
    ->Args({950, 2})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
