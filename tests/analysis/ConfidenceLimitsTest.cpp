// Tests of the confidence limits on abnormality.
//
// Independent check: the noncentrality delta* at which c is the p-quantile
// solves P(T <= c; nu, delta*) = p, with the non-central t probability taken
// from its definition T = (Z + delta) / sqrt(V / nu):
//   P(T <= c) = E[Phi(c U - delta)],  U = sqrt(V / nu), V chi-square(nu),
// integrated by composite 12-point Gauss-Legendre over the law of U (std::erfc
// and std::lgamma only; MixtureCdf in NonCentralTMixture.h), and solved for
// delta by bisection to 1e-9 (1 + |delta|). It shares no code with the series
// or the search under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "ConfidenceLimits.h"
#include "NonCentralTMixture.h"
#include "SingleCase.h"
#include "distrib.h"

namespace {

using stats::real;
using test_support::MixtureCdf;

std::string Full(real x)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.21Lg", x);
    return buffer;
}

::testing::AssertionResult Near(real actual, real expected, real tolerance)
{
    const real difference = actual - expected;
    if (std::fabs(difference) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual " << Full(actual) << ", expected " << Full(expected)
                                         << ", difference " << Full(difference) << ", tolerance " << Full(tolerance);
}

// ---------------------------------------------------------------------------
// The root in delta of the mixture quadrature
// ---------------------------------------------------------------------------

// delta* with MixtureCdf(nu, delta*, c) = p; the probability falls as delta grows.
real MixtureRoot(real nu, real c, real p, real guess)
{
    real width = 1 + std::fabs(guess) / 100;
    real lo = guess - width, hi = guess + width;
    while (MixtureCdf(nu, lo, c) < p)
        lo -= (width *= 2);
    while (MixtureCdf(nu, hi, c) > p)
        hi += (width *= 2);
    while (hi - lo > 1e-9L * (1 + std::fabs(lo))) {
        const real mid = (lo + hi) / 2;
        (MixtureCdf(nu, mid, c) > p ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

real Percent(real delta, int32_t n)
{
    return 50 * std::erfc(-delta / std::sqrt(static_cast<real>(n)) / std::numbers::sqrt2_v<real>);
}

SingleCaseResult Limits(double mean, double sd, int32_t n, double score)
{
    stats::tNormal_distribution normal(0, 1);
    SingleCaseResult result = AnalyseSingleCase(mean, sd, n, score);
    ComputeConfidenceLimits(mean, sd, n, score, normal, result);
    return result;
}

real Statistic(double mean, double sd, int32_t n, double score)
{
    return static_cast<double>(std::sqrt(static_cast<real>(n)) * ((static_cast<real>(score) - mean) / sd));
}

// ---------------------------------------------------------------------------
// Worked examples
// ---------------------------------------------------------------------------

struct tWorkedCase {
    const char* name;
    double mean, sd;
    int32_t n;
    double score;
    double deltaLower, deltaUpper;  // NaN: not given
    double lower, upper, lowerTolerance, upperTolerance;
};

constexpr double NotGiven = std::numeric_limits<double>::quiet_NaN();

// Worked examples of the method, to the digits they are printed with (delta
// to six decimals, the last midpoints of the search; limits to two decimals
// in percent, or four where given). For c = 0 the deltas are the normal
// 2.5% and 97.5% points, since P(T <= 0) = Phi(-delta) for every nu.
const tWorkedCase WorkedCases[] = {
    {"score at the mean, n 3", 100, 15, 3, 100, -1.959964, 1.959964, 12.89, 87.11, 0.005, 0.005},
    {"score at the mean, n 10", 100, 15, 10, 100, -1.959964, 1.959964, 26.77, 73.23, 0.005, 0.005},
    {"score at the mean, n 100000", 100, 15, 100000, 100, -1.959964, 1.959964, 49.75, 50.25, 0.005, 0.005},
    {"n 20, score 70", 100, 15, 20, 70, -12.340762, -5.469182, 0.29, 11.07, 0.005, 0.005},
    {"n 10, score 70", 100, 15, 10, 70, NotGiven, NotGiven, 0.10, 18.84, 0.005, 0.005},
    {"n 3, score 70", 100, 15, 3, 70, -7.110925, 0.245196, 0.0020, 55.63, 0.00005, 0.005},
    {"n 20, score 130 (mirror)", 100, 15, 20, 130, 5.469182, 12.340762, 88.93, 99.71, 0.005, 0.005},
    {"n 5, score 10.5", 10, 2, 5, 10.5, NotGiven, NotGiven, 25.57, 87.03, 0.005, 0.005},
    {"n 3, extreme score 30", 0, 1, 3, 30, NotGiven, NotGiven, 99.9999, 100.0000, 0.00005, 0.00005},
};

TEST(ConfidenceLimits, WorkedExamples)
{
    for (const tWorkedCase& row : WorkedCases) {
        SCOPED_TRACE(row.name);
        const real c = Statistic(row.mean, row.sd, row.n, row.score);
        const real nu = row.n - 1;
        const real deltaLower = NoncentralityForQuantile(nu, c, 0.975L);
        const real deltaUpper = NoncentralityForQuantile(nu, c, 0.025L);
        if (!std::isnan(row.deltaLower)) {
            EXPECT_TRUE(Near(deltaLower, row.deltaLower, 1e-6L));
            EXPECT_TRUE(Near(deltaUpper, row.deltaUpper, 1e-6L));
        }
        // Each delta lies within the final bracket width of the quadrature root.
        EXPECT_TRUE(Near(deltaLower, MixtureRoot(nu, c, 0.975L, deltaLower), 1e-6L));
        EXPECT_TRUE(Near(deltaUpper, MixtureRoot(nu, c, 0.025L, deltaUpper), 1e-6L));

        const SingleCaseResult result = Limits(row.mean, row.sd, row.n, row.score);
        EXPECT_TRUE(Near(result.LowerLimitPercent, row.lower, row.lowerTolerance));
        EXPECT_TRUE(Near(result.UpperLimitPercent, row.upper, row.upperTolerance));
    }
}

// Identity: a score as far above the mean as another is below gives the
// limits 100 - upper and 100 - lower of the other.
TEST(ConfidenceLimits, MirrorImage)
{
    for (const int32_t n : {3, 20, 500}) {
        const SingleCaseResult below = Limits(100, 15, n, 70);
        const SingleCaseResult above = Limits(100, 15, n, 130);
        EXPECT_TRUE(Near(above.LowerLimitPercent, 100 - below.UpperLimitPercent, 1e-6L)) << "n " << n;
        EXPECT_TRUE(Near(above.UpperLimitPercent, 100 - below.LowerLimitPercent, 1e-6L)) << "n " << n;
    }
}

// ---------------------------------------------------------------------------
// Large samples and extreme scores
// ---------------------------------------------------------------------------

struct tLargeCase {
    int32_t n;
    double standardScores;  // (score - mean) / SD
};

// n up to the largest that can be typed, and a score 1000 SD away for the
// smallest sample with limits. From n = 5000 with |score| 4 SD on, the
// reciprocal beta factors of the series exceed the extended range unless
// they are formed in logarithms.
const tLargeCase LargeCases[] = {
    {5000, 4}, {5000, -4.5},
    {20001, 1}, {20001, 3},  {20001, 10},  {100000, 1}, {100000, 3},
    {100000, 10}, {999999, 1}, {999999, 3}, {999999, 10}, {3, 1000}, {3, -1000},
};

// Each limit agrees with the quadrature root to the root's own bracket,
// 1e-9 (1 + |delta|), and the percentage is 100 Phi(delta / sqrt(n)) of the
// returned delta. The search has no early end any more: far in a tail the
// root is found as closely as near the middle.
TEST(ConfidenceLimits, LargeSamplesAndExtremeScoresAgreeWithQuadrature)
{
    for (const tLargeCase& row : LargeCases) {
        SCOPED_TRACE("n " + std::to_string(row.n) + ", score " + std::to_string(row.standardScores) + " SD");
        const real c = Statistic(0, 1, row.n, row.standardScores);
        const real nu = row.n - 1;
        const SingleCaseResult result = Limits(0, 1, row.n, row.standardScores);
        const struct {
            real p, percent;
        } limits[] = {{0.975L, result.LowerLimitPercent}, {0.025L, result.UpperLimitPercent}};
        for (const auto& limit : limits) {
            const real delta = NoncentralityForQuantile(nu, c, limit.p);
            const real exact = MixtureRoot(nu, c, limit.p, delta);
            EXPECT_TRUE(Near(limit.percent, Percent(delta, row.n), 1e-9L));
            EXPECT_TRUE(Near(delta, exact, 1e-9L * (1 + std::fabs(exact))));
        }
    }
}

// The largest statistics that can be typed (|c| near 1e14) end in limits of
// 100% (0%) without an error.
TEST(ConfidenceLimits, LargestStatisticsEndAtTheEdges)
{
    const struct {
        double mean, sd;
        int32_t n;
        double score;
        double edge;
    } rows[] = {
        {-99999, 0.00001, 999999, 999999, 100},
        {99999, 0.00001, 3, -99999, 0},
        {0, 1, 999999, 1e10, 100},
    };
    for (const auto& row : rows) {
        const SingleCaseResult result = Limits(row.mean, row.sd, row.n, row.score);
        EXPECT_TRUE(Near(result.LowerLimitPercent, row.edge, 5e-5L)) << "n " << row.n;
        EXPECT_TRUE(Near(result.UpperLimitPercent, row.edge, 5e-5L)) << "n " << row.n;
    }
}

// Flags the caller has raised (another library's invalid operation, say) neither change a
// limit nor fail it, and are there again afterwards; the search raises none of its own.
TEST(ConfidenceLimits, TheCallersFaultFlagsSurviveAndDoNotMatter)
{
    constexpr int Faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    for (const real c : {-40.0L, -2.0L, 0.0L, 3.5L, 1e14L}) {
        for (const real p : {0.025L, 0.975L}) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const real clean = NoncentralityForQuantile(19, c, p);
            EXPECT_EQ(std::fetestexcept(Faults), 0) << static_cast<double>(c);
            std::feraiseexcept(FE_INVALID | FE_DIVBYZERO);
            EXPECT_EQ(NoncentralityForQuantile(19, c, p), clean) << static_cast<double>(c);
            EXPECT_EQ(std::fetestexcept(Faults), FE_INVALID | FE_DIVBYZERO) << static_cast<double>(c);
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Errors of the distribution library reach the caller.
TEST(ConfidenceLimits, LibraryErrorsPassThrough)
{
    EXPECT_THROW(NoncentralityForQuantile(0, 1, 0.975L), stats::EArgumentError);
    EXPECT_THROW(NoncentralityForQuantile(5, 1, 1.5L), stats::EArgumentError);
}

}  // namespace
