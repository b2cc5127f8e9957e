// The regularized incomplete beta function (IncompleteBeta.h gives the method).
#include "IncompleteBeta.h"

#include <cmath>
#include <cstdint>

#include "Arithmetic.h"
#include "KernelErrors.h"
#include "LogGamma.h"

namespace stats {

namespace {
// Below this a + b + 2m, the continued fraction's integer parts are exact in double: they are
// multiples of a quarter (a and b are whole or half), each product at most (a + b + 2m)^2 <
// 9e14 and a sum of two below 2^51, where a double holds every quarter.
constexpr double ExactFactorsBelow = 3e7;
}  // namespace

real BetaContinuedFraction(real x, real y, real a, real b)
{
    // Even and odd steps of the continued fraction, renormalised by the denominator of
    // each step: with the odd coefficient d = -(a + m)(a + b + m) x / ((a + 2m)(a + 2m + 1))
    // and the even one e = m (b - m) x / ((a + 2m - 1)(a + 2m)),
    //   A' = A + e A_prev,  A'' = A' + d A = (1 + d) A + e A_prev  (the same for B).
    // For x near 1 and a large, d is near -1 and 1 + d cancels (to 2e-9 for a t with 2.1e9
    // degrees of freedom at 2, where it cost 4e-11 of the tail); it is then formed from y:
    //   1 + d = (a (2m + 1 - b) + m (3m + 2 - b) + (a + m)(a + b + m) y) / ((a + 2m)(a + 2m + 1)),
    // whose terms are all positive once 2m + 1 >= b. Elsewhere 1 + d is formed from x as it
    // stands (near x = 0 it is near 1, and the y form would cancel for a large b).
    tFloatGuard guard;
    const real sum = a + b;
    const real up = a + 1;
    const real down = a - 1;
    const bool nearOne = x > 0.5L;
    // Where a and b are whole or half (the non-central t's a = k0 + 1/2 or k0 + 1 and b = nu / 2
    // for a whole nu), the coefficients' integer parts are multiples of a quarter, formed in
    // double while they are exact there (a + b + 2m below ExactFactorsBelow): the same values
    // as in extended precision, leaving the x87 stack to the fraction's state. Elsewhere they
    // are formed in extended precision.
    const double ad = static_cast<double>(a), bd = static_cast<double>(b);
    // Whole or half: twice the value is a whole number (below 2^26 where it is asked).
    const auto halves = [](double v) { return 2 * v == static_cast<double>(static_cast<int64_t>(2 * v)); };
    const bool exactArguments = static_cast<real>(ad) == a && static_cast<real>(bd) == b && ad > 0 && bd > 0 &&
                                ad + bd < ExactFactorsBelow && halves(ad) && halves(bd);
    const double sumd = ad + bd, upd = ad + 1, downd = ad - 1;
    const auto onePlusOdd = [&](real m) {
        if (exactArguments && ad + bd + 2 * static_cast<double>(m) < ExactFactorsBelow) {
            const double md = static_cast<double>(m);
            const real denominator = static_cast<real>((ad + 2 * md) * (upd + 2 * md));
            const real product = static_cast<real>((ad + md) * (sumd + md));
            if (nearOne) {
                const real first = static_cast<real>(ad * (2 * md + 1 - bd) + md * (3 * md + 2 - bd));
                const real last = product * y;
                if (first >= -last / 2)
                    return (first + last) / denominator;
            }
            return 1 - product * x / denominator;
        }
        const real denominator = (a + 2 * m) * (up + 2 * m);
        if (nearOne) {
            // The y form cancels by at most a factor of 3 where its first part is above
            // -1/2 of the last (always once 2m + 1 >= b; at m = 0 with b = 1.5, a = 1e9 and
            // y = 4.5e-9, the x form cancelled to 4e-9 and cost 4.5e-14 of a non-central t).
            const real first = a * (2 * m + 1 - b) + m * (3 * m + 2 - b);
            const real last = (a + m) * (sum + m) * y;
            if (first >= -last / 2)
                return (first + last) / denominator;
        }
        return 1 - (a + m) * (sum + m) * x / denominator;
    };
    const auto even = [&](real m) {
        if (exactArguments && ad + bd + 2 * static_cast<double>(m) < ExactFactorsBelow) {
            const double md = static_cast<double>(m);
            return static_cast<real>(md * (bd - md)) * x / static_cast<real>((downd + 2 * md) * (ad + 2 * md));
        }
        const real m2 = 2 * m;
        return m * (b - m) * x / ((down + m2) * (a + m2));
    };
    // RenormaliseEvery steps at a time, renormalised after the last only (the values grow by
    // bounded factors a step, at most about b^2 x, far inside the extended range over those
    // steps): the chain from one step to the next then passes through a division only once
    // every RenormaliseEvery steps. Each step's convergent A / B is still formed, off that
    // chain, and the stopping rule is the one of a step at a time: two successive convergents
    // within SeriesTolerance of each other.
    constexpr int RenormaliseEvery = 8;
    real am = 1, bm = 1, az = 1;
    real bz = onePlusOdd(0);
    real m = 1;
    real previous = az / bz;
    for (;;) {
        for (int k = 0; k < RenormaliseEvery; ++k) {
            const real e = even(m);
            const real odd = onePlusOdd(m);
            const real ap = az + e * am;
            const real bp = bz + e * bm;
            az = odd * az + e * am;
            bz = odd * bz + e * bm;
            am = ap;
            bm = bp;
            m = m + 1;
            const real convergent = az / bz;
            EndUnlessFinite(convergent);  // a not-a-number would never meet the tolerance
            if (std::fabs(convergent - previous) < SeriesTolerance * std::fabs(convergent))
                return guard.Return(convergent);
            previous = convergent;
        }
        const real scale = 1 / bz;
        am *= scale;
        bm *= scale;
        az *= scale;
        bz = 1;
    }
}

real IncompleteBetaTail(real x, real y, real a, real b, bool upper)
{
    tFloatGuard guard;
    // Only an exact 0 ends a side: y may round to 1 while a tiny x still matters (a t with
    // 0.1 degrees of freedom at 2147483647 keeps 5% beyond it).
    if (x <= 0)
        return guard.Return(upper ? real{1} : real{0});
    if (y <= 0)
        return guard.Return(upper ? real{0} : real{1});
    // x^a y^b / B(a, b), the common front of both continued fractions. The larger of x and y
    // has its logarithm from the other, as ln(1 - y): a large a multiplies ln x, and ln of a
    // rounded x near 1 would carry its rounding (3e-14 of a t with 1e8 degrees of freedom at 0.5).
    const real lnx = LogOfOneMinus(x, y);
    const real lny = LogOfOneMinus(y, x);
    const real front = std::exp(a * lnx + b * lny - LnBeta(a, b));
    return guard.Return(IncompleteBetaTailFromFront(x, y, a, b, front, upper));
}

real IncompleteBetaTailFromFront(real x, real y, real a, real b, real front, bool upper)
{
    tFloatGuard guard;
    if (x <= 0)
        return guard.Return(upper ? real{1} : real{0});
    if (y <= 0)
        return guard.Return(upper ? real{0} : real{1});
    const bool lowerConverges = x < (a + 1) / (a + b + 2);
    const real direct = lowerConverges ? front * BetaContinuedFraction(x, y, a, b) / a
                                       : front * BetaContinuedFraction(y, x, b, a) / b;
    // direct is the lower tail when lowerConverges, the upper tail otherwise.
    return guard.Return(ClampProbability(upper == !lowerConverges ? direct : 1 - direct));
}

}  // namespace stats
