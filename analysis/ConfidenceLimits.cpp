// Confidence limits on abnormality by inverting the non-central t distribution in its
// noncentrality.
//
// NoncentralityForQuantile, a search on delta that relies on the p-quantile growing with delta:
//   1. bracket by doubling: delta = 1, 2, 4, ... while the quantile is below c, otherwise
//      -1, -2, -4, ... while it is above c;
//   2. bisect until the bracket is narrower than BracketWidth; ties (quantile equal to c)
//      move the upper end.
// One tNon_central_t_distribution serves the whole search.
//
// Each step asks on which side of the p-quantile q the statistic c lies. One Cdf at c
// settles it whenever Cdf(c) differs from p by more than DecisionMargin: the quantile is
// the point where the Cdf reaches p, so c lies on the side that Cdf(c) tells, at least
// DecisionMargin / (largest density) from q. The density of a non-central t never exceeds
// 1 / sqrt(2 pi) = 0.399 (given the chi-square, T is normal with standard deviation
// sqrt(nu / V), whose mean reciprocal is at most 1), so c is then at least 2.5e-9 from q.
// The errors that could turn the answer are far smaller: the Cdf's series stop at the
// tolerance 5e-12, and the Quantile's steps stop below 5e-12, so the Quantile would give
// the same answer. Only within the margin is the Quantile itself computed and compared, as
// the plain search does at every step. The answer, and so every midpoint and the result,
// is that of the plain search; a step costs one series pass instead of the Quantile's five
// to ten.
#include "ConfidenceLimits.h"

#include <cmath>
#include <memory>

using stats::real;

namespace {

// The search stops at a bracket narrower than this; it must exceed the quantile
// tolerance 5e-12 by far, so that the bisection is not steered by the quantile's noise.
constexpr real BracketWidth = 1e-6L;
constexpr real UpperProbability = 0.975L;  // its quantile gives the lower limit
constexpr real LowerProbability = 0.025L;  // its quantile gives the upper limit

// Early end of the search, for statistics far out in a tail. Once the search has shown the
// root above some lo >= EarlyStopDelta with 100 Phi(lo / sqrt(n)) >= 100 - EarlyStopPercent,
// the exact limit lies between that percentage and 100: it prints as 100.00 like lo, and
// differs from lo's percentage by at most EarlyStopPercent; the search returns lo. The mirror
// rule returns hi <= -EarlyStopDelta with 100 Phi(hi / sqrt(n)) <= EarlyStopPercent. Without
// it the doubling would run on towards |delta| = 65536, where the series refuses lambda, at
// up to millions of terms per evaluation. Below EarlyStopDelta nothing changes.
constexpr real EarlyStopDelta = 1024;
constexpr real EarlyStopPercent = 5e-5L;

// 100 Phi(z), formed exactly as the standard normal's Cdf forms it (through the incomplete
// gamma function), so that the test agrees with the percentage printed for that delta.
real Percent(real z)
{
    const real half = z * z / 2;
    if (half > stats::HugeValue)
        return z > 0 ? 100 : 0;
    const real g = stats::IncompleteGammaP(half, 0.5L);
    return (z >= 0 ? 0.5L + 0.5L * g : 0.5L - 0.5L * g) * 100;
}

// A step is decided by one Cdf when Cdf(c) is farther than this from p (see above).
constexpr real DecisionMargin = 1e-9L;

// Which side of the p-quantile of `distribution` c lies on: +1 above, -1 below, 0 equal.
int SideOfQuantile(const stats::tNon_central_t_distribution& distribution, real c, real p, bool cdfShortcut)
{
    if (cdfShortcut) {
        const real below = distribution.Cdf(c);
        if (below > p + DecisionMargin)
            return 1;
        if (below < p - DecisionMargin)
            return -1;
    }
    const real q = distribution.Quantile(p);
    return c > q ? 1 : (c < q ? -1 : 0);
}

real SearchNoncentrality(real df, real c, real p, bool cdfShortcut)
{
    // The Quantile checks p; the shortcut applies only well inside (0, 1).
    cdfShortcut = cdfShortcut && p > 2 * DecisionMargin && p < 1 - 2 * DecisionMargin;
    const real rootN = std::sqrt(df + 1);
    const auto surelyTop = [&](real lo) {
        return lo >= EarlyStopDelta && Percent(lo / rootN) >= 100 - EarlyStopPercent;
    };
    const auto surelyBottom = [&](real hi) {
        return hi <= -EarlyStopDelta && Percent(hi / rootN) <= EarlyStopPercent;
    };

    real lo = -1;
    real hi = 1;
    auto distribution = std::make_unique<stats::tNon_central_t_distribution>(df, hi);

    // 1. Bracket: upwards by doubling, or downwards when the first step did not move.
    while (SideOfQuantile(*distribution, c, p, cdfShortcut) > 0) {
        lo = hi;
        if (surelyTop(lo))
            return lo;
        hi = 2 * hi;
        distribution->SetParameters(df, hi, 0);
    }
    if (lo < 0) {
        distribution->SetParameters(df, lo, 0);
        while (SideOfQuantile(*distribution, c, p, cdfShortcut) < 0) {
            hi = lo;
            if (surelyBottom(hi))
                return hi;
            lo = 2 * lo;
            distribution->SetParameters(df, lo, 0);
        }
    }

    // 2. Bisect.
    real mid;
    do {
        mid = (hi + lo) / 2;
        distribution->SetParameters(df, mid, 0);
        if (SideOfQuantile(*distribution, c, p, cdfShortcut) > 0) {
            lo = mid;
            if (surelyTop(lo))
                return lo;
        } else {
            hi = mid;
            if (surelyBottom(hi))
                return hi;
        }
    } while (!(hi - lo < BracketWidth));
    return mid;
}

}  // namespace

real NoncentralityForQuantile(real df, real c, real p)
{
    return SearchNoncentrality(df, c, p, true);
}

real NoncentralityForQuantileByQuantiles(real df, real c, real p)
{
    return SearchNoncentrality(df, c, p, false);
}

void ComputeConfidenceLimits(double mean, double sd, int32_t n, double score, stats::tNormal_distribution& normal,
                             SingleCaseResult& result)
{
    const real rootN = std::sqrt(static_cast<real>(n));
    const double c = static_cast<double>(rootN * ((static_cast<real>(score) - mean) / sd));
    const real df = static_cast<real>(n - 1);
    const double deltaLower = static_cast<double>(NoncentralityForQuantile(df, c, UpperProbability));
    const double deltaUpper = static_cast<double>(NoncentralityForQuantile(df, c, LowerProbability));
    result.UpperLimitPercent = static_cast<double>(normal.Cdf(deltaUpper / rootN) * 100);
    result.LowerLimitPercent = static_cast<double>(normal.Cdf(deltaLower / rootN) * 100);
}
