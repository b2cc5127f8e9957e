// Timings of the confidence limits and of the non-central t they invert.
//
//   NonCentralTCdf / BoostNonCentralTCdf: one Cdf on the same points, beside
//     Boost.Math's non_central_t cdf in double (a yardstick only). The points
//     are those a search visits: t near the mean of T for nu from 4 to 999.
//     NonCentralTSetAndCdf adds the SetParameters that precedes each new delta.
//   LimitsTypical: one pair of limits for mean 100, SD 15, n 20, score 70
//     (median over the repetitions).
// After the benchmarks:
//   - Side by side on the grid n in [3, 1000], |score - mean| / SD in [0, 10]: the median
//     time of a pair of limits for ours and for Boost.Math's non_central_t in double
//     (policy promote_double<false>) solved by tools::toms748_solve from our start (with
//     its skewness term), our second point and our tolerance (see BoostNoncentrality);
//     the ratio ours / Boost (goal <= 0.7) and our worst pair on the grid in medians (goal
//     <= 100). Each case is timed as the median of 7 runs; the cases are interleaved.
//   - A sweep over n from 3 to 999999 and |score - mean| / SD from 0 to 1e11 prints the
//     slowest pair of limits found, and the Cdf and Density calls and series passes per
//     limit.
#include <benchmark/benchmark.h>

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <utility>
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

// ---- Side by side with Boost on the grid ----

using BoostPolicy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
using BoostNonCentralT = boost::math::non_central_t_distribution<double, BoostPolicy>;

uint64_t BoostEvaluations = 0;

// The noncentrality with G(c; nu, delta) = p by Boost's cdf and TOMS 748, given everything
// our search starts from, so that the ratio is honest:
//   1. the same start: the normal approximation of c X / sqrt(nu) - Z with its skewness
//      and kurtosis terms (see NoncentralityForQuantile);
//   2. the same second point: one step of the approximation's own slope phi(z_p) / s, at
//      most s; where the two values do not change sign, the step doubles outward;
//   3. TOMS 748 from that bracket with both end values handed over (no evaluation spent
//      twice), stopping at our tolerance, 1e-13 of max(1, |delta|) across the bracket.
double BoostNoncentrality(double nu, double c, double p)
{
    const double m1 = std::sqrt(2 / nu) * std::exp(std::lgamma((nu + 1) / 2) - std::lgamma(nu / 2));
    const double spread = std::sqrt(1 + c * c * std::fabs(1 - m1 * m1));
    const double z = -std::sqrt(2.0) * boost::math::erfc_inv(2 * p, BoostPolicy());
    const double thirdCumulant = c * c * c * m1 * (1 - 2 * nu * (1 - m1 * m1)) / nu;
    const double skewness = thirdCumulant / (spread * spread * spread);
    const double e = 1 - m1 * m1;
    const double kurtosis = c * c * c * c * (-2 / nu + 4 * e + 4 * e / nu - 6 * e * e) / (spread * spread * spread * spread);
    const double start = c * m1 - spread * z + spread * (z * z - 1) * skewness / 6 -
                         spread * (z * z * z - 3 * z) * kurtosis / 24 +
                         spread * (2 * z * z * z - 5 * z) * skewness * skewness / 36;
    const bool upper = p > 0.5;
    const auto f = [&](double delta) {
        ++BoostEvaluations;
        const BoostNonCentralT d(nu, delta);
        return upper ? boost::math::cdf(boost::math::complement(d, c)) - (1 - p) : p - boost::math::cdf(d, c);
    };
    const double slope = std::exp(-z * z / 2) / std::sqrt(2 * std::numbers::pi) / spread;
    double a = start;
    double fa = f(a);
    if (fa == 0)
        return a;
    double step = -fa / slope;
    if (!(std::fabs(step) <= spread))
        step = fa > 0 ? -spread : spread;
    double b = a + step;
    double fb = f(b);
    while ((fa > 0) == (fb > 0) && fb != 0) {
        a = b, fa = fb, step *= 2, b = a + step, fb = f(b);
    }
    if (fb == 0)
        return b;
    if (b < a) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    const auto tolerance = [](double lo, double hi) {
        return hi - lo <= 2e-13 * std::fmax(1.0, std::fmin(std::fabs(lo), std::fabs(hi)));
    };
    boost::uintmax_t iterations = 100;
    const auto root = boost::math::tools::toms748_solve(f, a, b, fa, fb, tolerance, iterations, BoostPolicy());
    return (root.first + root.second) / 2;
}

struct tPair {
    double lower, upper;
};

tPair BoostLimits(double mean, double sd, int32_t n, double score)
{
    const double rootN = std::sqrt(static_cast<double>(n));
    const double c = rootN * ((score - mean) / sd);
    const double nu = n - 1;
    const double deltaLower = BoostNoncentrality(nu, c, 0.975);
    const double deltaUpper = BoostNoncentrality(nu, c, 0.025);
    return {50 * std::erfc(-deltaLower / rootN / std::sqrt(2.0)), 50 * std::erfc(-deltaUpper / rootN / std::sqrt(2.0))};
}

template <typename F>
double MedianSeconds(F f, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[runs / 2];
}

