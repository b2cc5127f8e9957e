// Both tails of every distribution of the library, at ordinary and extreme points, against
// 30-digit values made with mpmath (tests/support/reference/make_tail_reference.py and its
// output tail_reference.csv: closed forms for the normal, regularized gammainc for the gamma,
// betainc for the t, two quadrature routes for the non-central t). Each tail is checked
// relatively, however small it is, as long as an extended number can hold it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ReferenceTable.h"
#include "StatsTestSupport.h"
#include "distrib.h"

using namespace stats;
using stats_test::Full;

namespace {

std::unique_ptr<tDistribution> Make(const reference::tRow& row)
{
    const std::string& kind = row["distribution"];
    const real p1 = reference::ToReal(row["p1"]);
    const real p2 = reference::ToReal(row["p2"]);
    if (kind == "normal")
        return std::make_unique<tNormal_distribution>(p1, p2);
    if (kind == "gamma")
        return std::make_unique<tGamma_distribution>(p1, p2);
    if (kind == "t")
        return std::make_unique<tT_distribution>(p1);
    return std::make_unique<tNon_central_t_distribution>(p1, p2);
}

// Relative tolerance: the series, fractions and quadratures are summed to the extended
// rounding (the largest errors seen are 2e-16, in non-central t tails near 1e-298; the
// non-central t's references agree between their two routes to 1.1e-15). The t beyond 5e5
// degrees of freedom, which needed up to 1e-13 while the incomplete beta's continued
// fraction formed its odd steps from x near 1, is held to the same level.
real ToleranceFor(const std::string&, real)
{
    return 1e-15L;
}

}  // namespace

TEST(TailReference, BothTailsOfEveryDistribution)
{
    const auto rows = reference::ReadTable(TAIL_REFERENCE_CSV);
    ASSERT_GE(rows.size(), 90u);
    for (const auto& row : rows) {
        const auto distribution = Make(row);
        const real x = reference::ToReal(row["x"]);
        const real tolerance = ToleranceFor(row["distribution"], reference::ToReal(row["p1"]));
        const std::string name = row["distribution"] + "(" + row["p1"] + ", " + row["p2"] + ") at " + row["x"];
        const real lower = distribution->Cdf(x);
        const real upper = distribution->UpperTail(x);
        const real wantLower = reference::ToReal(row["lower"]);
        const real wantUpper = reference::ToReal(row["upper"]);
        EXPECT_LE(std::fabs(lower - wantLower), tolerance * wantLower)
            << name << ": lower " << Full(lower) << ", reference " << Full(wantLower);
        EXPECT_LE(std::fabs(upper - wantUpper), tolerance * wantUpper)
            << name << ": upper " << Full(upper) << ", reference " << Full(wantUpper);
    }
}

// Both tails of the non-central t over whole and fractional degrees of freedom (0.5635 to
// 1000.5, with 1.5 among them), |delta| up to 40, at the centre, either side of it and at
// t = -1 and 1, against 30-digit mpmath references by tanh-sinh quadrature over the chi
// variable (make_nct_grid_reference.py and its nct_grid_reference.csv). Each tail is held
// relatively, and no tail leaves [0, 1].
TEST(TailReference, NonCentralTAtWholeAndFractionalDegreesOfFreedom)
{
    const auto rows = reference::ReadTable(NCT_GRID_REFERENCE_CSV);
    ASSERT_GE(rows.size(), 350u);
    real worst = 0;
    for (const auto& row : rows) {
        const real nu = reference::ToReal(row["nu"]);
        const real delta = reference::ToReal(row["delta"]);
        const real t = reference::ToReal(row["t"]);
        const tNon_central_t_distribution d(nu, delta);
        const std::string name = "nct(" + row["nu"] + ", " + row["delta"] + ") at " + row["t"];
        const real lower = d.Cdf(t);
        const real upper = d.UpperTail(t);
        const real wantLower = reference::ToReal(row["lower"]);
        const real wantUpper = reference::ToReal(row["upper"]);
        EXPECT_TRUE(lower >= 0 && lower <= 1 && upper >= 0 && upper <= 1) << name;
        EXPECT_LE(std::fabs(lower - wantLower), 1e-15L * wantLower)
            << name << ": lower " << Full(lower) << ", reference " << Full(wantLower);
        EXPECT_LE(std::fabs(upper - wantUpper), 1e-15L * wantUpper)
            << name << ": upper " << Full(upper) << ", reference " << Full(wantUpper);
        worst = std::fmax(worst, std::fmax(std::fabs(lower - wantLower) / wantLower,
                                           std::fabs(upper - wantUpper) / wantUpper));
    }
    std::printf("largest relative error over %zu rows: %.3Lg\n", rows.size(), worst);
}

