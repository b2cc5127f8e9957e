// Tests of the distribution framework: parameter checks, support, the
// general Cdf / IntervalProbability / StdDev / RandomValue and the generic
// quantile search.
#include <cmath>
#include <numbers>

#include "StatsTestSupport.h"

using namespace stats;
using stats_test::Near;
using stats_test::RaisesArgumentError;

namespace {

// Uniform distribution on [0, n] with a whole-number parameter n, to reach
// the whole-number checks and the general operations that no class of the
// library leaves to the base.
class tWholeUniform : public tContinuous_distribution {
public:
    explicit tWholeUniform(real n)
    {
        ParameterCount = 1;
        DeclareParameter(1, 1, 1000, true);
        tWholeUniform::SetParameters(n, 0, 0);
    }
    void SetParameters(real p1, real p2, real p3) override
    {
        tContinuous_distribution::SetParameters(p1, p2, p3);
        N = p1;
        SupportLower = 0;
        SupportUpper = N;
    }
    real Density(real x) const override { return InSupport(x) ? 1 / N : 0; }
    real Cdf(real x) const override
    {
        if (!InSupport(x))
            return tContinuous_distribution::Cdf(x);
        return x / N;
    }
    real Mean() const override { return N / 2; }
    real Variance() const override { return N * N / 12; }

