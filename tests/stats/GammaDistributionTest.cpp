// Tests of the gamma distribution.
#include <cmath>
#include <numbers>

#include "StatsTestSupport.h"

using namespace stats;
using stats_test::Near;
using stats_test::RaisesArgumentError;

namespace {

TEST(GammaDistribution, CdfValues)
{
    // Sources: shape 1: 1 - e^(-b x); shape 3: 1 - e^-y (1 + y + y^2/2) with
    // y = b x; shape 1/2: erf(sqrt(b x)); shape 600, rate 1: mpmath's
    // regularized gammainc (tests/support/reference/tail_reference.csv, and
    // 0.500000468929263349 at 600 (1 - 1/5400)^3, where a normal
    // approximation of the cube root would put the median).
    tGamma_distribution exponential(1, 2);
    tGamma_distribution three(3, 2);
    tGamma_distribution half(0.5L, 1);
    tGamma_distribution large(600, 1);
    auto shapeThree = [](real y) { return 1 - std::exp(-y) * (1 + y + y * y / 2); };
    struct Row {
        const char* name;
        const tGamma_distribution* gamma;
        real x, expected, tolerance;
    } const rows[] = {
        {"shape 1 rate 2 at 1", &exponential, 1, 1 - std::exp(-2.0L), 1e-11L},
        {"shape 1 rate 2 at 0", &exponential, 0, 0, 0},
        {"shape 3 rate 2 at 1.5", &three, 1.5L, 0.576809918873L, 1e-10L},
        {"shape 3 rate 2 at 6", &three, 6, shapeThree(12), 1e-11L},
        {"shape 3 at 0", &three, 0, 0, 0},
        {"shape 1/2 at 0 (outside)", &half, 0, 0, 0},
        {"shape 1/2 at -1", &half, -1, 0, 0},
        {"shape 1/2 at 0.8", &half, 0.8L, std::erf(std::sqrt(0.8L)), 1e-11L},
        {"shape 1/2 beyond the support", &half, 3e9L, 1, 0},
        {"shape 600 at 560", &large, 560, 4.87520542073684423925148518527e-2L, 1e-15L},
        {"shape 600 at 640", &large, 640, 9.46474203959230878910992784507e-1L, 1e-15L},
        {"shape 600 near its median", &large, 600 * std::pow(1 - 1 / 5400.0L, 3), 0.500000468929263349278L, 1e-15L},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(Near(row.gamma->Cdf(row.x), row.expected, row.tolerance)) << row.name;
    EXPECT_TRUE(RaisesArgumentError([] { tGamma_distribution(2, 10).Cdf(3e8L); }, 1361));
}

TEST(GammaDistribution, DensityAtZeroAndInside)
{
    // Sources: b^a x^(a-1) e^(-b x) / Gamma(a): shape 1 rate 2 at 0 is 2;
    // shape 3 rate 2 is 4 x^2 e^(-2x) (0 at 0); shape 1/2 excludes 0.
    // Inside, the constant ln Gamma(a) carries the Lanczos error (about
    // 5e-12 at a = 1), hence the relative tolerance 1e-10.
    tGamma_distribution exponential(1, 2);
    tGamma_distribution three(3, 2);
    tGamma_distribution half(0.5L, 1);
    EXPECT_EQ(exponential.Density(0), 2);
    EXPECT_TRUE(Near(exponential.Density(0.7L), 2 * std::exp(-1.4L), 1e-10L));
    EXPECT_EQ(three.Density(0), 0);
    EXPECT_TRUE(Near(three.Density(1.25L), 4 * 1.5625L * std::exp(-2.5L), 1e-10L));
    EXPECT_FALSE(half.InSupport(0));
    EXPECT_TRUE(half.InSupport(1e-300L));
    EXPECT_EQ(half.Density(0), 0);
    EXPECT_TRUE(Near(half.Density(2), std::exp(-2.0L) / std::sqrt(2 * std::numbers::pi_v<real>), 1e-10L));
    EXPECT_EQ(three.Density(-1), 0);
}

TEST(GammaDistribution, MomentsAndRefusals)
{
    // Source: mean a / b, variance a / b^2; shape and rate in (0, 2147483647).
    tGamma_distribution three(3, 2);
    EXPECT_EQ(three.Mean(), 1.5L);
    EXPECT_EQ(three.Variance(), 0.75L);
    EXPECT_TRUE(stats_test::RaisesMathError([] { tGamma_distribution(2, 1e-3000L).Variance(); },
                                            tMathFault::DivisionByZero))
        << "rate squared underflows to 0";
    EXPECT_TRUE(RaisesArgumentError([] { tGamma_distribution(0, 1); }, 1301));
    EXPECT_TRUE(RaisesArgumentError([] { tGamma_distribution(2147483647.0L, 1); }, 1303));
    EXPECT_TRUE(RaisesArgumentError([] { tGamma_distribution(1, 0); }, 1305));
    EXPECT_TRUE(RaisesArgumentError([] { tGamma_distribution(1, 3e9L); }, 1307));
}

TEST(GammaDistribution, SamplerConstants)
{
    // Sources: shape < 1: (e + a) / e and 1 / a; shape > 1: the extremes of
    // y sqrt(h(y)) at y = 1 -+ s, s = sqrt(2a - 1), recomputed here from
    // h(y) = (1 + y/(a-1))^(a-1) e^-y with powl.
    tGamma_distribution small(0.25L, 1);
    EXPECT_TRUE(Near(small.GetRandomConst1(), (std::numbers::e_v<real> + 0.25L) / std::numbers::e_v<real>, 1e-18L));
    EXPECT_EQ(small.GetRandomConst2(), 4);
    const real a = 4.5L;
    const real s = std::sqrt(2 * a - 1);
    auto h = [a](real y) { return std::pow(1 + y / (a - 1), a - 1) * std::exp(-y); };
    tGamma_distribution big(a, 3);
    EXPECT_TRUE(Near(big.GetRandomConst1(), (1 - s) * std::sqrt(h(1 - s)), 1e-15L));
    EXPECT_TRUE(Near(big.GetRandomConst2(), (1 + s) * std::sqrt(h(1 + s)), 1e-15L));
}

TEST(GammaDistribution, FirstRandomValues)
{
    // Source: the sampling steps worked from the fresh generator's first
    // draws, each accepted at the first attempt: shape 1 (-ln u1)
    // 0.650311658855; shape 2 (ratio of uniforms) 0.588712496272; shape 1/2
    // (method GS) 0.381773388314.
    struct Row {
        real shape, expected;
    } const rows[] = {
        {1, 0.650311658855L},
        {2, 0.588712496272L},
        {0.5L, 0.381773388314L},
    };
    for (const Row& row : rows) {
        InitialiseRandomSeeds();
        tGamma_distribution gamma(row.shape, 1);
        EXPECT_TRUE(Near(gamma.RandomValue(), row.expected, 1e-9L)) << "shape " << stats_test::Full(row.shape);
    }
    InitialiseRandomSeeds();
    tGamma_distribution rateFour(2, 4);
    EXPECT_TRUE(Near(rateFour.RandomValue(), 0.588712496272L / 4, 1e-9L));
    InitialiseRandomSeeds();
}

}  // namespace
