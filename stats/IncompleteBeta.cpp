// The regularized incomplete beta function (IncompleteBeta.h gives the method).
#include "IncompleteBeta.h"

#include <cmath>

#include "Arithmetic.h"
#include "KernelErrors.h"
#include "LogGamma.h"

namespace stats {

real BetaContinuedFraction(real x, real a, real b)
{
    // Even and odd steps of the continued fraction, renormalised by the
    // denominator of each step.
    tFloatGuard guard;
    const real sum = a + b;
    const real up = a + 1;
    const real down = a - 1;
    real am = 1, bm = 1, az = 1;
    real bz = 1 - sum * x / up;
    real m = 1;
    for (;;) {
        const real m2 = 2 * m;
        real d = m * (b - m) * x / ((down + m2) * (a + m2));
        const real ap = az + d * am;
        const real bp = bz + d * bm;
        d = -(a + m) * (sum + m) * x / ((a + m2) * (up + m2));
        const real app = ap + d * az;
        const real bpp = bp + d * bz;
        const real previous = az;
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1;
        m = m + 1;
        EndUnlessFinite(az);  // a not-a-number would never meet the tolerance
        if (std::fabs(az - previous) < SeriesTolerance * std::fabs(az))
            break;
    }
    return guard.Check(az);
}

real IncompleteBetaTail(real x, real y, real a, real b, bool upper)
{
    tFloatGuard guard;
    // Only an exact 0 ends a side: y may round to 1 while a tiny x still matters (a t with
    // 0.1 degrees of freedom at 2147483647 keeps 5% beyond it).
    if (x <= 0)
        return guard.Check(upper ? real{1} : real{0});
    if (y <= 0)
        return guard.Check(upper ? real{0} : real{1});
    // x^a y^b / B(a, b), the common front of both continued fractions. The larger of x and y
    // has its logarithm from the other, as ln(1 - y): a large a multiplies ln x, and ln of a
    // rounded x near 1 would carry its rounding (3e-14 of a t with 1e8 degrees of freedom at 0.5).
    const real lnx = LogOfOneMinus(x, y);
    const real lny = LogOfOneMinus(y, x);
    const real front = std::exp(a * lnx + b * lny - LnBeta(a, b));
    return guard.Check(IncompleteBetaTailFromFront(x, y, a, b, front, upper));
}

real IncompleteBetaTailFromFront(real x, real y, real a, real b, real front, bool upper)
{
    tFloatGuard guard;
    if (x <= 0)
        return guard.Check(upper ? real{1} : real{0});
    if (y <= 0)
        return guard.Check(upper ? real{0} : real{1});
    const bool lowerConverges = x < (a + 1) / (a + b + 2);
    const real direct = lowerConverges ? front * BetaContinuedFraction(x, a, b) / a
                                       : front * BetaContinuedFraction(y, b, a) / b;
    // direct is the lower tail when lowerConverges, the upper tail otherwise.
    return guard.Check(upper == !lowerConverges ? direct : 1 - direct);
}

}  // namespace stats
