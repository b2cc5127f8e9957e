// The W test of normality against R's shapiro.test (NormalityReference.h, made by
// normality_reference.R with R 4.2.2's base stats), its invariances, its range, and the
// normal quantile it uses against mpmath.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "NormalityReference.h"
#include "NormalityTest.h"
#include "RelativeCheck.h"

namespace {

using normality_reference::NormalityCase;

// R computes in double with some constants to 15 digits (6 / pi and pi / 3 for n = 3);
// this code in long double with full constants. The p-value's relative difference grows
// with the distance into the tail.
// p = Q((ln(1 - W) - mu) / sigma) magnifies a relative change of W by about
// z W / (sigma (1 - W)): 5e3 for the 5000 values of Bell5000 (1 - W = 0.0028).
constexpr long double WTolerance = 1e-13L;
constexpr long double PTolerance = 1e-10L;

// R divides the values by their range before it centres them; with the offset of
// "n = 30, offset 1e9" (x / range near 7e7, spread near 1) that costs it about eight
// digits. Its values are checked at what it keeps, and W and p against
// normality_offset_reference.py (the published coefficients and transformation in mpmath
// at 40 digits) at full accuracy.
constexpr long double ROffsetTolerance = 1e-7L;
constexpr const char* OffsetCase = "n = 30, offset 1e9";
constexpr long double OffsetW = 0.901420534819102365370204548429L;
constexpr long double OffsetP = 0.00909978747139011376631615535117L;

void CheckCase(const std::vector<double>& values, const NormalityCase& expected)
{
    SCOPED_TRACE(expected.name);
    const stats::tNormality_w result = stats::NormalityW(values);
    const bool offset = std::string(expected.name) == OffsetCase;
    EXPECT_TRUE(Relative(result.w, expected.w, offset ? ROffsetTolerance : WTolerance)) << "W";
    EXPECT_TRUE(Relative(result.p, expected.p, offset ? ROffsetTolerance : PTolerance)) << "p";
    if (offset) {
        EXPECT_TRUE(Relative(result.w, OffsetW, WTolerance)) << "W against mpmath";
        EXPECT_TRUE(Relative(result.p, OffsetP, PTolerance)) << "p against mpmath";
    }
}

std::vector<double> Formula5000(bool bell)
{
    std::vector<double> x;
    for (long long i = 0; i < 5000; ++i) {
        long long k = (i * 7919) % 10007;
        if (bell)
            k += (i * 104729) % 10009 + (i * 31337) % 10037;
        x.push_back(static_cast<double>(k) / 1024);
    }
    return x;
}

TEST(NormalityW, AgreesWithR)
{
    for (const NormalityCase& c : normality_reference::NormalityCases)
        CheckCase(c.values, c);
    CheckCase(Formula5000(false), normality_reference::Uniform5000);
    CheckCase(Formula5000(true), normality_reference::Bell5000);
}

// W is the squared correlation of the ordered values with fixed coefficients: a change of
// origin, a positive or negative scale and the order of the values leave it as it is.
TEST(NormalityW, InvariantUnderOrderOriginAndScale)
{
    for (const NormalityCase& c : normality_reference::NormalityCases) {
        SCOPED_TRACE(c.name);
        const stats::tNormality_w base = stats::NormalityW(c.values);
        std::vector<double> moved;
        for (double x : c.values)
            moved.push_back(-4 * x + 1000);
        std::reverse(moved.begin(), moved.end());
        const stats::tNormality_w other = stats::NormalityW(moved);
        EXPECT_TRUE(Relative(other.w, base.w, 1e-12L));
        EXPECT_TRUE(Relative(other.p, base.p, 1e-9L));
    }
}

TEST(NormalityW, RefusesSamplesOutsideItsRange)
{
    EXPECT_THROW(stats::NormalityW(std::vector<double>{1, 2}), std::domain_error) << "two values";
    EXPECT_THROW(stats::NormalityW(std::vector<double>(5001, 1.0)), std::domain_error) << "5001 values";
    EXPECT_THROW(stats::NormalityW(std::vector<double>{3, 3, 3, 3}), std::domain_error) << "all equal";
    std::vector<double> most = Formula5000(false);
    EXPECT_NO_THROW(stats::NormalityW(most)) << "5000 values";
}

struct QuantileRow {
    long double p;
    long double z;  // mpmath (60 digits): findroot(log(erfc(-z / sqrt 2) / 2) - log p)
};

// Near p = 1/2 the lower tail itself is known to about 5e-20 absolutely (its long double
// rounding), which bounds z absolutely by that over the density, 1.3e-19.
constexpr long double QuantileRelative = 1e-17L;
constexpr long double QuantileAbsolute = 2e-19L;

TEST(NormalityW, NormalQuantileOfTheLowerHalf)
{
    const QuantileRow rows[] = {
        {0.25L, -0.674489750196081743202227014541L},  {0.025L, -1.95996398454005423552459443052L},
        {1e-4L, -3.71901648545568056439366062451L},   {1e-10L, -6.36134090240405620469537582827L},
        {1e-100L, -21.273453560965324295117212188662L}, {1e-300L, -37.04709629936119923722296250786L},
        {0.4999L, -0.00025066283008803509892065010540783L},
    };
    for (const QuantileRow& row : rows) {
        const long double z = stats::NormalQuantileLowerHalf(row.p);
        EXPECT_LE(std::fabs(z - row.z), QuantileRelative * std::fabs(row.z) + QuantileAbsolute)
            << "p = " << Full(row.p) << ": " << Full(z);
    }
    EXPECT_LE(std::fabs(stats::NormalQuantileLowerHalf(0.5L)), QuantileAbsolute);
    EXPECT_THROW(stats::NormalQuantileLowerHalf(0.6L), std::domain_error);
    EXPECT_THROW(stats::NormalQuantileLowerHalf(0.0L), std::domain_error);
}

}  // namespace
