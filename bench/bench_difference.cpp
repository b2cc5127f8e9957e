// The Bayesian estimate of the difference between two tasks beside the single case's
// Bayesian estimate, on one thread, in draws per second (the "items_per_second" counter):
//   SingleCaseBayes                    the single case's estimate of the worked example
//                                      (mean 100, SD 15, n 20, score 70), 1000000 draws;
//   DifferenceBayes/<scale>/<prior>    the difference's estimate of the worked case
//                                      (n 20; X 100 / 15, Y 50 / 10, r 0.6, scores 70 and 48),
//                                      1000000 draws, standardized (0) or raw (1),
//                                      calibrated (0) or standard (1) prior.
//   DifferenceBayesBeyondKept          the same at 4000000 draws, more than the estimate keeps
//                                      (DifferenceKeptDraws): its quantiles by the selection
//                                      over draws made again, standardized, calibrated prior.
// Up to their bound both keep their draws and take the quantiles, as the analyses do.
#include <benchmark/benchmark.h>

#include "BayesEstimate.h"
#include "DifferenceBayes.h"

namespace {

constexpr int64_t Draws = 1000000;

void SingleCaseBayes(benchmark::State& state)
{
    for (auto _ : state) {
        const BayesEstimate b = EstimateBayes(100, 15, 20, 70, 95, IntervalKind::TwoSided, Draws, 314159, 1);
        benchmark::DoNotOptimize(b.percentBelow);
    }
    state.SetItemsProcessed(state.iterations() * Draws);
}
BENCHMARK(SingleCaseBayes)->Unit(benchmark::kMillisecond);

void DifferenceBayes(benchmark::State& state)
{
    const DifferenceInputs worked{20, 100, 15, 70, 50, 10, 48, 0.6};
    const auto scale = state.range(0) == 0 ? DifferenceScale::Standardized : DifferenceScale::Raw;
    const auto prior = state.range(1) == 0 ? DifferencePrior::Calibrated : DifferencePrior::Standard;
    for (auto _ : state) {
        const DifferenceBayesEstimate b = EstimateDifferenceBayes(worked, scale, prior, 95, Draws, 314159, 1);
        benchmark::DoNotOptimize(b.percentBelow);
    }
    state.SetItemsProcessed(state.iterations() * Draws);
}
BENCHMARK(DifferenceBayes)->ArgNames({"raw", "standard"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

void DifferenceBayesBeyondKept(benchmark::State& state)
{
    const DifferenceInputs worked{20, 100, 15, 70, 50, 10, 48, 0.6};
    constexpr int64_t Many = 4000000;
    static_assert(Many > DifferenceKeptDraws);
    for (auto _ : state) {
        const DifferenceBayesEstimate b = EstimateDifferenceBayes(worked, DifferenceScale::Standardized,
                                                                  DifferencePrior::Calibrated, 95, Many, 314159, 1);
        benchmark::DoNotOptimize(b.percentBelow);
    }
    state.SetItemsProcessed(state.iterations() * Many);
}
BENCHMARK(DifferenceBayesBeyondKept)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
