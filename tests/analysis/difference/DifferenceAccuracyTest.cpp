// The classical tests of the difference between two tasks against 30-digit references
// (DifferenceReference.h, made by difference_reference.py with mpmath), and the worked
// case to the digits it is published with.
#include <gtest/gtest.h>

#include <cmath>

#include "Difference.h"
#include "DifferenceReference.h"
#include "RelativeCheck.h"

namespace {

// psi, t, the probabilities, the percentages below and Z-DCC; the raw limits.
constexpr long double TestTolerance = 1e-12L;
constexpr long double LimitTolerance = 1e-9L;

DifferenceInputs InputsOf(const DifferenceReferenceRow& row)
{
    return {row.n, row.meanX, row.sdX, row.scoreX, row.meanY, row.sdY, row.scoreY, row.r};
}

// A relative check that also accepts an exact zero for a zero reference.
::testing::AssertionResult Close(double actual, long double expected, long double tolerance)
{
    if (expected == 0)
        return actual == 0 ? ::testing::AssertionSuccess()
                           : ::testing::AssertionFailure() << "actual " << Full(actual) << ", expected 0";
    return Relative(actual, expected, tolerance);
}

}  // namespace

TEST(DifferenceAccuracy, StandardizedTestAgainstReferences)
{
    for (const DifferenceReferenceRow& row : DifferenceReference) {
        SCOPED_TRACE(row.name);
        DifferenceOptions options;
        options.levelPercent = row.level;
        const CheckedDifference outcome = AnalyseDifference(InputsOf(row), options);
        ASSERT_TRUE(outcome.ok()) << outcome.refusal->message;
        const DifferenceResult& r = *outcome.value;
        EXPECT_TRUE(Close(r.x.z, row.zX, TestTolerance));
        EXPECT_TRUE(Close(r.y.z, row.zY, TestTolerance));
        EXPECT_TRUE(Close(r.x.t, row.tX, TestTolerance));
        EXPECT_TRUE(Close(r.y.t, row.tY, TestTolerance));
        EXPECT_TRUE(Close(r.x.oneTailed, row.oneTailedX, TestTolerance));
        EXPECT_TRUE(Close(r.y.oneTailed, row.oneTailedY, TestTolerance));
        EXPECT_EQ(r.df, static_cast<int32_t>(row.n) - 1);
        ASSERT_TRUE(r.statistic.has_value());
        EXPECT_TRUE(Close(*r.statistic, row.psi, TestTolerance));
        EXPECT_TRUE(Close(r.oneTailed, row.oneTailed, TestTolerance));
        EXPECT_TRUE(Close(r.twoTailed, row.twoTailed, TestTolerance));
        EXPECT_TRUE(Close(r.percentBelow, row.percentBelow, TestTolerance));
        EXPECT_TRUE(Close(r.effectSize, row.zdcc, TestTolerance));
        // The standardized test has no classical limits.
        EXPECT_FALSE(r.lowerPct || r.upperPct || r.effectLower || r.effectUpper);
    }
}

TEST(DifferenceAccuracy, RawTestAndLimitsAgainstReferences)
{
    for (const DifferenceReferenceRow& row : DifferenceReference) {
        SCOPED_TRACE(row.name);
        DifferenceOptions options;
        options.scale = DifferenceScale::Raw;
        options.levelPercent = row.level;
        const CheckedDifference outcome = AnalyseDifference(InputsOf(row), options);
        ASSERT_TRUE(outcome.ok()) << outcome.refusal->message;
        const DifferenceResult& r = *outcome.value;
        ASSERT_TRUE(r.statistic.has_value());
        EXPECT_TRUE(Close(*r.statistic, row.tRaw, TestTolerance));
        EXPECT_TRUE(Close(r.oneTailed, row.oneTailedRaw, TestTolerance));
        EXPECT_TRUE(Close(r.twoTailed, row.twoTailedRaw, TestTolerance));
        EXPECT_TRUE(Close(r.percentBelow, row.percentBelowRaw, TestTolerance));
        EXPECT_TRUE(Close(r.effectSize, row.zD, TestTolerance));
        ASSERT_TRUE(r.lowerPct && r.upperPct && r.effectLower && r.effectUpper);
        EXPECT_TRUE(Close(*r.lowerPct, row.lowerPct, LimitTolerance));
        EXPECT_TRUE(Close(*r.upperPct, row.upperPct, LimitTolerance));
        EXPECT_TRUE(Close(*r.effectLower, row.effectLower, LimitTolerance));
        EXPECT_TRUE(Close(*r.effectUpper, row.effectUpper, LimitTolerance));
    }
}

