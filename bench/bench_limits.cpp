// Timings of the confidence limits and of the non-central t they invert.
//
//   NonCentralTCdf / BoostNonCentralTCdf: one Cdf on the same points, beside
//     Boost.Math's non_central_t cdf in double (a yardstick only). The points
//     are those a search visits: t near the mean of T for nu from 4 to 999.
//     NonCentralTSetAndCdf adds the SetParameters that precedes each new delta.
//   LimitsTypical: one pair of limits for mean 100, SD 15, n 20, score 70
//     (median over the repetitions).
// After the benchmarks, a sweep over n from 3 to 999999 and |score - mean| / SD
// from 0 to 1e11 prints the slowest pair of limits found, and the Cdf and
// Density calls and series passes per limit.
#include <benchmark/benchmark.h>

#include <boost/math/distributions/non_central_t.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "ConfidenceLimits.h"
#include "SingleCase.h"
#include "distrib.h"

using stats::real;
using stats::tNon_central_t_distribution;

namespace {

struct tPoint {
    real nu, delta, t;
};

std::vector<tPoint> MakePoints()
{
    std::vector<tPoint> points;
    for (const real nu : {4.0L, 19.0L, 99.0L, 999.0L})
        for (const real delta : {-12.3L, -5.5L, 0.7L, 7.0L, 30.0L})
            for (const real shift : {-1.5L, 0.2L, 1.9L})
                points.push_back({nu, delta, delta * (1 + 1 / nu) + shift});
    return points;
}

const std::vector<tPoint> Points = MakePoints();

void NonCentralTCdf(benchmark::State& state)
{
    std::vector<std::unique_ptr<tNon_central_t_distribution>> distributions;
    for (const tPoint& point : Points)
        distributions.push_back(std::make_unique<tNon_central_t_distribution>(point.nu, point.delta));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(distributions[i]->Cdf(Points[i].t));
        i = (i + 1) % Points.size();
    }
}
BENCHMARK(NonCentralTCdf);

void NonCentralTSetAndCdf(benchmark::State& state)
{
    tNon_central_t_distribution distribution(4, 1);
    std::size_t i = 0;
    for (auto _ : state) {
        distribution.SetParameters(Points[i].nu, Points[i].delta, 0);
        benchmark::DoNotOptimize(distribution.Cdf(Points[i].t));
        i = (i + 1) % Points.size();
    }
}
BENCHMARK(NonCentralTSetAndCdf);

void BoostNonCentralTCdf(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        const tPoint& point = Points[i];
        const boost::math::non_central_t_distribution<double> distribution(static_cast<double>(point.nu),
                                                                            static_cast<double>(point.delta));
        benchmark::DoNotOptimize(boost::math::cdf(distribution, static_cast<double>(point.t)));
        i = (i + 1) % Points.size();
    }
}
BENCHMARK(BoostNonCentralTCdf);

SingleCaseResult Limits(double mean, double sd, int32_t n, double score)
{
    stats::tNormal_distribution normal(0, 1);
    SingleCaseResult result = AnalyseSingleCase(mean, sd, n, score);
    ComputeConfidenceLimits(mean, sd, n, score, normal, result);
    return result;
}

void LimitsTypical(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Limits(100, 15, 20, 70));
}
BENCHMARK(LimitsTypical)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

// The sweep: every n of the grid with every standardized score, each once.
void Sweep()
{
    const int32_t sizes[] = {3, 4, 10, 30, 100, 1000, 10000, 50000, 100000, 300000, 600000, 999999};
    const double scores[] = {0, 0.5, 1, 2, 3, 4, 4.5, 4.85, 5, 6, 10, 100, 1e3, 1e5, 1e8, 1e11};
    auto& counts = tNon_central_t_distribution::EvaluationCounts;
    double slowest = 0;
    int32_t slowestN = 0;
    double slowestScore = 0;
    double total = 0;
    int pairs = 0;
    counts = {};
    for (const int32_t n : sizes) {
        for (const double score : scores) {
            for (const double sign : {1.0, -1.0}) {
                if (score == 0 && sign < 0)
                    continue;
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(Limits(0, 1, n, sign * score));
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                total += seconds;
                ++pairs;
                if (seconds > slowest) {
                    slowest = seconds;
                    slowestN = n;
                    slowestScore = sign * score;
                }
            }
        }
    }
    const double limits = 2.0 * pairs;
    std::printf("\nSweep: %d pairs of limits, n in [3, 999999], |score - mean| / SD in [0, 1e11], %.1f s in all\n",
                pairs, total);
    std::printf("Slowest pair: %.1f ms at n = %d, (score - mean) / SD = %g\n", slowest * 1e3, slowestN, slowestScore);
    std::printf("Per limit over the sweep: %.0f Cdf calls, %.0f Density calls, %.0f series passes\n",
                static_cast<double>(counts.CdfCalls) / limits, static_cast<double>(counts.DensityCalls) / limits,
                static_cast<double>(counts.SeriesPasses) / limits);

    counts = {};
    std::vector<double> times;
    for (int i = 0; i < 101; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Limits(100, 15, 20, 70));
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 50, times.end());
    std::printf("Typical pair (100 / 15 / 20 / 70): median %.3f ms; per limit %.0f Cdf calls, %.0f Density calls, "
                "%.0f series passes\n",
                times[50] * 1e3, static_cast<double>(counts.CdfCalls) / 202,
                static_cast<double>(counts.DensityCalls) / 202, static_cast<double>(counts.SeriesPasses) / 202);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Sweep();
    return 0;
}
