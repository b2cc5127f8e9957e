#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "SingleCase.h"

namespace {

std::string Fixed(const char* pattern, double v)
{
    char b[64];
    std::snprintf(b, sizeof b, pattern, v);
    return b;
}

struct AnalysisCase {
    const char* name;
    double mean, sd, n, score;
    int df;
    double t;              // from the worked examples of the method, to the digits given
    const char* oneTailed; // printed with three decimals
    const char* twoTailed;
    const char* percent;   // printed with two decimals
    bool limits;
};

TEST(AnalyseSingleCase, WorkedExamples)
{
    const AnalysisCase cases[] = {
        {"n = 20, odd df", 100, 15, 20, 70, 19, -1.9518, "0.033", "0.066", "3.29", true},
        {"n = 5, even df", 50, 10, 5, 65, 4, 1.369, "0.121", "0.243", "87.86", true},
        {"n = 2, df = 1", 100, 15, 2, 70, 1, -1.633, "0.175", "0.350", "17.49", false},
        {"n = 3, df = 2", 100, 15, 3, 70, 2, -1.732, "0.113", "0.225", "11.27", true},
        {"score at the mean", 100, 15, 20, 100, 19, 0.0, "0.500", "1.000", "50.00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SingleCaseResult r = AnalyseSingleCase(c.mean, c.sd, c.n, c.score);
        EXPECT_EQ(r.SampleSize, static_cast<int>(c.n));
        EXPECT_EQ(r.DegreesOfFreedom, c.df);
        EXPECT_NEAR(r.TValue, c.t, 5e-4);
        EXPECT_EQ(Fixed("%1.3f", r.OneTailedP), c.oneTailed);
        EXPECT_EQ(Fixed("%1.3f", r.TwoTailedP), c.twoTailed);
        EXPECT_EQ(Fixed("%1.2f", r.PercentBelow), c.percent);
        EXPECT_EQ(r.TwoTailedP, 2 * r.OneTailedP);
        EXPECT_EQ(r.LimitsAvailable, c.limits);
    }
}

TEST(AnalyseSingleCase, DenominatorIsTheSingleCaseTestNotAZScore)
{
    // t = (score - mean) / (SD sqrt((n + 1) / n)), exactly as the record stores it.
    const SingleCaseResult r = AnalyseSingleCase(100, 15, 20, 70);
    EXPECT_DOUBLE_EQ(r.TValue, -30.0 / (15.0 * std::sqrt(21.0 / 20.0)));
}

TEST(AnalyseSingleCase, MirrorImagesSumToOneHundred)
{
    for (double n : {2.0, 3.0, 8.0, 41.0}) {
        const SingleCaseResult above = AnalyseSingleCase(100, 15, n, 118);
        const SingleCaseResult below = AnalyseSingleCase(100, 15, n, 82);
        EXPECT_GT(above.PercentBelow, 50);
        EXPECT_NEAR(above.PercentBelow + below.PercentBelow, 100, 1e-12) << "n = " << n;
        EXPECT_EQ(above.OneTailedP, below.OneTailedP);
    }
}

TEST(AnalyseSingleCase, HugeStatisticsStayInRange)
{
    // |t| near 1e10 and near 1e15: the probabilities print as 0.000 and the
    // percentage as 0.00 or 100.00, never negative or above its range.
    const struct { double mean, sd, n, score; const char* percent; } cases[] = {
        {-99999, 0.0001, 999999, 999999, "100.00"},
        {999999, 0.0001, 999999, -99999, "0.00"},
        {0, 0.0001, 2, 999999, "100.00"},   // df = 1
        {0, 0.0001, 3, -999999, "0.00"},    // df = 2
        {0, 1e-9, 7, 1e6, "100.00"},        // pasted values: |t| near 1e15
    };
    for (const auto& c : cases) {
        const SingleCaseResult r = AnalyseSingleCase(c.mean, c.sd, c.n, c.score);
        EXPECT_GE(r.OneTailedP, 0.0);
        EXPECT_LE(r.OneTailedP, 0.5);
        EXPECT_FALSE(std::signbit(r.OneTailedP));
        EXPECT_EQ(Fixed("%1.3f", r.OneTailedP), "0.000");
        EXPECT_EQ(Fixed("%1.3f", r.TwoTailedP), "0.000");
        EXPECT_EQ(Fixed("%1.2f", r.PercentBelow), c.percent);
    }
}

TEST(AnalyseSingleCase, RefusesWhatCannotBeAnalysed)
{
    // A pasted sample size beyond the 32-bit range, or a difference that overflows.
    EXPECT_THROW(AnalyseSingleCase(0, 1, 3e9, 1), std::domain_error);
    EXPECT_THROW(AnalyseSingleCase(-1e308, 1e-300, 5, 1e308), std::domain_error);
}

}  // namespace

// Far tails, relatively: the p-value and the percentage below the mean are the t tail
// itself, however small. Reference: mpmath (mp.dps = 40), one-tailed p =
// betainc(nu/2, 1/2, 0, nu/(nu+t^2), regularized=True) / 2 at t = z / sqrt((n+1)/n), for
// mean 0 and SD 1. The last row lies below the double's range (6.9e-350): 0 or a subnormal.
TEST(AnalyseSingleCase, FarTailsRelativelyAccurate)
{
    const struct {
        int n;
        double score;
        long double oneTailed;
    } rows[] = {
        {1000, -10, 8.74607836121733120876716728879e-23L},
        {100000, -7, 1.28814951113673955372803294205e-12L},
        {2, -50, 0.00779540917987551068053028796127L},
        {20, -2, 0.0329301119743192917569259145379L},
    };
    for (const auto& row : rows) {
        const SingleCaseResult r = AnalyseSingleCase(0, 1, row.n, row.score);
        const long double oneError = std::fabs(r.OneTailedP - row.oneTailed) / row.oneTailed;
        const long double twoError = std::fabs(r.TwoTailedP - 2 * row.oneTailed) / (2 * row.oneTailed);
        const long double belowError = std::fabs(r.PercentBelow - 100 * row.oneTailed) / (100 * row.oneTailed);
        EXPECT_LE(oneError, 1e-13L) << "n " << row.n << ": " << r.OneTailedP;
        EXPECT_LE(twoError, 1e-13L) << "n " << row.n << ": " << r.TwoTailedP;
        EXPECT_LE(belowError, 1e-13L) << "n " << row.n << ": " << r.PercentBelow;
        // The mirror case above the mean: 100 minus the same tail, to the double's rounding.
        const SingleCaseResult above = AnalyseSingleCase(0, 1, row.n, -row.score);
        EXPECT_EQ(above.OneTailedP, r.OneTailedP);
        const long double want = 100 - 100 * row.oneTailed;
        EXPECT_LE(std::fabs(above.PercentBelow - want) / want, 2.3e-16L) << "n " << row.n;
    }
    const SingleCaseResult beyond = AnalyseSingleCase(0, 1, 999999, -40);
    EXPECT_GE(beyond.OneTailedP, 0);
    EXPECT_LT(beyond.OneTailedP, 2.2250738585072014e-308);
    EXPECT_LT(beyond.PercentBelow, 2.2250738585072014e-308);
    EXPECT_EQ(AnalyseSingleCase(0, 1, 999999, 40).PercentBelow, 100);
}