double SideBySide()
{
    const int32_t sizes[] = {3, 4, 5, 7, 10, 15, 20, 30, 50, 100, 200, 500, 1000};
    const double scores[] = {0, 0.25, 0.5, 1, 1.5, 2, 3, 4, 5, 6, 8, 10};
    std::vector<double> ours, boost;
    double worst = 0;
    int32_t worstN = 0;
    double worstScore = 0;
    int boostFailures = 0;
    auto& counts = tNon_central_t_distribution::EvaluationCounts;
    counts = {};
    BoostEvaluations = 0;
    for (const int32_t n : sizes) {
        for (const double score : scores) {
            for (const double sign : {1.0, -1.0}) {
                if (score == 0 && sign < 0)
                    continue;
                const double z = sign * score;
                stats::tNormal_distribution normal(0, 1);
                const SingleCaseResult tested = AnalyseSingleCase(0, 1, n, z);
                const double mine = MedianSeconds([&] { SingleCaseResult r = tested; ComputeConfidenceLimits(0, 1, n, z, normal, r); benchmark::DoNotOptimize(r); }, 7);
                double theirs = 0;
                try {
                    theirs = MedianSeconds([&] { benchmark::DoNotOptimize(BoostLimits(0, 1, n, z)); }, 7);
                    boost.push_back(theirs);
                } catch (const std::exception&) {
                    ++boostFailures;
                }
                ours.push_back(mine);
                if (mine > worst) {
                    worst = mine;
                    worstN = n;
                    worstScore = z;
                }
            }
        }
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double ourMedian = median(ours);
    const double boostMedian = median(boost);
    std::printf("\nSide by side, n in [3, 1000], |score - mean| / SD in [0, 10], %zu cases:\n", ours.size());
    std::printf("  median pair of limits: ours %.1f us, Boost double + TOMS 748 %.1f us (%d cases failed in Boost)\n",
                ourMedian * 1e6, boostMedian * 1e6, boostFailures);
    std::printf("  ratio ours / Boost: %.2f (goal <= 0.7)\n", ourMedian / boostMedian);
    std::printf("  distribution function evaluations per limit: ours %.1f, Boost %.1f\n",
                static_cast<double>(counts.CdfCalls) / static_cast<double>(2 * 7 * ours.size()),
                static_cast<double>(BoostEvaluations) / static_cast<double>(2 * 7 * boost.size()));
    std::printf("  our worst pair: %.1f us at n = %d, (score - mean) / SD = %g: %.1f medians (goal <= 100)\n",
                worst * 1e6, worstN, worstScore, worst / ourMedian);
    return ourMedian;
}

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

// The goals' grids: the worst pair over n from 2 to 999,999 and |score - mean| / SD up to 50
// (against the side-by-side median: goal <= 100 medians), and the slowest case from
// n = 10^7 up to 2,147,483,647 (goal <= 10 ms a case).
void GoalGrids(double medianSeconds)
{
    const int32_t sizes[] = {2, 3, 5, 10, 30, 100, 300, 1000, 3000, 10000, 30000, 100000, 300000, 600000, 999999};
    const double scores[] = {0, 0.5, 1, 2, 3, 5, 7, 10, 15, 20, 30, 40, 50};
    // The median of three runs, so that one disturbance on a loaded machine does not make a
    // case the worst.
    const auto timeOne = [](int32_t n, double z) {
        try {
            return MedianSeconds([&] { benchmark::DoNotOptimize(Limits(0, 1, n, z)); }, 3);
        } catch (const std::exception&) {
            return -1.0;  // refused
        }
    };
    double worst = 0;
    int32_t worstN = 0;
    double worstScore = 0;
    int refused = 0;
    for (const int32_t n : sizes)
        for (const double score : scores)
            for (const double sign : {1.0, -1.0}) {
                if (score == 0 && sign < 0)
                    continue;
                const double seconds = timeOne(n, sign * score);
                refused += seconds < 0;
                if (seconds > worst)
                    worst = seconds, worstN = n, worstScore = sign * score;
            }
    std::printf("\nGrid n in [2, 999999], |score - mean| / SD in [0, 50]: worst pair %.1f us at n = %d, "
                "(score - mean) / SD = %g: %.1f medians (goal <= 100); %d cases refused\n",
                worst * 1e6, worstN, worstScore, worst / medianSeconds, refused);
    const int32_t huge[] = {10000000, 100000000, 1000000000, 2147483647};
    const double hugeScores[] = {0, 0.5, 2, 5, 10, 20, 50, 100};
    worst = 0;
    for (const int32_t n : huge)
        for (const double score : hugeScores)
            for (const double sign : {1.0, -1.0}) {
                if (score == 0 && sign < 0)
                    continue;
                const double seconds = timeOne(n, sign * score);
                if (seconds > worst)
                    worst = seconds, worstN = n, worstScore = sign * score;
            }
    std::printf("Grid n in [1e7, 2147483647], |score - mean| / SD in [0, 100]: slowest case %.2f ms at n = %d, "
                "(score - mean) / SD = %g (goal <= 10 ms)\n",
                worst * 1e3, worstN, worstScore);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double median = SideBySide();
    GoalGrids(median);
    Sweep();
    return 0;
}
