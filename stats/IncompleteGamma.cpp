// The regularized incomplete gamma function (IncompleteGamma.h gives the methods).
#include "IncompleteGamma.h"

#include <cmath>

#include "Arithmetic.h"
#include "KernelErrors.h"
#include "LogGamma.h"

namespace stats {

// ln(x^a e^-x / Gamma(a)), the front of both forms of the incomplete gamma function. For a
// large shape the three terms are each of size a ln a and cancel to the size of ln a; from
// StirlingFrom on they are combined before they are formed, as
//   -a (d - ln(1 + d)) + ln(a / (2 pi)) / 2 - StirlingCorrection(a),  d = (x - a) / a.
real LnGammaFront(real x, real a)
{
    if (a < StirlingFrom)
        return a * std::log(x) - x - LnGamma(a);
    const real d = (x - a) / a;
    return -a * (d - std::log1p(d)) + std::log(a / (2 * std::numbers::pi_v<real>)) / 2 - StirlingCorrection(a);
}

real GammaSeries(real x, real a)
{
    tFloatGuard guard;
    if (x == 0)
        return 0;
    real ap = a;
    real term = 1 / a;
    real sum = term;
    do {
        ap = ap + 1;
        term = term * x / ap;
        sum = sum + term;
        EndUnlessFinite(sum);  // a not-a-number would never meet the tolerance
    } while (!(std::fabs(term) < SeriesTolerance * std::fabs(sum)));
    return guard.Return(sum * std::exp(LnGammaFront(x, a)));
}

real GammaContinuedFraction(real x, real a)
{
    // Forward recurrences for the numerators and denominators of the
    // continued fraction, renormalised by the last numerator at each step so
    // that neither overflows.
    tFloatGuard guard;
    real a0 = 1, a1 = x, b0 = 0, b1 = 1, factor = 1, g = 0, previous = 1;
    real n = 1;
    for (;;) {
        const real d = n - a;
        a0 = (a1 + a0 * d) * factor;
        b0 = (b1 + b0 * d) * factor;
        const real e = n * factor;
        a1 = x * a0 + e * a1;
        b1 = x * b0 + e * b1;
        if (a1 != 0) {
            previous = g;
            factor = 1 / a1;
            g = b1 * factor;
        }
        n = n + 1;
        const real change = std::fabs((g - previous) / g);
        EndUnlessFinite(change);  // a not-a-number would never meet the tolerance
        if (change < SeriesTolerance)
            break;
    }
    return guard.Return(std::exp(LnGammaFront(x, a)) * g);
}

namespace {

// Q(a, x) for a shape below 1 and x < a + 1, where P is near 1 and Q, about a E1(x) for a
// small shape, holds the digits. From the series of the lower incomplete gamma function,
//   Q = -expm1(a ln x - ln Gamma(1 + a)) - a x^a / Gamma(1 + a) sum_{n>=1} (-x)^n / (n! (a + n)),
// every difference from 1 formed by expm1, none as 1 - P. With x < 2 the alternating sum's
// terms stay below 2 and the sum itself near -Ein(x), of size x / 2 or more, so it stops at
// SeriesTolerance against its own size.
real GammaUpperSmallShape(real x, real a)
{
    tFloatGuard guard;
    const real exponent = a * std::log(x) - LnGammaOnePlus(a);
    real sum = 0;
    real power = 1;  // (-x)^n / n!
    for (real n = 1;; n = n + 1) {
        power = power * -x / n;
        const real term = power / (a + n);
        sum = sum + term;
        EndUnlessFinite(sum);
        if (std::fabs(term) < SeriesTolerance * std::fabs(sum))
            break;
    }
    return guard.Return(-std::expm1(exponent) - a * std::exp(exponent) * sum);
}

}  // namespace

real IncompleteGammaP(real x, real a)
{
    tFloatGuard guard;
    CheckBound(1302, x, 0);
    RaiseArgumentErrorIf(x > HugeValue, IdArgumentTooLarge);
    CheckBound(1301, a, 0);
    RaiseArgumentErrorIf(a > HugeValue, IdArgumentTooLarge);
    if (x < a + 1)
        return guard.Return(ClampProbability(GammaSeries(x, a)));
    // x >= a + 1 lies above the median (which is below a for every shape), so P > 1/2 and
    // forming it from the upper tail keeps its relative accuracy.
    return guard.Return(ClampProbability(1 - GammaContinuedFraction(x, a)));
}

real IncompleteGammaQ(real x, real a)
{
    tFloatGuard guard;
    CheckBound(1302, x, 0);
    RaiseArgumentErrorIf(x > HugeValue, IdArgumentTooLarge);
    CheckBound(1301, a, 0);
    RaiseArgumentErrorIf(a > HugeValue, IdArgumentTooLarge);
    if (x == 0)
        return 1;
    if (x < a + 1 && a < 1)
        return guard.Return(ClampProbability(GammaUpperSmallShape(x, a)));
    // x < a + 1 with a >= 1: P <= P(1, 2) = 1 - e^-2 < 0.87, so Q >= 0.13 and its complement
    // costs less than one digit of the extended precision.
    if (x < a + 1)
        return guard.Return(ClampProbability(1 - GammaSeries(x, a)));
    return guard.Return(ClampProbability(GammaContinuedFraction(x, a)));
}

}  // namespace stats