// psi from the textbook root (-b + sqrt(b^2 - 4ac)) / 2a loses its digits when D is small
// (at D = 1e-8 all of them in double); the form without cancellation keeps them. For such D,
// a psi^4 is negligible beside b psi^2 (relatively about 1e-17 here), so psi^2 = -c / b.
TEST(DifferenceAccuracy, PsiKeepsItsDigitsForASmallDifference)
{
    const long double r = 0.6L;
    const long double n = 25;
    const long double b = (1 - r) * (4 * (n - 1) * (n - 1) + 4 * (1 + r) * (n - 1) + (1 + r) * (5 + r));
    for (double d : {1e-8, -1e-8, 1e-150}) {
        SCOPED_TRACE(d);
        const long double minusC = 2.0L * d * d * n * (n - 1) * (n - 1) / (n + 1);
        EXPECT_TRUE(Relative(StandardizedDifferencePsi(d, 0.6, 25), std::sqrt(minusC / b), 1e-15L));
    }
    EXPECT_EQ(StandardizedDifferencePsi(0, 0.6, 25), 0);
    EXPECT_EQ(StandardizedDifferencePsi(-1.8, 0.6, 20), StandardizedDifferencePsi(1.8, 0.6, 20));
}

// The worked case: n 20; X 100 / 15, Y 50 / 10, r 0.6, scores 70 and 48. Published: Z-DCC
// -2.0125, psi 1.8754, two-tailed p 0.0762; on one scale t -2.2692, 1.755% below, limits
// 0.0759% and 7.180%. Each is checked to half a unit of its last digit.
TEST(DifferenceAccuracy, WorkedCaseGivesThePublishedDigits)
{
    const DifferenceInputs in{20, 100, 15, 70, 50, 10, 48, 0.6};
    const CheckedDifference standardized = AnalyseDifference(in, {});
    ASSERT_TRUE(standardized.ok());
    EXPECT_NEAR(standardized.value->effectSize, -2.0125, 0.00005);
    EXPECT_NEAR(*standardized.value->statistic, 1.8754, 0.00005);
    EXPECT_NEAR(standardized.value->twoTailed, 0.0762, 0.00005);

    DifferenceOptions raw;
    raw.scale = DifferenceScale::Raw;
    const CheckedDifference oneScale = AnalyseDifference(in, raw);
    ASSERT_TRUE(oneScale.ok());
    EXPECT_NEAR(*oneScale.value->statistic, -2.2692, 0.00005);
    EXPECT_NEAR(oneScale.value->percentBelow, 1.755, 0.0005);
    EXPECT_NEAR(*oneScale.value->lowerPct, 0.0759, 0.00005);
    EXPECT_NEAR(*oneScale.value->upperPct, 7.180, 0.0005);
}

// Swapping the tasks reverses D: psi and the p-values stay, the percentage below becomes its
// complement, Z-DCC changes sign.
TEST(DifferenceAccuracy, SwappingTheTasksMirrorsTheResult)
{
    for (const DifferenceReferenceRow& row : DifferenceReference) {
        SCOPED_TRACE(row.name);
        const DifferenceInputs in = InputsOf(row);
        const DifferenceInputs swapped{in.n, in.meanY, in.sdY, in.scoreY, in.meanX, in.sdX, in.scoreX, in.r};
        const CheckedDifference a = AnalyseDifference(in, {});
        const CheckedDifference b = AnalyseDifference(swapped, {});
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_TRUE(Close(*b.value->statistic, *a.value->statistic, 1e-15L));
        EXPECT_TRUE(Close(b.value->twoTailed, a.value->twoTailed, 1e-15L));
        EXPECT_TRUE(Close(b.value->effectSize, -a.value->effectSize, 1e-15L));
        EXPECT_NEAR(a.value->percentBelow + b.value->percentBelow, 100, 1e-12);
    }
}
