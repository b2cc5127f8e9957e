// Generic quantile of a continuous distribution.
//
//   1. Start from the bracket Mean -+ 2 StdDev (the middle of the support
//      -+ 8 when a moment does not exist), cut to the support.
//   2. Widen upwards, then (only from the starting bracket) downwards, each
//      time moving the far end to 8 times its distance from the centre.
//   3. Refine: a Newton step on Density when it stays inside half the
//      bracket, else bisection, until a step is shorter than Tolerance.
#include "ContinuousDistribution.h"

#include <cmath>

namespace stats {

real tContinuous_distribution::Quantile(real p) const
{
    tFloatGuard guard;
    CheckBound(1302, p, 0);
    if (ApproxEqual(0, p))
        return SupportLower;
    CheckBound(IdAtMost, p, 1);
    if (ApproxEqual(1, p))
        return SupportUpper;

    // 1. Starting bracket.
    real lo = SupportLower;
    real hi = SupportUpper;
    const real c = MeanExists() ? Mean() : (lo + hi) / 2;
    const real w = VarianceExists() ? 2 * StdDev() : 8;
    if (hi > c + w)
        hi = c + w;
    if (lo < c - w)
        lo = c - w;

    // 2. Widen. A probability beyond what the support holds (a heavy tail
    // cut at HugeValue) would widen for ever at the support's end: the
    // answer there is that end.
    while (p > Cdf(hi)) {
        if (hi >= SupportUpper)
            return SupportUpper;
        lo = hi;
        hi = c + 8 * (hi - c);
        if (hi > SupportUpper)
            hi = SupportUpper;
        CheckFaults();
    }
    if (ApproxEqual(hi - lo, 2 * w)) {
        while (p < Cdf(lo)) {
            if (lo <= SupportLower)
                return SupportLower;
            hi = lo;
            lo = c + 8 * (lo - c);
            if (lo < SupportLower)
                lo = SupportLower;
            CheckFaults();
        }
    }

    // 3. Refine.
    real x = (lo + hi) / 2;
    real previous;
    do {
        const real d = Cdf(x) - p;
        const real f = Density(x);
        previous = x;
        if (d <= 0)
            lo = x;
        if (d >= 0)
            hi = x;
        if ((hi - lo) * f > std::fabs(2 * d))
            x = x - d / f;
        else
            x = (lo + hi) / 2;
        CheckFinite(x);
    } while (!(std::fabs(x - previous) < Tolerance));
    return guard.Return(x);
}

}  // namespace stats
