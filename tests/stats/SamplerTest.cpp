// Checks of the random-value generators over many draws from the fixed
// start-up seeds: sample moments against the distribution's moments and the
// share of draws below a point against Cdf. Bounds are five standard errors,
// so a sampler with a wrong scale, shift or acceptance step fails.
#include <cmath>
#include <vector>

#include "StatsTestSupport.h"

using namespace stats;
using stats_test::Near;

namespace {

constexpr int Draws = 200000;

std::vector<real> Sample(const tDistribution& distribution)
{
    InitialiseRandomSeeds();
    std::vector<real> values(Draws);
    for (real& value : values)
        value = distribution.RandomValue();
    InitialiseRandomSeeds();
    return values;
}

// Mean and variance against the true moments; the standard error of the
// sample variance is sigma^2 sqrt((kurtosis - 1) / n).
void ExpectMoments(const std::vector<real>& values, real mean, real variance, real kurtosis, const char* name)
{
    real sum = 0;
    for (real value : values)
        sum += value;
    const real sampleMean = sum / values.size();
    real squares = 0;
    for (real value : values)
        squares += (value - sampleMean) * (value - sampleMean);
    const real sampleVariance = squares / (values.size() - 1);
    const real n = values.size();
    EXPECT_TRUE(Near(sampleMean, mean, 5 * std::sqrt(variance / n))) << name << ": mean";
    EXPECT_TRUE(Near(sampleVariance, variance, 5 * variance * std::sqrt((kurtosis - 1) / n))) << name << ": variance";
}

// Share of values at or below each point against Cdf at that point.
void ExpectFollowsCdf(const std::vector<real>& values, const tDistribution& distribution,
                      std::initializer_list<real> points, const char* name)
{
    for (real point : points) {
        int below = 0;
        for (real value : values)
            below += value <= point;
        const real p = distribution.Cdf(point);
        const real share = static_cast<real>(below) / values.size();
        EXPECT_TRUE(Near(share, p, 5 * std::sqrt(p * (1 - p) / values.size())))
            << name << ": share below " << stats_test::Full(point);
    }
}

TEST(Samplers, NormalMomentsAndCdf)
{
    // Source: N(0, 1) has mean 0, variance 1, kurtosis 3; N(10, 4) likewise
    // shifted and scaled.
    tNormal_distribution standard(0, 1);
    const auto values = Sample(standard);
    ExpectMoments(values, 0, 1, 3, "standard normal");
    ExpectFollowsCdf(values, standard, {-2, -0.5L, 0.3L, 1.7L}, "standard normal");
    tNormal_distribution shifted(10, 4);
    ExpectMoments(Sample(shifted), 10, 4, 3, "normal(10, 4)");
}

TEST(Samplers, GammaMomentsAndCdf)
{
    // Source: gamma(a, 2) has mean a/2, variance a/4 and kurtosis 3 + 6/a;
    // a = 0.5 (method GS), 1 (inversion), 2 and 7.5 (ratio of uniforms).
    for (real a : {0.5L, 1.0L, 2.0L, 7.5L}) {
        tGamma_distribution gamma(a, 2);
        const auto values = Sample(gamma);
        const std::string name = "gamma shape " + stats_test::Full(a);
        ExpectMoments(values, a / 2, a / 4, 3 + 6 / a, name.c_str());
        ExpectFollowsCdf(values, gamma, {0.1L * a, 0.4L * a, a / 2, 1.2L * a}, name.c_str());
    }
}

TEST(Samplers, StudentTFollowsCdf)
{
    // Source: the distribution's own Cdf, checked against closed forms in
    // the t tests; nu = 1 and 3 use the polar method, 1.5 and 5 the ratio of
    // uniforms, 0.6 the normal over gamma (about 20% below -2).
    for (real nu : {0.6L, 1.0L, 1.5L, 3.0L, 5.0L}) {
        tT_distribution t(nu);
        const auto values = Sample(t);
        const std::string name = "t nu " + stats_test::Full(nu);
        ExpectFollowsCdf(values, t, {-2, -0.7L, 0, 0.4L, 3}, name.c_str());
    }
    // nu = 5: variance 5/3; kurtosis 3 + 6/(nu - 4) = 9.
    ExpectMoments(Sample(tT_distribution(5)), 0, 5.0L / 3, 9, "t nu 5");
}

}  // namespace
