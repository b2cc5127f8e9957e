// Tests of tNon_central_t_distribution.
//
// Independent check used throughout: the definition T = (Z + delta) / U with
// U = sqrt(V / nu), V chi-square(nu), gives
//   P(T <= t) = E[Phi(t U - delta)],   density(t) = E[U phi(t U - delta)],
// integrated over the law of U by composite 12-point Gauss-Legendre with
// std::erfc and std::lgamma only (MixtureCdf / MixtureDensity in
// NonCentralTMixture.h). It shares no code with the AS 243 series under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "NonCentralTMixture.h"
#include "StatsTestSupport.h"
#include "distrib.h"

namespace {

using stats::real;
using stats::tNon_central_t_distribution;
using stats::tT_distribution;
using stats_test::Full;
using stats_test::Near;
using test_support::MixtureCdf;
using test_support::MixtureDensity;
using test_support::MixtureExpectation;

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

struct tPointCase {
    const char* name;
    real nu, delta, t;
    real cdf, density;  // references, 30 digits
};

// Reference values of the non-central t, 30 digits, from mpmath by quadrature over the chi
// variable (tests/support/reference/make_point_cases.py, which checks each by a second
// panelling); every row is also held to the test's own mixture quadrature at 1e-9 below.
// Row 1 is also checked in closed form: Phi(-1.2) and e^-0.72 Gamma(2.5) / (Gamma(1/2)
// Gamma(2) sqrt 4) (at t = 0 only the normal term and the central density at 0 survive).
const tPointCase PointCases[] = {
    {"t = 0, closed form", 4, 1.2L, 0, 0.115069670221708268022220206957L, 0.182532095984989368771062867998L},
    {"k0 = kmin = 0", 5, 1, 1.5L, 0.649620804215225131973942240262L, 0.302094373201091017171068973207L},
    {"negative t", 5, 1, -1.5L, 0.013170072496862751032774905449L, 0.0218989423525124748217736982613L},
    {"reflected delta", 2, -1.3L, 2, 0.992063348164881284791028583018L, 0.00674405075687985524284056341006L},
    {"mirror of the reflected row", 2, 1.3L, -2, 0.00793665183511871520897141698192L,
     0.00674405075687985524284056341006L},
    {"backward pass of 24 terms", 9, 7, 10, 0.860249599159457954881521322091L, 0.0704821807848449857059908615839L},
};

TEST(NonCentralT, ReferenceValuesAndMixtureQuadrature)
{
    for (const tPointCase& row : PointCases) {
        SCOPED_TRACE(row.name);
        tNon_central_t_distribution d(row.nu, row.delta);
        const real cdf = d.Cdf(row.t);
        const real upper = d.UpperTail(row.t);
        const real density = d.Density(row.t);
        EXPECT_LE(std::fabs(cdf - row.cdf), 1e-15L * row.cdf) << Full(cdf) << " against " << Full(row.cdf);
        EXPECT_LE(std::fabs(upper - (1 - row.cdf)), 1e-15L * (1 - row.cdf))
            << Full(upper) << " against " << Full(1 - row.cdf);
        EXPECT_LE(std::fabs(density - row.density), 1e-15L * row.density)
            << Full(density) << " against " << Full(row.density);
        EXPECT_TRUE(Near(cdf, MixtureCdf(row.nu, row.delta, row.t), 1e-9L));
        EXPECT_TRUE(Near(density, MixtureDensity(row.nu, row.delta, row.t), 1e-9L));
    }
    // The closed forms of the first row.
    const real phi = std::erfc(1.2L / std::numbers::sqrt2_v<real>) / 2;
    const real centralAtZero = std::exp(-0.72L) * std::tgamma(2.5L) / (std::tgamma(0.5L) * std::tgamma(2.0L) * 2);
    tNon_central_t_distribution d(4, 1.2L);
    EXPECT_TRUE(Near(d.Cdf(0), phi, 1e-11L));
    EXPECT_TRUE(Near(d.Density(0), centralAtZero, 1e-10L));  // LnGamma's Lanczos error, 1e-10
}

// Where the published recurrences leave the extended range or stall, the
// series must still agree with the mixture quadrature.
struct tRangeCase {
    const char* name;
    real nu, delta;
    real tOverDelta[3];
};

const tRangeCase RangeCases[] = {
    // k0 = m = 10000: the reciprocal beta factor alone overflows.
    {"nu 20000, delta 141", 20000, 141, {0.95L, 1, 1.05L}},
    // lambda = 4.5e6: the direct Poisson weight's rounding stalls the forward pass.
    {"nu 2, delta 3000", 2, 3000, {0.5L, 1.5L, 6}},
    {"nu 999998, delta -4850", 999998, -4850, {0.998L, 1, 1.002L}},
    {"nu 3, delta 1024", 3, 1024, {0.4L, 1, 3}},
};

// The density's forward pass stops at the first term below the tolerance
// 5e-12, while about 16 sqrt(lambda) terms are of that order near the
// peak: its error bound grows accordingly (it only steers the Newton steps of
// Quantile). It is held at the centre t = delta, where no term is skipped
// before the peak.
TEST(NonCentralT, LargeParametersAgreeWithMixtureQuadrature)
{
    for (const tRangeCase& row : RangeCases) {
        tNon_central_t_distribution d(row.nu, row.delta);
        for (const real factor : row.tOverDelta) {
            const real t = row.delta * factor;
            SCOPED_TRACE(std::string(row.name) + ", t = " + stats_test::Full(t));
            EXPECT_TRUE(Near(d.Cdf(t), MixtureCdf(row.nu, row.delta, t), 1e-9L));
        }
        const real lambda = row.delta * row.delta / 2;
        EXPECT_TRUE(Near(d.Density(row.delta), MixtureDensity(row.nu, row.delta, row.delta),
                         stats::Tolerance * 16 * std::sqrt(lambda)))
            << row.name;
    }
}

// Identity: Density is the derivative of Cdf (central differences, h = 1e-4,
// error h^2 f''' / 6 below 1e-8 here).
TEST(NonCentralT, DensityIsTheDerivativeOfCdf)
{
    const struct {
        real nu, delta, t;
    } rows[] = {{19, -12.3L, -8.9L}, {4, 2.5L, 0.3L}, {30, 0.7L, -1.1L}, {2, 40, 35}};
    const real h = 1e-4L;
    for (const auto& row : rows) {
        tNon_central_t_distribution d(row.nu, row.delta);
        const real slope = (d.Cdf(row.t + h) - d.Cdf(row.t - h)) / (2 * h);
        EXPECT_TRUE(Near(d.Density(row.t), slope, 1e-8L)) << "nu " << row.nu << ", delta " << row.delta;
    }
}

// The density summed together with Cdf (and kept for the next Density at the
// same point) equals the density summed on its own.
TEST(NonCentralT, DensityWithCdfEqualsDensityAlone)
{
    const struct {
        real nu, delta, t;
    } rows[] = {{19, -8, -8.94L}, {9, 7, 10}, {2, 250, 500}, {1000, 30, 29}, {5, 3, -0.5L}};
    for (const auto& row : rows) {
        tNon_central_t_distribution withCdf(row.nu, row.delta);
        tNon_central_t_distribution alone(row.nu, row.delta);
        withCdf.Cdf(row.t);
        const real a = withCdf.Density(row.t);
        const real b = alone.Density(row.t);
        EXPECT_TRUE(Near(a, b, 1e-15L * std::fabs(b))) << "nu " << row.nu << ", delta " << row.delta;
        // A new parameter set must not reuse the kept density.
        withCdf.SetParameters(row.nu, row.delta + 1, 0);
        alone.SetParameters(row.nu, row.delta + 1, 0);
        EXPECT_TRUE(Near(withCdf.Density(row.t), alone.Density(row.t), 1e-15L));
    }
}

// Identity: P(T <= t; -delta) = 1 - P(T <= -t; delta), density(t; -delta) = density(-t; delta).
TEST(NonCentralT, ReflectionInDelta)
{
    const struct {
        real nu, delta, t;
    } rows[] = {{2, 1.3L, 2}, {19, 5.47L, -8.94L}, {7, 30, 25}};
    for (const auto& row : rows) {
        tNon_central_t_distribution positive(row.nu, row.delta);
        tNon_central_t_distribution negative(row.nu, -row.delta);
        EXPECT_TRUE(Near(negative.Cdf(row.t), 1 - positive.Cdf(-row.t), 1e-15L));
        EXPECT_TRUE(Near(negative.Density(row.t), positive.Density(-row.t), 1e-15L));
    }
}

// Below the tolerance 5e-12 the owned central t answers (exactly its values);
// from there on the series does, which differs from it by about delta times
// the density.
TEST(NonCentralT, HandOverToTheCentralT)
{
    for (const real nu : {10.0L, 2000.0L}) {
        tT_distribution central(nu);
        tNon_central_t_distribution below(nu, 4e-12L);
        tNon_central_t_distribution above(nu, 6e-12L);
        for (const real t : {-1.3L, 2.0L}) {
            EXPECT_EQ(below.Cdf(t), central.Cdf(t));
            EXPECT_EQ(below.Density(t), central.Density(t));
            EXPECT_NE(above.Cdf(t), central.Cdf(t));
            // The series is the exact law; the central t switches to the
            // normal law above 1000 degrees of freedom.
            EXPECT_TRUE(Near(above.Cdf(t), MixtureCdf(nu, 6e-12L, t), 1e-10L));
        }
    }
}

// Moments: E[T] = delta sqrt(nu/2) Gamma((nu-1)/2) / Gamma(nu/2), which is
// sqrt(pi) for nu = 2, delta = 1; Var = nu/(nu-2) = 3 for nu = 3, delta = 0;
// for nu = 10, delta = 2 both are held to the mixture quadrature
// (E[T] = delta E[1/U], E[T^2] = (1 + delta^2) E[1/U^2]).
TEST(NonCentralT, Moments)
{
    EXPECT_TRUE(Near(tNon_central_t_distribution(2, 1).Mean(), std::sqrt(std::numbers::pi_v<real>), 1e-9L));
    EXPECT_TRUE(Near(tNon_central_t_distribution(3, 0).Variance(), 3, 1e-12L));
    tNon_central_t_distribution d(10, 2);
    const real inverseU = MixtureExpectation(10, 0, 0, [](real u) { return 1 / u; });
    const real inverseU2 = MixtureExpectation(10, 0, 0, [](real u) { return 1 / (u * u); });
    EXPECT_TRUE(Near(d.Mean(), 2 * inverseU, 1e-9L));
    EXPECT_TRUE(Near(d.Variance(), 5 * inverseU2 - 4 * inverseU * inverseU, 1e-8L));

    EXPECT_FALSE(tNon_central_t_distribution(1, 1).MeanExists());
    EXPECT_TRUE(tNon_central_t_distribution(1.5L, 1).MeanExists());
    EXPECT_FALSE(tNon_central_t_distribution(2, 1).VarianceExists());
    EXPECT_TRUE(tNon_central_t_distribution(2.5L, 1).VarianceExists());
    EXPECT_TRUE(stats_test::RaisesArgumentError([] { tNon_central_t_distribution(1, 1).Mean(); }, stats::IdNoMean));
    EXPECT_TRUE(
        stats_test::RaisesArgumentError([] { tNon_central_t_distribution(2, 1).Variance(); }, stats::IdNoVariance));
}

TEST(NonCentralT, ParameterRefusals)
{
    using stats_test::RaisesArgumentError;
    EXPECT_TRUE(RaisesArgumentError([] { tNon_central_t_distribution(0, 1); }, 1301));
    EXPECT_TRUE(RaisesArgumentError([] { tNon_central_t_distribution(2147483647.0L, 1); }, 1303));
    EXPECT_TRUE(RaisesArgumentError([] { tNon_central_t_distribution(5, 2147483647.0L); }, 1307));
    tNon_central_t_distribution d(5, 2);
    const real before = d.Cdf(1);
    EXPECT_TRUE(RaisesArgumentError([&] { d.SetParameters(5, -2147483647.0L, 0); }, 1305));
    // The refused value is in the record; the working copies keep the old one.
    EXPECT_EQ(d.GetParameter(2).Value, -2147483647.0L);
    EXPECT_EQ(d.GetDelta(), 2);
    EXPECT_EQ(d.Cdf(1), before);
}

// Beyond lambda = delta^2 / 2 = HugeValue the tails are mixtures over the normal
// variable (values in the tail reference). Both tails stay in [0, 1], move the right way
// with the point, and keep their relative size where one underflows the double range
// but not the extended one; the density, which the series alone gives, is refused.
TEST(NonCentralT, NoncentralityBeyondTheSeries)
{
    tNon_central_t_distribution d(10, 70000);
    real previous = 0;
    for (const real x : {1.0L, 2e4L, 5e4L, 7e4L, 1e5L, 1e6L, 3e9L, 1e30L}) {
        const real lower = d.Cdf(x);
        const real upper = d.UpperTail(x);
        EXPECT_GE(lower, previous) << x;
        EXPECT_TRUE(lower >= 0 && upper >= 0 && std::fabs(lower + upper - 1) < 1e-17L) << x;
        previous = lower;
    }
    EXPECT_EQ(d.Cdf(1), 0);  // below Phi(-70000) in every range
    EXPECT_GT(d.Cdf(5e3L), 0);
    EXPECT_LT(d.Cdf(5e3L), 1e-308L);
    tNon_central_t_distribution negative(10, -70000);
    EXPECT_EQ(negative.UpperTail(-3e4L), d.Cdf(3e4L));
    EXPECT_EQ(negative.Cdf(-3e4L), d.UpperTail(3e4L));
    EXPECT_TRUE(stats_test::RaisesArgumentError([&] { d.Density(70000); }, stats::IdArgumentTooLarge));
}

// The tails are summed at every finite point, beyond the support's end too (the tail
// reference has nu = 2, delta = 50 at 1e10); the density is 0 there, and the tails are
// 0 and 1 at the infinities.
TEST(NonCentralT, OutsideTheSupport)
{
    tNon_central_t_distribution d(9, 7);
    const real infinity = std::numeric_limits<real>::infinity();
    EXPECT_EQ(d.Cdf(-infinity), 0);
    EXPECT_EQ(d.UpperTail(infinity), 0);
    EXPECT_EQ(d.Cdf(infinity), 1);
    EXPECT_GT(d.Cdf(-3e9L), 0);
    EXPECT_GT(d.UpperTail(3e9L), 0);
    EXPECT_EQ(d.Density(-3e9L), 0);
    EXPECT_EQ(d.Density(3e9L), 0);
}

// Quantile: 0 at p = 1/2 for the central law (symmetry); for delta > 0
// positive and growing with delta; Cdf(Quantile(p)) = p.
TEST(NonCentralT, Quantile)
{
    tNon_central_t_distribution d(10, 0);
    EXPECT_TRUE(Near(d.Quantile(0.5L), 0, 1e-11L));
    real previous = 0;
    for (const real delta : {0.5L, 1.0L, 4.0L, 12.0L}) {
        d.SetParameters(10, delta, 0);
        const real median = d.Quantile(0.5L);
        EXPECT_GT(median, previous) << "delta " << delta;
        previous = median;
        for (const real p : {0.025L, 0.5L, 0.975L})
            EXPECT_TRUE(Near(d.Cdf(d.Quantile(p)), p, 1e-11L)) << "delta " << delta << ", p " << p;
    }
}

// The points of the derivative tests: both signs of t and of delta, t near delta and away
// from it, both tails, small and large nu.
template <class Check>
void ForEachDerivativePoint(Check&& check)
{
    for (const real nu : {4.0L, 29.0L, 999.0L})
        for (const real delta : {-12.0L, -3.0L, 0.7L, 5.0L, 40.0L})
            for (const real t : {-2.0L, 0.5L, 3.0L, delta + 1.5L, delta - 1.5L})
                for (const bool upper : {false, true})
                    check(nu, delta, t, upper);
}

// TailAndSlope: the value is the Cdf or UpperTail to 2e-15 (see below), and the slope in delta agrees
// with the smaller tail P times the five-point difference quotient of ln P over delta (step
// h = 1e-3; ln P is smooth even where P is far out in its tail, so the truncation error,
// of order h^4 times its fifth derivative, stays far below the tolerance, and P is
// relatively accurate however small it is); the other tail's slope is its negative. Both
// signs of t and of delta, both tails, small and large nu. Where the slope cancels (the far
// lower tail) it is a not-a-number, never a wrong number.
TEST(NonCentralT, SlopeInDeltaMatchesTheDifferenceQuotient)
{
    int compared = 0;
    ForEachDerivativePoint([&](real nu, real delta, real t, bool upper) {
        tNon_central_t_distribution d(nu, delta);
        real slope = 0;
        const real value = d.TailAndSlope(t, upper, slope);
        // The same sum, to the search's tolerance of 1e-15 instead of 1e-19: of
        // the value, or of the sums (below 1) where the far lower tail's form
        // cancels (t and delta of opposite signs, the tail toward t).
        const real alone = upper ? d.UpperTail(t) : d.Cdf(t);
        const bool cancelling = (delta > 0 && t < 0 && !upper) || (delta < 0 && t > 0 && upper);
        EXPECT_LE(std::fabs(value - alone), 2e-15L * (cancelling ? real{1} : alone));
        // The value alone is the same sum without the slope's terms.
        EXPECT_LE(std::fabs(d.SearchTail(t, upper) - alone), 2e-15L * (cancelling ? real{1} : alone));
        // The coarse form, summed in double, stays within its stated 1e-11 (where it
        // keeps the extended sums, the cancelling tail among them, within 2e-15).
        real coarseSlope = 0;
        const real coarse = d.TailAndSlope(t, upper, coarseSlope, true);
        EXPECT_LE(std::fabs(coarse - alone), (cancelling ? 2e-15L : 1e-11L * alone));
        if (!std::isnan(slope)) {
            EXPECT_LE(std::fabs(coarseSlope - slope), 1e-9L * std::fabs(slope));
        }
        if (std::isnan(slope))  // the far lower tail by quadrature: no slope formed
            return;
        const bool smallerUpper = d.UpperTail(t) < d.Cdf(t);
        // Tails below 1e-100 are left to the tail reference tables.
        if (std::fmin(d.UpperTail(t), d.Cdf(t)) < 1e-100L)
            return;
        const auto at = [&](real shifted) {
            tNon_central_t_distribution e(nu, shifted);
            return std::log(smallerUpper ? e.UpperTail(t) : e.Cdf(t));
        };
        const real h = 1e-3L;
        const real quotient =
            std::exp(at(delta)) *
            (-at(delta + 2 * h) + 8 * at(delta + h) - 8 * at(delta - h) + at(delta - 2 * h)) / (12 * h);
        const real want = upper == smallerUpper ? quotient : -quotient;
        EXPECT_NEAR(static_cast<double>(slope), static_cast<double>(want),
                    1e-9 * std::fabs(static_cast<double>(want)))
            << "nu " << static_cast<double>(nu) << ", delta " << static_cast<double>(delta) << ", t "
            << static_cast<double>(t) << (upper ? ", upper" : ", lower");
        ++compared;
    });
    EXPECT_GE(compared, 100);  // the cases skipped above are few
}

// The second derivative in delta (for the search's Halley steps) agrees with the five-point
// difference quotient of the slope, itself checked against the tails above (step h = 1e-3:
// the truncation, about (h d ln P / d delta)^4 / 30, stays below 1e-7 of it on these points);
// the coarse form's within 1e-8 of the full one's. Both signs of t and delta, both tails, small
// and large nu; where the slope is not formed the curvature is a not-a-number too.
TEST(NonCentralT, CurvatureInDeltaMatchesTheDifferenceQuotientOfTheSlope)
{
    int compared = 0;
    ForEachDerivativePoint([&](real nu, real delta, real t, bool upper) {
        tNon_central_t_distribution d(nu, delta);
        real slope = 0, curvature = 0, coarseSlope = 0, coarseCurvature = 0;
        d.TailAndSlope(t, upper, slope, false, &curvature);
        d.TailAndSlope(t, upper, coarseSlope, true, &coarseCurvature);
        if (std::isnan(slope)) {
            EXPECT_TRUE(std::isnan(curvature));
            return;
        }
        ASSERT_FALSE(std::isnan(curvature)) << "nu " << Full(nu) << ", delta " << Full(delta) << ", t " << Full(t);
        if (std::fmin(d.UpperTail(t), d.Cdf(t)) < 1e-100L)
            return;
        const auto slopeAt = [&](real shifted) {
            tNon_central_t_distribution e(nu, shifted);
            real s = 0;
            e.TailAndSlope(t, upper, s);
            return s;
        };
        const real h = 1e-3L;
        const real quotient = (-slopeAt(delta + 2 * h) + 8 * slopeAt(delta + h) - 8 * slopeAt(delta - h) +
                               slopeAt(delta - 2 * h)) /
                              (12 * h);
        EXPECT_NEAR(static_cast<double>(curvature), static_cast<double>(quotient),
                    1e-7 * std::fabs(static_cast<double>(quotient)) + 1e-13 * std::fabs(static_cast<double>(slope)))
            << "nu " << Full(nu) << ", delta " << Full(delta) << ", t " << Full(t)
            << (upper ? ", upper" : ", lower");
        if (!std::isnan(coarseCurvature)) {
            EXPECT_LE(std::fabs(coarseCurvature - curvature), 1e-8L * std::fabs(curvature) + 1e-12L * std::fabs(slope));
        }
        ++compared;
    });
    EXPECT_GE(compared, 100);
}

// SearchTail sums the tails beyond three deviations of the Poisson weights in double under a
// running error bound, and sums them again in extended precision where the bound is too
// large (long series: lambda up to 45,000 below nu = 60, where the chi mixture does not take
// over) or where the state at the switch is not in double's normal range (tails far below
// 1e-290). Either way it is the Cdf or UpperTail to the search's level: each of the four
// passes (two families, two directions) stops at 1e-15 of the result, so 4e-15 (of the sums,
// below 1, where the far lower tail's form cancels); the extended sums of TailAndSlope are
// off by 2.1e-15 at delta = -300 already. And it is TailAndSlope's value to 1e-15, the double
// parts' share of the level. With a looser level it stays within five times that level.
TEST(NonCentralT, SearchTailMatchesTheTailsOnLongSeries)
{
    int compared = 0;
    for (const real nu : {3.0L, 29.0L, 59.0L}) {
        for (const real delta : {-300.0L, -80.0L, 25.0L, 150.0L, 300.0L}) {
            for (const real shift : {-8.0L, -1.0L, 0.0L, 1.5L, 6.0L}) {
                const real t = delta * (1 + 1 / nu) + shift * (1 + std::fabs(delta) / std::sqrt(2 * nu));
                for (const bool upper : {false, true}) {
                    tNon_central_t_distribution d(nu, delta);
                    const real alone = upper ? d.UpperTail(t) : d.Cdf(t);
                    const bool cancelling = (delta > 0 && t < 0 && !upper) || (delta < 0 && t > 0 && upper);
                    const real search = d.SearchTail(t, upper);
                    real slope = 0;
                    const real extended = d.TailAndSlope(t, upper, slope);
                    const real scale = cancelling ? real{1} : alone;
                    EXPECT_LE(std::fabs(search - alone), 4e-15L * scale)
                        << "nu " << static_cast<double>(nu) << ", delta " << static_cast<double>(delta) << ", t "
                        << static_cast<double>(t) << (upper ? ", upper" : ", lower");
                    EXPECT_LE(std::fabs(search - extended), 1e-15L * scale);
                    // At a looser level (the search's last evaluation asks for what its step
                    // needs), within five times it: four passes and the double parts' share.
                    EXPECT_LE(std::fabs(d.SearchTail(t, upper, 1e-13L) - alone), 5e-13L * scale);
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(compared, 150);
}

// Every tail stays in [0, 1] in the extended precision it is returned in: the upper tail at
// a negative point, 1/2 plus two sums, came out as 1 + 1.7e-18 at nu = 1.5, delta = 10,
// t = -3 before it was cut where it is formed; the mirrored lower tail likewise.
TEST(NonCentralT, TailsStayInTheUnitInterval)
{
    for (const real nu : {1.5L, 4.0L, 30.0L, 1000.0L})
        for (const real delta : {3.0L, 10.0L, 30.0L})
            for (const real t : {-3.0L, -1.0L, -0.1L, 0.1L}) {
                for (const real sign : {1.0L, -1.0L}) {
                    const tNon_central_t_distribution d(nu, sign * delta);
                    const real lower = d.Cdf(sign * t);
                    const real upper = d.UpperTail(sign * t);
                    EXPECT_TRUE(lower >= 0 && lower <= 1 && upper >= 0 && upper <= 1)
                        << "nu " << Full(nu) << ", delta " << Full(sign * delta) << ", t " << Full(sign * t) << ": "
                        << Full(lower) << ", " << Full(upper);
                }
            }
}

// Both tails at 2e9 degrees of freedom, where the continued fraction's odd steps and the
// quadratures' nodes once lost up to 4.5e-14, against mpmath (quadrature over the chi
// variable about v = 1 in steps of half its width, mp.dps = 45, 22 digits).
TEST(NonCentralT, BothTailsAtTheLargestDegreesOfFreedom)
{
    struct Row {
        real delta, t, lower, upper;
    } const rows[] = {
        {1.5L, -3, 0.000003397673211641653493477L, 0.9999966023267883583465L},
        {0.3L, 0.5L, 0.5792597094122188378337L, 0.4207402905877811621663L},
        {0.3L, -0.7L, 0.1586552539674501966838L, 0.8413447460325498033162L},
    };
    for (const Row& row : rows) {
        const tNon_central_t_distribution d(2e9L, row.delta);
        const real lower = d.Cdf(row.t);
        const real upper = d.UpperTail(row.t);
        EXPECT_LE(std::fabs(lower - row.lower), 1e-16L * row.lower) << Full(row.delta) << ", " << Full(lower);
        EXPECT_LE(std::fabs(upper - row.upper), 1e-16L * row.upper) << Full(row.delta) << ", " << Full(upper);
    }
}

// The mixture over the chi variable, which the limit search takes where the series is long:
// both tails against mpmath (quadrature over the chi variable at mp.dps = 40 with panels of
// half a width around the chi density's mode and the Phi factor's edge, 22 digits) where a
// panel laid across the Phi factor's edge once lost accuracy or the series is off, and
// against the series
// (Cdf, UpperTail and the slope of TailAndSlope, an independent method) over a grid of
// points around the centre with lambda below the switch.
TEST(ChiMixtureTail, AgainstMpmathAndTheSeries)
{
    struct Row {
        const char* name;
        real nu, delta, t, lower, upper;
    } const rows[] = {
        {"steep edge 0.04 from the peak", 999, 316, 330, 0.9697770001572620954661L, 0.03022299984273790453389L},
        {"edge on the panel beside the peak", 999998, 50000, 50010, 0.6111091915434138011855L,
         0.3888908084565861988145L},
        {"negative delta", 999998, -50000, -50020, 0.2861051510918083358796L, 0.7138948489081916641204L},
        // At nu = 99999 and a small delta the series itself is off by 4e-14 (left to be found).
        {"small delta, large nu", 99999, 0.3L, -0.699998724979724372007L, 0.1586562823167635706854L,
         0.8413437176832364293146L},
        {"small negative delta, large nu", 99999, -1.5L, 1.00000656248857336893L, 0.9937902963284471090073L,
         0.006209703671552890992701L},
        {"far out, small nu", 99, 440, 410.948078171798234864L, 0.1515450435163698939265L, 0.8484549564836301060735L},
        // The chi density 1.6e-5 wide about 1: nodes placed in v itself lost 1.5e-15 (mp.dps = 45).
        {"nu = 2e9", 2e9L, 1.5L, -3, 0.000003397673211641653493477L, 0.9999966023267883583465L},
        {"nu = 2e9, near the centre", 2e9L, 0.3L, 0.5L, 0.5792597094122188378337L, 0.4207402905877811621663L},
    };
    for (const Row& row : rows) {
        const real lower = stats::ChiMixtureTail(row.t, row.delta, row.nu, false, nullptr);
        const real upper = stats::ChiMixtureTail(row.t, row.delta, row.nu, true, nullptr);
        EXPECT_LE(std::fabs(lower - row.lower), 1e-16L * row.lower) << row.name << ": " << Full(lower);
        EXPECT_LE(std::fabs(upper - row.upper), 1e-16L * row.upper) << row.name << ": " << Full(upper);
    }
    int compared = 0;
    for (const real nu : {60.0L, 99.0L, 999.0L}) {
        for (const real delta : {-300.0L, -20.0L, -1.5L, 0.3L, 7.0L, 120.0L, 440.0L}) {
            tNon_central_t_distribution d(nu, delta);
            const real centre = delta * d.GetDf() / (d.GetDf() - 0.5L);  // near the mean of T
            for (const real shift : {-3.0L, -1.0L, 0.0L, 0.5L, 2.5L}) {
                const real t = centre + shift * std::sqrt(1 + delta * delta / (2 * nu));
                for (const bool upper : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "nu " << Full(nu) << ", delta " << Full(delta) << ", t "
                                                      << Full(t) << (upper ? ", upper" : ", lower"));
                    real slope = 0;
                    const real value = stats::ChiMixtureTail(t, delta, nu, upper, &slope);
                    const real series = upper ? d.UpperTail(t) : d.Cdf(t);
                    EXPECT_LE(std::fabs(value - series), 5e-16L * series) << Full(value) << " against " << Full(series);
                    real seriesSlope = 0;
                    d.TailAndSlope(t, upper, seriesSlope);
                    if (!std::isnan(seriesSlope)) {
                        EXPECT_LE(std::fabs(slope - seriesSlope), 1e-12L * std::fabs(seriesSlope))
                            << Full(slope) << " against " << Full(seriesSlope);
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GE(compared, 150);
}

// Where the asked side is the larger one, and far out in delta: the chi mixture against the
// mixture over the normal variable (an independent route, LargeNoncentralityTail), both
// sides, from the series' end (lambda = 1e5) to |delta| = 1e7, and TailAndSlope, which takes
// the chi mixture there, against the same (the series itself is off by 2e-12 at lambda =
// 5e8). Values below 1e-300 lie beyond every double the program writes. Panels laid out for the smaller side
// once gave 0.60 for 0.85 (nu 60, t 1e4, delta 9e3) and 0 for 0.146 beyond t = 2e8.
TEST(ChiMixtureTail, TheLargerSideAndFarNoncentralities)
{
    for (const real nu : {60.0L, 99.0L, 999.0L, 99999.0L}) {
        for (const real t : {1e3L, 1e4L, 3e4L, 1e6L, 5e6L}) {
            for (const real f : {0.9L, 1.0L, 1.1L}) {
                const real delta = f * t;
                for (const bool upper : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "nu " << Full(nu) << ", t " << Full(t) << ", delta "
                                                      << Full(delta) << (upper ? ", upper" : ", lower"));
                    const real normal = stats::LargeNoncentralityTail(t, delta, nu, upper);
                    if (normal < 1e-300L)
                        continue;
                    const real chi = stats::ChiMixtureTail(t, delta, nu, upper, nullptr);
                    EXPECT_LE(std::fabs(chi - normal), 1e-12L * normal) << Full(chi) << " against " << Full(normal);
                    if (delta < stats::LargeNoncentrality) {
                        tNon_central_t_distribution d(nu, delta);
                        real slope = 0;
                        const real both = d.TailAndSlope(t, upper, slope);
                        EXPECT_LE(std::fabs(both - normal), 1e-12L * normal) << Full(both) << " against " << Full(normal);
                    }
                }
            }
        }
    }
}

}  // namespace
