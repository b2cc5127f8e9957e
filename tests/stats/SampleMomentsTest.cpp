// The one-pass sample moments against exactly rounded means, SDs and correlations
// (ControlsMomentsReference.h, from controls_moments_reference.py in exact rational
// arithmetic), on data built to defeat the textbook formulas: a large offset with a small
// spread, values far from the first one, magnitudes near 1e200, correlations at and near 0.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "ControlsMomentsReference.h"
#include "SampleMoments.h"
#include "UlpCheck.h"

namespace {

using controls_reference::MomentsCase;
using stats::tSample_moments;

// The results are to be the exactly rounded values; one ulp allows for a true value that
// lies within the accumulated error (about 1e-27 relative) of a rounding midpoint.
constexpr std::uint64_t AllowedUlps = 1;
// A correlation whose exact value is 0 is accurate absolutely, to the accumulated error.
constexpr double ZeroCorrelationBound = 1e-25;

tSample_moments Accumulate(const std::vector<std::vector<double>>& columns)
{
    tSample_moments moments(columns.size());
    std::vector<double> row(columns.size());
    for (std::size_t i = 0; i < columns[0].size(); ++i) {
        for (std::size_t j = 0; j < columns.size(); ++j)
            row[j] = columns[j][i];
        moments.Add(row);
    }
    return moments;
}

// The formula data sets of the reference script (its formula_columns), exact in double.
std::vector<std::vector<double>> LargeColumns(int n)
{
    std::vector<std::vector<double>> columns(3);
    for (int i = 0; i < n; ++i) {
        const long long k = (static_cast<long long>(i) * 7919) % 10007;
        columns[0].push_back(1e9 + static_cast<double>(k) / 1024);
        columns[1].push_back(-2e6 + static_cast<double>(k + 16 * ((static_cast<long long>(i) * 31) % 101)) / 256);
        columns[2].push_back(0.5 + static_cast<double>((static_cast<long long>(i) * 104729) % 65536) / 65536);
    }
    return columns;
}

void CheckAgainst(const tSample_moments& moments, const MomentsCase& expected)
{
    SCOPED_TRACE(expected.name);
    ASSERT_EQ(moments.Count(), expected.n);
    const std::size_t k = expected.mean.size();
    for (std::size_t j = 0; j < k; ++j) {
        SCOPED_TRACE("column " + std::to_string(j));
        EXPECT_TRUE(WithinUlps(moments.Mean(j), expected.mean[j], AllowedUlps)) << "mean";
        EXPECT_TRUE(WithinUlps(moments.StdDev(j), expected.sd[j], AllowedUlps)) << "sd";
        for (std::size_t l = 0; l < k; ++l) {
            if (l == j)
                continue;
            if (expected.sd[j] == 0 || expected.sd[l] == 0) {
                EXPECT_THROW(moments.Correlation(j, l), std::domain_error) << "a constant column has no correlation";
                continue;
            }
            const double r = moments.Correlation(j, l);
            const double exact = expected.r[j * k + l];
            if (exact == 0)
                EXPECT_LE(std::fabs(r), ZeroCorrelationBound) << "r with column " << l << " is " << r;
            else
                EXPECT_TRUE(WithinUlps(r, exact, AllowedUlps)) << "r with column " << l;
        }
    }
}

TEST(SampleMoments, ExactlyRoundedOnHardData)
{
    for (const MomentsCase& c : controls_reference::MomentsCases)
        CheckAgainst(Accumulate(c.columns), c);
}

TEST(SampleMoments, ExactlyRoundedOverManyRows)
{
    CheckAgainst(Accumulate(LargeColumns(100000)), controls_reference::Large100000);
    CheckAgainst(Accumulate(LargeColumns(1000000)), controls_reference::Large1000000);
}

// The data are hard: the textbook one-pass formula in double, (sum x^2 - (sum x)^2 / n) /
// (n - 1), is far off where the moments above are exact. Without this the table could
// pass with a careless algorithm.
TEST(SampleMoments, TheDataDefeatTheTextbookFormula)
{
    for (const MomentsCase& c : controls_reference::MomentsCases) {
        if (std::string(c.name) != "offset 1e15, whole spread" && std::string(c.name) != "offset 1e9, spread 0.1")
            continue;
        double sum = 0, squares = 0;
        for (double x : c.columns[0]) {
            sum += x;
            squares += x * x;
        }
        const double n = static_cast<double>(c.n);
        const double naive = std::sqrt(std::fmax(0.0, (squares - sum * sum / n) / (n - 1)));
        EXPECT_GT(std::fabs(naive - c.sd[0]), 1e-3 * c.sd[0]) << c.name << ": naive " << naive;
    }
}

TEST(SampleMoments, RowsInAnyOrderGiveTheSameStatistics)
{
    // The shift is the first row; another first row must not change the rounded results.
    for (const MomentsCase& c : controls_reference::MomentsCases) {
        std::vector<std::vector<double>> reversed = c.columns;
        for (auto& column : reversed)
            std::reverse(column.begin(), column.end());
        CheckAgainst(Accumulate(reversed), c);
    }
}

TEST(SampleMoments, RefusesWhatItCannotGive)
{
    tSample_moments moments(2);
    EXPECT_THROW(moments.Mean(0), std::domain_error) << "no rows";
    const std::vector<double> row = {1.5, 2.5};
    moments.Add(row);
    EXPECT_EQ(moments.Mean(1), 2.5);
    EXPECT_THROW(moments.StdDev(0), std::domain_error) << "one row";
    EXPECT_THROW(moments.Correlation(0, 1), std::domain_error) << "one row";
    const std::vector<double> shortRow = {1.0};
    EXPECT_THROW(moments.Add(shortRow), std::invalid_argument);
}

}  // namespace
