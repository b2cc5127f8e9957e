// Log-gamma: lgammal, Stirling's series for the differences of large log-gammas, and the
// power series of ln Gamma(1 + a) near a = 0 (LogGamma.h gives the ranges).
#include "LogGamma.h"

#include <cmath>
#include <iterator>

#include "KernelErrors.h"

namespace stats {

real StirlingCorrection(real x)
{
    const real r = 1 / x;
    const real r2 = r * r;
    return r * (1.0L / 12 +
                r2 * (-1.0L / 360 +
                      r2 * (1.0L / 1260 +
                            r2 * (-1.0L / 1680 + r2 * (1.0L / 1188 + r2 * (-691.0L / 360360 + r2 / 156))))));
}

real LnGamma(real x)
{
    tFloatGuard guard;
    int sign = 0;
    return guard.Return(lgammal_r(x, &sign));
}

real LnGammaRatio(real x, real h)
{
    tFloatGuard guard;
    if (x < StirlingFrom)
        return guard.Return(LnGamma(x + h) - LnGamma(x));
    // (x + h - 1/2) ln(x + h) - (x - 1/2) ln x - h
    //   = (x - 1/2) ln(1 + h / x) + h ln(x + h) - h, with no large terms cancelling.
    const real main = (x - 0.5L) * std::log1p(h / x) + h * std::log(x + h) - h;
    return guard.Return(main + StirlingCorrection(x + h) - StirlingCorrection(x));
}

real LnBeta(real a, real b)
{
    tFloatGuard guard;
    const real large = a > b ? a : b;
    const real small = a > b ? b : a;
    if (large < StirlingFrom)
        return guard.Return(LnGamma(a) + LnGamma(b) - LnGamma(a + b));
    if (small < StirlingFrom)
        return guard.Return(LnGamma(small) - LnGammaRatio(large, small));
    // Both large: Stirling's series for all three log-gammas, combined before they are
    // formed (each is of size a ln a; the result only of size b ln(a / b)):
    //   ln(2 pi) / 2 - (a - 1/2) ln(1 + b / a) + (b - 1/2) ln(b / (a + b)) - ln(a + b) / 2
    //   + S(a) + S(b) - S(a + b).
    const real sum = a + b;
    const real main = std::log(2 * std::numbers::pi_v<real>) / 2 - (a - 0.5L) * std::log1p(b / a) +
                      (b - 0.5L) * std::log(b / sum) - std::log(sum) / 2;
    return guard.Return(main + StirlingCorrection(a) + StirlingCorrection(b) - StirlingCorrection(sum));
}

namespace {

// ln Gamma(1 + a) for 0 <= a < 1, relatively accurate as a tends to 0, where forming 1 + a
// would round a's last digits away. Below SmallShapeSeriesBelow it sums the power series
//   ln Gamma(1 + a) = -gamma a + (a - ln(1 + a)) + sum_{k>=2} (-1)^k (zeta(k) - 1) a^k / k,
// whose k-th term is about (a / 2)^k / k: at a = 1/4 the last term kept, k = 22, is 6e-22
// against a result of 0.10. ZetaMinusOne[k - 2] = zeta(k) - 1, to 21 digits (mpmath, 30 digits).
constexpr real SmallShapeSeriesBelow = 0.25L;
constexpr real ZetaMinusOne[] = {
    0.644934066848226436472L,    0.2020569031595942854L,     0.082323233711138191516L,
    0.0369277551433699263314L,   0.0173430619844491397145L,  0.0083492773819228268398L,
    0.00407735619794433937869L,  0.00200839282608221441785L, 0.000994575127818085337146L,
    0.000494188604119464558702L, 0.000246086553308048298638L, 0.000122713347578489146752L,
    6.12481350587048292585e-5L,  3.05882363070204935517e-5L, 1.52822594086518717326e-5L,
    7.6371976378997622736e-6L,   3.81729326499983985646e-6L, 1.90821271655393892566e-6L,
    9.53962033872796113152e-7L,  4.76932986787806463117e-7L, 2.38450502727732990004e-7L,
};

}  // namespace

real LnGammaOnePlus(real a)
{
    if (a >= SmallShapeSeriesBelow)
        return LnGamma(1 + a);
    constexpr int Last = 2 + int(std::size(ZetaMinusOne)) - 1;
    real sum = 0;
    for (int k = Last; k >= 2; --k)  // Horner's rule in -a for sum_k (zeta(k) - 1) (-a)^(k-2) / k
        sum = ZetaMinusOne[k - 2] / k - a * sum;
    return -EulerGamma * a + (a - std::log1p(a)) + a * a * sum;
}

}  // namespace stats
