// Tests of Student's t distribution.
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "StatsTestSupport.h"

using namespace stats;
using stats_test::Near;
using stats_test::RaisesArgumentError;

namespace {

constexpr real Pi = std::numbers::pi_v<real>;

// Closed forms of the t distribution function:
// nu = 1: 1/2 + atan(x)/pi; nu = 2: 1/2 + x / (2 sqrt(2 + x^2));
// nu = 3: 1/2 + (x/(sqrt3 (1 + x^2/3)) + atan(x/sqrt3)) / pi.
real CdfOne(real x) { return 0.5L + std::atan(x) / Pi; }
real CdfTwo(real x) { return 0.5L + x / (2 * std::sqrt(2 + x * x)); }
real CdfThree(real x)
{
    const real r = x / std::sqrt(3.0L);
    return 0.5L + (r / (1 + r * r) + std::atan(r)) / Pi;
}

TEST(TDistribution, CdfValues)
{
    // Sources: the closed forms above; the published 0.9030482 for nu = 5 at
    // 1.5; at x = 2 the incomplete beta (nu = 1000: 0.9771148; nu = 1001:
    // mpmath 1/2 + betainc(1/2, nu/2, 0, 4/(nu+4), regularized)/2), where the
    // normal law Phi(2) = 0.9772499 would be off by 1.3e-4.
    struct Row {
        const char* name;
        real nu, x, expected, tolerance;
    } const rows[] = {
        {"nu 1 at 0", 1, 0, 0.5L, 0},
        {"nu 1 at 3", 1, 3, CdfOne(3), 1e-11L},
        {"nu 1 at -0.4", 1, -0.4L, CdfOne(-0.4L), 1e-11L},
        {"nu 2 at 1.7", 2, 1.7L, CdfTwo(1.7L), 1e-11L},
        {"nu 2 at -25", 2, -25, CdfTwo(-25), 1e-11L},
        {"nu 3 at 0.9", 3, 0.9L, CdfThree(0.9L), 1e-11L},
        {"nu 3 at -6", 3, -6, CdfThree(-6), 1e-11L},
        {"nu 5 at 1.5", 5, 1.5L, 0.9030482L, 1e-7L},
        {"nu 0.3 at 0", 0.3L, 0, 0.5L, 0},
        {"nu 1000 at 2, incomplete beta", 1000, 2, 0.9771148L, 1e-7L},
        {"nu 1001 at 2, no normal law", 1001, 2, 0.97711496172328985420707468287L, 1e-15L},
        {"nu 1e6 at 0", 1e6L, 0, 0.5L, 0},
        // Finite points beyond the support's end keep their tails (see the tail reference).
        {"at +infinity", 4, std::numeric_limits<real>::infinity(), 1, 0},
        {"at -infinity", 4, -std::numeric_limits<real>::infinity(), 0, 0},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(Near(tT_distribution(row.nu).Cdf(row.x), row.expected, row.tolerance)) << row.name;
    // Symmetry: Cdf(-x) = 1 - Cdf(x).
    for (real nu : {0.6L, 7.0L, 1000.0L, 5000.0L}) {
        tT_distribution t(nu);
        for (real x : {0.25L, 1.8L, 40.0L})
            EXPECT_TRUE(Near(t.Cdf(-x), 1 - t.Cdf(x), 1e-12L)) << "nu " << stats_test::Full(nu) << " x " << x;
    }
}

TEST(TDistribution, BothTailsAtTheLargestDegreesOfFreedom)
{
    // Sources: mpmath, 30 digits (mp.dps = 40):
    //   z = nu / (nu + x^2); tail = betainc(nu / 2, 1/2, 0, z, regularized=True) / 2
    // the tail beyond x, and 1 - tail the other side. Near z = 1 the continued fraction's
    // odd steps cancel unless formed from 1 - z (they cost 4e-11 at nu = 2.1e9, x = 2).
    struct Row {
        real nu, x, beyond, within;
    } const rows[] = {
        {2.1e9L, 0.5L, 0.30853753875218223317318572379L, 0.69146246124781776682681427621L},
        {2.1e9L, 1, 0.158655253989069128674371576073L, 0.841344746010930871325628423927L},
        {2.1e9L, 2, 0.022750132012454167349568701875L, 0.977249867987545832650431298125L},
        {2.1e9L, 5, 2.8665159488794905036309476066e-7L, 0.999999713348405112050949636905L},
        {2.1e9L, 10, 7.61986227600467541832492883313e-24L, 0.999999999999999999999992380138L},
        {2.1e9L, 40, 3.65700927993707966760244665741e-350L, 1},
        {2147483646.0L, 0.5L, 0.308537538751603020333913890473L, 0.691462461248396979666086109527L},
        {2147483646.0L, 2, 0.022750132011032964696522803938L, 0.977249867988967035303477196062L},
        {2147483646.0L, 10, 7.61986207143429813775984378935e-24L, 0.999999999999999999999992380138L},
        {2147483646.0L, 40, 3.656984605832890786074968502e-350L, 1},
    };
    for (const Row& row : rows) {
        const tT_distribution t(row.nu);
        const std::string name = "nu " + stats_test::Full(row.nu) + " at " + stats_test::Full(row.x);
        const real values[] = {t.UpperTail(row.x), t.Cdf(-row.x), t.Cdf(row.x), t.UpperTail(-row.x)};
        const real wanted[] = {row.beyond, row.beyond, row.within, row.within};
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(std::fabs(values[i] - wanted[i]), 1e-15L * wanted[i])
                << name << " (" << i << "): " << stats_test::Full(values[i]) << ", reference "
                << stats_test::Full(wanted[i]);
    }
}

// Far tails at a few degrees of freedom, where the incomplete beta's continued fraction
// works at x near 1e-19 and once stepped back and forth by one unit without end; the
// non-central t at 1 degree of freedom goes through the same fraction. Sources: mpmath at
// mp.dps = 40, the t as above; the non-central t as E[Phi(t V - delta)] over the chi
// variable V, by mp.quad split at delta / t.
TEST(TDistribution, FarTailsAtFewDegreesOfFreedomEnd)
{
    const struct {
        real nu, x, lower;
    } rows[] = {
        {3, -5e9L, 8.82126232674867279091096219796e-30L},
        {1, -3e9L, 1.061032953945968905086594239e-10L},
    };
    for (const auto& row : rows) {
        const real got = tT_distribution(row.nu).Cdf(row.x);
        EXPECT_LE(std::fabs(got - row.lower), 1e-15L * row.lower) << stats_test::Full(got);
    }
    const real nct = tNon_central_t_distribution(1, -0.8165L).Cdf(-2.75e9L);
    EXPECT_LE(std::fabs(nct - 2.70773261349071652848583208422e-10L), 1e-13L * nct) << stats_test::Full(nct);
}

TEST(TDistribution, DensityValues)
{
    // Sources: nu = 1: 1/(pi (1 + x^2)); nu = 2: (2 + x^2)^(-3/2);
    // nu = 4: 3/8 (1 + x^2/4)^(-5/2); outside the support 0.
    struct Row {
        const char* name;
        real nu, x, expected;
    } const rows[] = {
        {"nu 1 at 0 is 1/pi", 1, 0, 1 / Pi},
        {"nu 1 at 2.5", 1, 2.5L, 1 / (Pi * (1 + 6.25L))},
        {"nu 2 at 0", 2, 0, std::pow(2.0L, -1.5L)},
        {"nu 2 at -3", 2, -3, std::pow(11.0L, -1.5L)},
        {"nu 4 at 1", 4, 1, 0.375L * std::pow(1.25L, -2.5L)},
        {"beyond the support", 3, 3e9L, 0},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(Near(tT_distribution(row.nu).Density(row.x), row.expected, 1e-11L)) << row.name;
}

TEST(TDistribution, RatioBoundInLogarithms)
{
    // Sources: sqrt(2 nu) (nu-1)^((nu-1)/4) / (nu+1)^((nu+1)/4) evaluated
    // with powl where its powers stay finite (nu up to about 5300; nu = 5:
    // sqrt10 * 4 / 6^1.5 = 0.8606630); as nu grows it tends to the normal
    // bound sqrt(2/e) = 0.857763884960707. For nu < 1 it is sqrt(nu/2).
    auto direct = [](real nu) {
        return std::sqrt(2 * nu) * std::pow(nu - 1, (nu - 1) / 4) / std::pow(nu + 1, (nu + 1) / 4);
    };
    struct Row {
        const char* name;
        real nu, expected, tolerance;
    } const rows[] = {
        {"nu 1", 1, 1, 1e-18L},
        {"nu 5", 5, 0.8606630L, 1e-7L},
        {"nu 5 exact", 5, std::sqrt(10.0L) * 4 / std::pow(6.0L, 1.5L), 1e-17L},
        {"nu 1.5", 1.5L, direct(1.5L), 1e-17L},
        {"nu 40", 40, direct(40), 1e-16L},
        {"nu 5000", 5000, direct(5000), 1e-13L},
        {"nu 1e4", 1e4L, std::sqrt(2 / std::numbers::e_v<real>), 1e-8L},
        {"nu 1e6", 1e6L, std::sqrt(2 / std::numbers::e_v<real>), 1e-11L},
        {"nu 2e9", 2e9L, std::sqrt(2 / std::numbers::e_v<real>), 1e-11L},
        {"nu 0.5", 0.5L, 0.5L, 1e-18L},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(Near(tT_distribution(row.nu).GetRatioBound(), row.expected, row.tolerance)) << row.name;
    // The largest valid nu constructs too.
    EXPECT_TRUE(std::isfinite(tT_distribution(2147483646.0L).GetRatioBound()));
}

TEST(TDistribution, ConstructionAndReparameterisation)
{
    // Source: nu in (0, 2147483647); nu <= 0 refused by the gamma source's
    // shape check (1301), nu >= 2147483647 with 1303; nu < 1 gives the gamma
    // source shape nu/2; a refused nu leaves the derived fields alone.
    EXPECT_TRUE(RaisesArgumentError([] { tT_distribution(0); }, 1301));
    EXPECT_TRUE(RaisesArgumentError([] { tT_distribution(-3); }, 1301));
    EXPECT_TRUE(RaisesArgumentError([] { tT_distribution(2147483647.0L); }, 1303));
    tT_distribution t(0.5L);
    EXPECT_EQ(t.GetGammaSource().GetShape(), 0.25L);
    EXPECT_EQ(t.GetGammaSource().GetRate(), 1);
    EXPECT_EQ(t.GetNormalSource().GetMu(), 0);
    EXPECT_EQ(t.GetNormalSource().GetSigmaSquared(), 1);
    const real logNormaliser = t.GetLogNormaliser();
    EXPECT_TRUE(RaisesArgumentError([&] { t.SetParameters(0, 0, 0); }, 1301));
    EXPECT_EQ(t.GetParameter(1).Value, 0);
    EXPECT_EQ(t.GetDf(), 0.5L);
    EXPECT_EQ(t.GetLogNormaliser(), logNormaliser);
    EXPECT_EQ(t.GetRatioBound(), 0.5L);
    EXPECT_NO_THROW(t.SetParameters(0.8L, 0, 0));
    EXPECT_EQ(t.GetGammaSource().GetShape(), 0.4L);
    EXPECT_NO_THROW(t.SetParameters(6, 0, 0));
    EXPECT_EQ(t.GetGammaSource().GetShape(), 0.4L) << "nu >= 1 leaves the gamma source alone";
    // ln Gamma(7/2) - ln Gamma(3) - ln(6 pi)/2.
    EXPECT_TRUE(Near(t.GetLogNormaliser(), std::lgamma(3.5L) - std::lgamma(3.0L) - std::log(6 * Pi) / 2, 1e-10L));
}

TEST(TDistribution, Moments)
{
    // Source: the mean 0 exists for nu > 1 (else 1362); the variance
    // nu/(nu - 2) for nu > 2 (else 1363, also from StdDev).
    EXPECT_FALSE(tT_distribution(1).MeanExists());
    EXPECT_TRUE(RaisesArgumentError([] { tT_distribution(1).Mean(); }, 1362));
    EXPECT_EQ(tT_distribution(1.01L).Mean(), 0);
    EXPECT_EQ(tT_distribution(3).Variance(), 3);
    EXPECT_TRUE(Near(tT_distribution(10).StdDev(), std::sqrt(1.25L), 1e-18L));
    EXPECT_TRUE(RaisesArgumentError([] { tT_distribution(2).Variance(); }, 1363));
    EXPECT_TRUE(RaisesArgumentError([] { tT_distribution(2).StdDev(); }, 1363));
}

TEST(TDistribution, Quantiles)
{
    // Sources: nu = 1: tan(pi (p - 1/2)); the printed table values
    // t(0.975; 5) = 2.570582 and t(0.975; 10) = 2.228139; nu = 2:
    // (2p - 1) sqrt(2 / (4 p (1 - p))).
    auto quantileTwo = [](real p) { return (2 * p - 1) * std::sqrt(2 / (4 * p * (1 - p))); };
    struct Row {
        const char* name;
        real nu, p, expected, tolerance;
    } const rows[] = {
        {"nu 1, 0.9", 1, 0.9L, std::tan(Pi * 0.4L), 1e-9L},
        {"nu 1, 0.3", 1, 0.3L, std::tan(-Pi * 0.2L), 1e-9L},
        {"nu 2, 0.99", 2, 0.99L, quantileTwo(0.99L), 1e-9L},
        {"nu 5, 0.975", 5, 0.975L, 2.570582L, 1e-6L},
        {"nu 10, 0.975", 10, 0.975L, 2.228139L, 1e-6L},
        {"nu 10, 0.5", 10, 0.5L, 0, 1e-10L},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(Near(tT_distribution(row.nu).Quantile(row.p), row.expected, row.tolerance)) << row.name;
}

TEST(TDistribution, FirstRandomValues)
{
    // Sources: the first draws of the fresh generator, u1 = 0.5218831019,
    // u2 = 0.1752744006: nu = 1 takes the disc point (2 u1 - 1, 2 u2 - 1)
    // and returns v/u; nu = 3 returns sqrt3 v/(u + 1); nu = 5 (ratio of
    // uniforms, accepted at once) returns (2 u2 - 1) RatioBound / u1.
    const real u1 = 1120735397 * 4.656613e-10L;
    const real u2 = 376398899 * 4.656613e-10L;
    const real u = 2 * u1 - 1;
    const real v = 2 * u2 - 1;
    struct Row {
        real nu, expected;
    } const rows[] = {
        {1, v / u},
        {3, std::sqrt(3.0L) * v / (u + 1)},
        {5, v * (std::sqrt(10.0L) * 4 / std::pow(6.0L, 1.5L)) / u1},
    };
    for (const Row& row : rows) {
        InitialiseRandomSeeds();
        tT_distribution t(row.nu);
        EXPECT_TRUE(Near(t.RandomValue(), row.expected, 1e-12L)) << "nu " << stats_test::Full(row.nu);
    }
    InitialiseRandomSeeds();
}

}  // namespace
