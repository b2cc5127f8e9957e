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
//     time of a pair of limits (ComputeConfidenceLimits: both searches and both percentages,
//     the case's t test done before the timing) for ours and for Boost.Math's non_central_t in double
//     (policy promote_double<false>) solved by tools::toms748_solve from our start (the
//     cumulant expansion), our second point and our tolerance (see BoostNoncentrality);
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
//   1. the same start: the quantile of c X / sqrt(nu) - Z by its expansion in cumulants
//      to the third order (see StartingNoncentrality in ConfidenceLimits.cpp);
//   2. the same second point: one step of the approximation's own slope phi(z_p) / s, at
//      most s; where the two values do not change sign, the step doubles outward;
//   3. TOMS 748 from that bracket with both end values handed over (no evaluation spent
//      twice), stopping at our tolerance, 1e-13 of max(1, |delta|) across the bracket.
double BoostNoncentrality(double nu, double c, double p, bool secant)
{
    const double m1 = std::sqrt(2 / nu) * std::exp(std::lgamma((nu + 1) / 2) - std::lgamma(nu / 2));
    const double e = 1 - m1 * m1;
    const double spread = std::sqrt(1 + c * c * e);
    const double z = -std::sqrt(2.0) * boost::math::erfc_inv(2 * p, BoostPolicy());
    // The cumulants of X / sqrt(nu) and the expansion to the third order, as in ours (the
    // grid's nu are below 1000, where ours takes these closed forms too).
    const double cs = c / spread;
    const double g1 = cs * cs * cs * m1 * (1 / nu - 2 * e);
    const double g2 = cs * cs * cs * cs * (-2 / nu + 4 * e + 4 * e / nu - 6 * e * e);
    const double g3 = cs * cs * cs * cs * cs * m1 * (4 / nu + 3 / (nu * nu) - 20 * e / nu - 8 * e + 24 * e * e);
    const double z2 = z * z, z3 = z2 * z, z4 = z2 * z2;
    const double w = -z + (z2 - 1) * g1 / 6 - (z3 - 3 * z) * g2 / 24 + (2 * z3 - 5 * z) * g1 * g1 / 36 +
                     (z4 - 6 * z2 + 3) * g3 / 120 - (z4 - 5 * z2 + 2) * g1 * g2 / 24 +
                     (12 * z4 - 53 * z2 + 17) * g1 * g1 * g1 / 324;
    const double start = c * m1 + spread * w;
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
    if (secant) {
        // Secant steps from the two points (superlinear, one evaluation a step), ending
        // without a further evaluation once a step is within the tolerance; a step that
        // leaves the spread, or a slow convergence, hands over to TOMS 748 below.
        double x0 = a, f0 = fa, x1 = b, f1 = fb;
        for (int i = 0; i < 12 && f1 != 0 && f1 != f0; ++i) {
            const double next = x1 - f1 * (x1 - x0) / (f1 - f0);
            if (!(std::fabs(next - x1) <= spread))
                break;
            if (std::fabs(next - x1) <= 1e-13 * std::fmax(1.0, std::fabs(next)))
                return next;
            x0 = x1, f0 = f1, x1 = next, f1 = f(x1);
        }
        if (f1 == 0)
            return x1;
    }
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

tPair BoostLimits(double mean, double sd, int32_t n, double score, bool secant = false)
{
    const double rootN = std::sqrt(static_cast<double>(n));
    const double c = rootN * ((score - mean) / sd);
    const double nu = n - 1;
    const double deltaLower = BoostNoncentrality(nu, c, 0.975, secant);
    const double deltaUpper = BoostNoncentrality(nu, c, 0.025, secant);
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
    std::vector<double> ours, boost, boostSecant;
    uint64_t toms748Evaluations = 0, secantEvaluations = 0;
    double largestDisagreement = 0;  // between the three, relative, over both percentages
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
                // The pair of limits alone, as on Boost's side: the case's t test is done
                // once before the timing.
                stats::tNormal_distribution normal(0, 1);
                const SingleCaseResult tested = AnalyseSingleCase(0, 1, n, z);
                const double mine = MedianSeconds(
                    [&] {
                        SingleCaseResult result = tested;
                        ComputeConfidenceLimits(0, 1, n, z, normal, result);
                        benchmark::DoNotOptimize(result);
                    },
                    7);
                try {
                    uint64_t before = BoostEvaluations;
                    boost.push_back(MedianSeconds([&] { benchmark::DoNotOptimize(BoostLimits(0, 1, n, z)); }, 7));
                    toms748Evaluations += BoostEvaluations - before;
                    before = BoostEvaluations;
                    boostSecant.push_back(
                        MedianSeconds([&] { benchmark::DoNotOptimize(BoostLimits(0, 1, n, z, true)); }, 7));
                    secantEvaluations += BoostEvaluations - before;
                    // The agreement check, outside the counts.
                    const auto countsBefore = counts;
                    const uint64_t boostBefore = BoostEvaluations;
                    SingleCaseResult result = tested;
                    ComputeConfidenceLimits(0, 1, n, z, normal, result);
                    for (const bool secant : {false, true}) {
                        const tPair theirs = BoostLimits(0, 1, n, z, secant);
                        const auto relative = [](double a, double b) {
                            return a == b ? 0.0 : std::fabs(a - b) / std::fmax(std::fabs(a), std::fabs(b));
                        };
                        largestDisagreement = std::fmax(largestDisagreement,
                                                        std::fmax(relative(theirs.lower, result.LowerLimitPercent),
                                                                  relative(theirs.upper, result.UpperLimitPercent)));
                    }
                    counts = countsBefore;
                    BoostEvaluations = boostBefore;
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
    const double secantMedian = median(boostSecant);
    const double strongest = std::fmin(boostMedian, secantMedian);
    std::printf("\nSide by side, n in [3, 1000], |score - mean| / SD in [0, 10], %zu cases:\n", ours.size());
    std::printf("  median pair of limits: ours %.1f us, Boost double + TOMS 748 %.1f us, Boost double + secant steps "
                "%.1f us (%d cases failed in Boost)\n",
                ourMedian * 1e6, boostMedian * 1e6, secantMedian * 1e6, boostFailures);
    std::printf("  ratio ours / Boost: %.2f (goal <= 0.7), against the faster of its two harnesses\n",
                ourMedian / strongest);
    std::printf("  distribution function evaluations per limit: ours %.1f, Boost %.1f with TOMS 748, %.1f with "
                "secant steps\n",
                static_cast<double>(counts.CdfCalls) / static_cast<double>(2 * 7 * ours.size()),
                static_cast<double>(toms748Evaluations) / static_cast<double>(2 * 7 * boost.size()),
                static_cast<double>(secantEvaluations) / static_cast<double>(2 * 7 * boostSecant.size()));
    std::printf("  largest relative difference of a limit in percent between ours and either harness: %.1e\n",
                largestDisagreement);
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
