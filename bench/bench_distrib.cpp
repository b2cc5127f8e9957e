// Timings of the distribution library's hot routines, each beside the same
// quantity from Boost.Math in long double as a yardstick.
#include <benchmark/benchmark.h>

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include "distrib.h"

using stats::real;

namespace {

// Arguments cycled through so that no call is folded away.
constexpr real Points[] = {0.05L, 0.3L, 0.9L, 1.7L, 2.6L, 4.1L, 7.5L, 12.0L};
// The index wraps at this count, so a point can be added to the array alone. It must lie above 0
// and below 12.5 to keep every argument derived below inside its function's domain.
constexpr int PointCount = sizeof Points / sizeof Points[0];

void LnGamma(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stats::LnGamma(Points[i] + 0.5L));
        // After the last point, 7 + 1 = 8 wraps to 0. This step is timed too, but the Boost twin
        // pays the same cost.
        i = (i + 1) % PointCount;
    }
}
BENCHMARK(LnGamma);

void BoostLgamma(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(boost::math::lgamma(Points[i] + 0.5L));
        i = (i + 1) % PointCount;
    }
}
BENCHMARK(BoostLgamma);

void IncompleteBetaTail(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        // Dividing by 13 keeps x inside (0, 1), from about 0.004 to 0.923. The complement 1 - x is
        // passed as well, and computing it is part of the measured time.
        benchmark::DoNotOptimize(stats::IncompleteBetaTail(Points[i] / 13, 1 - Points[i] / 13, 2.5L, 0.5L, false));
        i = (i + 1) % PointCount;
    }
}
BENCHMARK(IncompleteBetaTail);

void BoostIbeta(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        // Boost takes the two shapes first and x last.
        benchmark::DoNotOptimize(boost::math::ibeta(2.5L, 0.5L, Points[i] / 13));
        i = (i + 1) % PointCount;
    }
}
BENCHMARK(BoostIbeta);

void NormalCdf(benchmark::State& state)
{
    // Built before the loop, so construction is not timed.
    const stats::tNormal_distribution normal(0, 1);
    int i = 0;
    for (auto _ : state) {
        // The shift by 3 covers both sides of the mean, from -2.95 to 9.
        benchmark::DoNotOptimize(normal.Cdf(Points[i] - 3));
        i = (i + 1) % PointCount;
    }
}
BENCHMARK(NormalCdf);

void BoostNormalCdf(benchmark::State& state)
{
    const boost::math::normal_distribution<real> normal(0, 1);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(boost::math::cdf(normal, Points[i] - 3));
        i = (i + 1) % PointCount;
    }
}
BENCHMARK(BoostNormalCdf);

// Degrees of freedom: 5 and 30 by the incomplete beta, 2000 by the normal law.
void TCdf(benchmark::State& state)
{
    const stats::tT_distribution t(static_cast<real>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.Cdf(Points[i] - 3));
        i = (i + 1) % PointCount;
    }
}
// Keep these arguments equal to those of BoostTCdf, or the rows no longer pair up.
BENCHMARK(TCdf)->Arg(5)->Arg(30)->Arg(2000);

void BoostTCdf(benchmark::State& state)
{
    const boost::math::students_t_distribution<real> t(static_cast<real>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(boost::math::cdf(t, Points[i] - 3));
        i = (i + 1) % PointCount;
    }
}
BENCHMARK(BoostTCdf)->Arg(5)->Arg(30)->Arg(2000);

void NormalQuantile(benchmark::State& state)
{
    const stats::tNormal_distribution normal(0, 1);
    int i = 0;
    for (auto _ : state) {
        // Probabilities from 0.05 / 12.5 = 0.004 to 12 / 12.5 = 0.96, short of 0 and 1, where the
        // normal quantile is infinite.
        benchmark::DoNotOptimize(normal.Quantile(Points[i] / 12.5L));
        i = (i + 1) % PointCount;
    }
}
BENCHMARK(NormalQuantile);

void BoostNormalQuantile(benchmark::State& state)
{
    const boost::math::normal_distribution<real> normal(0, 1);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(boost::math::quantile(normal, Points[i] / 12.5L));
        i = (i + 1) % PointCount;
    }
}
BENCHMARK(BoostNormalQuantile);

}  // namespace

BENCHMARK_MAIN();