    real N = 1;
};

TEST(Parameters, WholeNumberChecks)
{
    // Source: for a whole-number parameter i the value is checked against the
    // lower bound (inclusive: id 4i + 1298), the upper bound (4i + 1299), then
    // for wholeness (4i + 1300).
    EXPECT_NO_THROW(tWholeUniform(1));      // equal to the lower bound
    EXPECT_NO_THROW(tWholeUniform(3 + 1e-13L));
    EXPECT_TRUE(RaisesArgumentError([] { tWholeUniform(0); }, 1302));
    EXPECT_TRUE(RaisesArgumentError([] { tWholeUniform(1000); }, 1303));
    EXPECT_TRUE(RaisesArgumentError([] { tWholeUniform(2.5L); }, 1304));
}

TEST(Parameters, RefusalLeavesTheDerivedStateAlone)
{
    // Source: the values are stored before the checks; the support and the
    // derived fields keep their previous state after a refusal.
    tNormal_distribution normal(1, 4);
    EXPECT_TRUE(RaisesArgumentError([&] { normal.SetParameters(3, 0, 0); }, 1305));
    EXPECT_EQ(normal.GetParameter(1).Value, 3);
    EXPECT_EQ(normal.GetParameter(2).Value, 0);
    EXPECT_EQ(normal.GetMu(), 1);
    EXPECT_EQ(normal.GetSigma(), 2);
    EXPECT_TRUE(RaisesArgumentError([&] { normal.SetParameters(2147483647.0L, 1, 0); }, 1303));
    EXPECT_NO_THROW(normal.SetParameters(-5, 9, 0));
    EXPECT_EQ(normal.Mean(), -5);
    EXPECT_EQ(normal.StdDev(), 3);
}

TEST(Support, EndsAreInsideAndBaseCdfAnswersOutside)
{
    // Source: InSupport includes both ends; the base Cdf is 0 below the
    // support and 1 from its upper end on.
    tNormal_distribution normal(0, 1);
    EXPECT_TRUE(normal.InSupport(normal.GetSupportLower()));
    EXPECT_TRUE(normal.InSupport(normal.GetSupportUpper()));
    EXPECT_FALSE(normal.InSupport(3e9L));
    EXPECT_EQ(normal.GetSupportLower(), -2147483647.0L);
    EXPECT_EQ(normal.tDistribution::Cdf(normal.GetSupportUpper()), 1);
    EXPECT_EQ(normal.tDistribution::Cdf(-3e9L), 0);
    tGamma_distribution gamma(2, 1);
    EXPECT_EQ(gamma.GetSupportLower(), 0);
    EXPECT_EQ(gamma.GetSupportUpper(), 2147483647.0L);
}

TEST(IntervalProbability, ClampsAndCuts)
{
    // Sources: P(a <= X <= b) = Cdf(b) - Cdf(a) for a continuous law; a > b
    // gives a negative difference clamped to 0; ends beyond the support are
    // cut to it (gamma(2, 1): 1 - Cdf(0) = 1).
    tNormal_distribution normal(0, 1);
    const real phi1 = 0.5L * std::erfc(-1 / std::numbers::sqrt2_v<real>);
    EXPECT_TRUE(Near(normal.IntervalProbability(-1, 1), 2 * phi1 - 1, 1e-11L));
    EXPECT_EQ(normal.IntervalProbability(1, -1), 0);
    tGamma_distribution gamma(2, 1);
    EXPECT_EQ(gamma.IntervalProbability(-1, 3e9L), 1);
    // gamma(2, 1): P(X <= x) = 1 - e^-x (1 + x).
    EXPECT_TRUE(Near(gamma.IntervalProbability(-1, 2), 1 - 3 * std::exp(-2.0L), 1e-11L));
    tWholeUniform uniform(10);
    EXPECT_TRUE(Near(uniform.IntervalProbability(2, 7.5L), 0.55L, 1e-15L));
}

TEST(Quantile, EndsAndRefusals)
{
    // Source: p within 5e-12 of 0 or 1 gives the support's end; p < 0 is
    // refused with 1302, p > 1 with 1315.
    tNormal_distribution normal(0, 1);
    tGamma_distribution gamma(2, 1);
    struct Row {
        const char* name;
        const tDistribution* distribution;
        real p, expected;
    } const rows[] = {
        {"normal 0", &normal, 0, -2147483647.0L},
        {"normal 4e-12", &normal, 4e-12L, -2147483647.0L},
        {"normal 1", &normal, 1, 2147483647.0L},
        {"normal 1 - 4e-12", &normal, 1 - 4e-12L, 2147483647.0L},
        {"gamma 0", &gamma, 0, 0},
        {"gamma 4e-12", &gamma, 4e-12L, 0},
        {"gamma 1", &gamma, 1, 2147483647.0L},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.distribution->Quantile(row.p), row.expected) << row.name;
    EXPECT_TRUE(RaisesArgumentError([&] { normal.Quantile(-0.1L); }, 1302));
    EXPECT_TRUE(RaisesArgumentError([&] { normal.Quantile(1.1L); }, 1315));
    EXPECT_THROW(normal.Quantile(std::nanl("")), std::exception);
}

TEST(Quantile, PublishedPoints)
{
    // Sources: standard normal percentage points (0.975: 1.959963984540054,
    // 0.999: 3.090232306167814, 1e-6: -4.753424308822899); the gamma(2, 1)
    // median 1.67834699 (root of e^-x (1 + x) = 1/2); the uniform's p n.
    tNormal_distribution normal(0, 1);
    tGamma_distribution gamma(2, 1);
    tWholeUniform uniform(10);
    struct Row {
        const char* name;
        const tDistribution* distribution;
        real p, expected, tolerance;
    } const rows[] = {
        {"normal median", &normal, 0.5L, 0, 1e-10L},
        {"normal 0.975", &normal, 0.975L, 1.959963984540054L, 1e-10L},
        {"normal 0.025", &normal, 0.025L, -1.959963984540054L, 1e-10L},
        {"normal 0.999, one upward step", &normal, 0.999L, 3.090232306167814L, 1e-10L},
        {"normal 1e-6, one downward step", &normal, 1e-6L, -4.753424308822899L, 1e-9L},
        {"gamma median", &gamma, 0.5L, 1.67834699L, 1e-8L},
        {"uniform 0.37", &uniform, 0.37L, 3.7L, 1e-10L},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(Near(row.distribution->Quantile(row.p), row.expected, row.tolerance)) << row.name;
}

TEST(Quantile, InvertsCdf)
{
    // Identity: Quantile(Cdf(x)) = x away from the tails.
    tNormal_distribution normal(10, 4);
    tGamma_distribution gamma(0.7L, 3);
    tT_distribution t(4.5L);
    const tDistribution* distributions[] = {&normal, &gamma, &t};
    const real points[][4] = {{4, 9.3L, 10, 15.5L}, {0.01L, 0.2L, 0.5L, 2}, {-6, -0.4L, 1, 3.3L}};
    for (int d = 0; d < 3; ++d)
        for (real x : points[d])
            EXPECT_TRUE(Near(distributions[d]->Quantile(distributions[d]->Cdf(x)), x, 1e-9L * (1 + std::fabs(x))))
                << "distribution " << d << " at " << stats_test::Full(x);
}

TEST(Quantile, HeavyTailCutAtTheSupportEnds)
{
    // A t with 0.1 degrees of freedom leaves more than 1% of its mass beyond
    // +-2147483647 (P(|T| > x) falls like x^-0.1); the widening search stops
    // at the support's end instead of widening for ever.
    tT_distribution t(0.1L);
    ASSERT_LT(t.Cdf(2147483647.0L), 0.99L);
    EXPECT_EQ(t.Quantile(0.99L), 2147483647.0L);
    EXPECT_EQ(t.Quantile(0.01L), -2147483647.0L);
}

TEST(StdDevAndRandomValue, GeneralVersions)
{
    // Sources: StdDev = sqrt(Variance) (uniform on [0, 10]: 10 / sqrt 12);
    // the general RandomValue is Quantile(UniformRandom()), here 10 u with
    // u the first draw of the fresh generator, 1120735397 * 4.656613e-10.
    tWholeUniform uniform(10);
    EXPECT_TRUE(Near(uniform.StdDev(), 10 / std::sqrt(12.0L), 1e-15L));
    InitialiseRandomSeeds();
    EXPECT_TRUE(Near(uniform.RandomValue(), 10.0L * 1120735397 * 4.656613e-10L, 1e-10L));
    InitialiseRandomSeeds();
}

}  // namespace
