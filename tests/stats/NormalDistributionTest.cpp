// Tests of the normal distribution.
#include <cmath>
#include <numbers>

#include "StatsTestSupport.h"

using namespace stats;
using stats_test::Near;
using stats_test::RaisesArgumentError;

namespace {

// Independent reference: Phi(z) = erfc(-z / sqrt 2) / 2 in extended precision.
real Phi(real z)
{
    return std::erfc(-z / std::numbers::sqrt2_v<real>) / 2;
}

TEST(NormalDistribution, CdfValues)
{
    // Sources: published Phi(1) = 0.841344746069, Phi(-1) = 0.158655253931,
    // Phi(1.959963984540054) = 0.975; the other rows erfc of the C library.
    tNormal_distribution standard(0, 1);
    tNormal_distribution shifted(10, 4);
    struct Row {
        const char* name;
        const tNormal_distribution* normal;
        real x, expected, tolerance;
    } const rows[] = {
        {"Phi(0) exactly 1/2", &standard, 0, 0.5L, 0},
        {"Phi(1)", &standard, 1, 0.841344746069L, 1e-11L},
        {"Phi(-1)", &standard, -1, 0.158655253931L, 1e-11L},
        {"Phi(1.959963984540054)", &standard, 1.959963984540054L, 0.975L, 1e-11L},
        {"Phi(0.3), series", &standard, 0.3L, Phi(0.3L), 1e-12L},
        {"Phi(-4.5), continued fraction", &standard, -4.5L, Phi(-4.5L), 1e-12L},
        {"Phi(8)", &standard, 8, Phi(8), 1e-12L},
        {"mean 10, variance 4 at 12 is Phi(1)", &shifted, 12, Phi(1), 1e-11L},
        {"mean 10, variance 4 at 7", &shifted, 7, Phi(-1.5L), 1e-11L},
        {"beyond the support", &standard, 3e9L, 1, 0},
        {"below the support", &standard, -3e9L, 0, 0},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(Near(row.normal->Cdf(row.x), row.expected, row.tolerance)) << row.name;
    // Symmetry: Phi(-x) = 1 - Phi(x).
    for (real x : {0.1L, 0.77L, 2.5L, 6.0L})
        EXPECT_TRUE(Near(standard.Cdf(-x), 1 - standard.Cdf(x), 1e-15L)) << stats_test::Full(x);
}

TEST(NormalDistribution, TailsBeyondTheExtendedRange)
{
    // Source: beyond 65536 standard deviations the far tail, below
    // exp(-2^31), is smaller than the smallest extended number (about
    // 3.6e-4951), so each side is exactly 0 or 1; at 150 the far tail is
    // still representable: ncdf(-150) = 4.0915e-4889 (mpmath), checked as
    // a ratio to the reference far below the double range.
    tNormal_distribution standard(0, 1);
    EXPECT_EQ(standard.Cdf(70000), 1);
    EXPECT_EQ(standard.Cdf(-70000), 0);
    EXPECT_EQ(standard.UpperTail(70000), 0);
    EXPECT_EQ(standard.UpperTail(-70000), 1);
    EXPECT_LE(std::fabs(standard.Cdf(-150) / 4.091457980903002399e-4889L - 1), 1e-12L);
}

TEST(NormalDistribution, DensityAndMoments)
{
    // Sources: 1/sqrt(2 pi) = 0.398942280401433; 1/(2 sqrt(2 pi)) =
    // 0.199471140200716; the formula exp(-z^2/2) / (sigma sqrt(2 pi)).
    tNormal_distribution standard(0, 1);
    tNormal_distribution shifted(10, 4);
    EXPECT_TRUE(Near(standard.Density(0), 0.398942280401L, 1e-12L));
    EXPECT_TRUE(Near(shifted.Density(10), 0.199471140201L, 1e-12L));
    EXPECT_TRUE(Near(shifted.Density(13), std::exp(-1.125L) / (2 * std::sqrt(2 * std::numbers::pi_v<real>)), 1e-15L));
    EXPECT_EQ(standard.Density(3e9L), 0);
    EXPECT_EQ(shifted.Mean(), 10);
    EXPECT_EQ(shifted.Variance(), 4);
    EXPECT_EQ(shifted.StdDev(), 2);
    EXPECT_TRUE(Near(standard.GetRatioBound(), std::sqrt(2 / std::numbers::e_v<real>), 1e-18L));
}

TEST(NormalDistribution, ConstructionRefusals)
{
    // Source: mean in (-2147483647, 2147483647) (ids 1301, 1303), variance in
    // (0, 2147483647) (ids 1305, 1307).
    EXPECT_TRUE(RaisesArgumentError([] { tNormal_distribution(0, 0); }, 1305));
    EXPECT_TRUE(RaisesArgumentError([] { tNormal_distribution(-2147483647.0L, 1); }, 1301));
    EXPECT_TRUE(RaisesArgumentError([] { tNormal_distribution(2147483647.0L, 1); }, 1303));
    EXPECT_TRUE(RaisesArgumentError([] { tNormal_distribution(0, 2147483647.0L); }, 1307));
    EXPECT_TRUE(RaisesArgumentError([] { tNormal_distribution(0, -1); }, 1305));
}

TEST(NormalDistribution, FirstRandomValue)
{
    // Source: the ratio-of-uniforms steps worked from the first two draws of
    // the fresh generator (u = 0.5218831019, v from 0.1752744006), accepted
    // at the quick test: -1.06743403125.
    InitialiseRandomSeeds();
    tNormal_distribution standard(0, 1);
    EXPECT_TRUE(Near(standard.RandomValue(), -1.06743403125L, 1e-9L));
    InitialiseRandomSeeds();
    tNormal_distribution shifted(10, 4);
    EXPECT_TRUE(Near(shifted.RandomValue(), 10 + 2 * -1.06743403125L, 2e-9L));
    InitialiseRandomSeeds();
}

}  // namespace
