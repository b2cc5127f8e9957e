// Both tails of every distribution of the library, at ordinary and extreme points, against
// 30-digit values made with mpmath (tests/support/reference/make_tail_reference.py and its
// output tail_reference.csv: closed forms for the normal, regularized gammainc for the gamma,
// betainc for the t, two quadrature routes for the non-central t). Each tail is checked
// relatively, however small it is, as long as an extended number can hold it.
#include <gtest/gtest.h>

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

// Relative tolerance by row: the series, fractions and quadratures are summed to the
// extended rounding (the largest errors seen are 2e-16, in non-central t tails near
// 1e-298; the non-central t's references agree between their two routes to 1.1e-15),
// but the incomplete beta's continued fraction with a above 5e5 and b = 1/2 (the t beyond
// 5e5 degrees of freedom) carries up to 2.3e-14 (nu = 1e8 at 5; 3.2e-15 at nu = 999998).
real ToleranceFor(const std::string& kind, real p1)
{
    if (kind == "t" && p1 > 1e6L)
        return 1e-13L;
    if (kind == "t" && p1 > 5e5L)
        return 1e-14L;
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
