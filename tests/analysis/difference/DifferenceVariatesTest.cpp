// The double-precision normal and gamma variates of the difference's simulation against
// their moments and the distribution library's distribution functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DifferenceVariates.h"
#include "distrib.h"

namespace {

constexpr int Draws = 1000000;
constexpr double Sigmas = 5;  // a seeded test: the bound holds or fails the same way every run

struct Moments {
    double mean = 0;
    double variance = 0;
    std::vector<double> values;
};

template <class Draw>
Moments Sample(uint64_t seed, Draw&& draw)
{
    stats::tRandomStream stream = stats::tRandomStream::ForBlock(seed, 0);
    NormalPairs source(stream);
    Moments m;
    m.values.resize(Draws);
    long double sum = 0;
    for (double& x : m.values) {
        x = draw(source);
        sum += x;
    }
    m.mean = static_cast<double>(sum / Draws);
    long double squares = 0;
    for (double x : m.values)
        squares += (x - m.mean) * (x - m.mean);
    m.variance = static_cast<double>(squares / (Draws - 1));
    return m;
}

double FractionBelow(const std::vector<double>& values, double x)
{
    int64_t count = 0;
    for (double v : values)
        count += v <= x;
    return static_cast<double>(count) / static_cast<double>(values.size());
}

}  // namespace

// Mean 0, variance 1 (its sampling variance 2 / N), and the fraction below -1.5, 0 and 1
// within the binomial error of the normal distribution function.
TEST(DifferenceVariates, NormalsHaveTheNormalsMomentsAndDistribution)
{
    const Moments m = Sample(11, [](NormalPairs& s) { return s(); });
    EXPECT_NEAR(m.mean, 0, Sigmas * std::sqrt(1.0 / Draws));
    EXPECT_NEAR(m.variance, 1, Sigmas * std::sqrt(2.0 / Draws));
    const stats::tNormal_distribution normal(0, 1);
    for (double x : {-1.5, 0.0, 1.0}) {
        const double p = static_cast<double>(normal.Cdf(x));
        EXPECT_NEAR(FractionBelow(m.values, x), p, Sigmas * std::sqrt(p * (1 - p) / Draws)) << x;
    }
}

// Gamma of shape a and rate 1: mean a, variance a (its sampling variance (2a^2 + 6a) / N
// from the fourth central moment 3a^2 + 6a), and the fraction below a and below a / 3
// within the binomial error of the library's gamma distribution function. Shapes below 1
// go through G(a + 1) U^(1 / a); 0.5 and 1 are the smallest the simulation uses (4
// controls).
TEST(DifferenceVariates, GammasHaveTheGammasMomentsAndDistribution)
{
    for (double a : {0.5, 1.0, 1.5, 9.5, 500.0}) {
        SCOPED_TRACE(a);
        const GammaVariate gamma(a);
        const Moments m = Sample(static_cast<uint64_t>(a * 10), [&gamma](NormalPairs& s) { return gamma(s); });
        EXPECT_NEAR(m.mean, a, Sigmas * std::sqrt(a / Draws));
        EXPECT_NEAR(m.variance, a, Sigmas * std::sqrt((2 * a * a + 6 * a) / Draws));
        const stats::tGamma_distribution library(a, 1);
        for (double x : {a / 3, a}) {
            const double p = static_cast<double>(library.Cdf(x));
            EXPECT_NEAR(FractionBelow(m.values, x), p, Sigmas * std::sqrt(p * (1 - p) / Draws)) << x;
        }
    }
}
