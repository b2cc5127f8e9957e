// Gamma distribution with shape a and rate b.
//
// Cdf: P(a, b x); UpperTail: Q(a, b x), each computed directly for every
// shape (the series and the continued fraction converge in about sqrt(a)
// terms near the mean).
// RandomValue for rate 1, divided by b:
//   a = 1: inversion, -ln u.
//   a > 1: ratio of uniforms about the mode a - 1. With
//     h(y) = (1 + y/(a-1))^(a-1) e^(-y), (u, v) is uniform on
//     (0,1) x (RandomConst1, RandomConst2), the extremes of y sqrt(h(y)),
//     and x = v/u is accepted when u^2 <= h(x); quick bounds first.
//   a < 1: the method GS of Ahrens and Dieter (rejection from a mixture of
//     x^(a-1) on (0, 1) and e^(-x) on (1, infinity)).
#include "GammaDistribution.h"

#include <cmath>

namespace stats {

tGamma_distribution::tGamma_distribution(real shape, real rate)
{
    ParameterCount = 2;
    DeclareParameter(1, 0, HugeValue);
    DeclareParameter(2, 0, HugeValue);
    tGamma_distribution::SetParameters(shape, rate, 0);
}

void tGamma_distribution::SetParameters(real p1, real p2, real p3)
{
    tFloatGuard guard;
    tContinuous_distribution::SetParameters(p1, p2, p3);
    const real a = p1;
    const real logNormaliser = a * std::log(p2) - LnGamma(a);
    real const1 = RandomConst1;
    real const2 = RandomConst2;
    if (a > 1) {
        const real s = std::sqrt(2 * a - 1);
        const1 = (1 - s) * std::sqrt(std::exp((a - 1) * (std::log(a - s) - std::log(a - 1)) + s - 1));
        const2 = (1 + s) * std::sqrt(std::exp((a - 1) * (std::log(a + s) - std::log(a - 1)) - s - 1));
    } else if (a < 1) {
        const real e = std::exp(real{1});
        const1 = (e + a) / e;
        const2 = 1 / a;
    }
    CheckFinite(logNormaliser + const1 + const2);
    Shape = a;
    Rate = p2;
    LogNormaliser = logNormaliser;
    RandomConst1 = const1;
    RandomConst2 = const2;
    SupportLower = 0;
    SupportUpper = HugeValue;
}

bool tGamma_distribution::InSupport(real x) const
{
    if (Shape >= 1)
        return tContinuous_distribution::InSupport(x);
    return tContinuous_distribution::InSupport(x) && x > 0;
}

real tGamma_distribution::Density(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (InSupport(x) && x > 0)
        return guard.Return(std::exp((Shape - 1) * std::log(x) + LogNormaliser - Rate * x));
    if (ApproxEqual(1, Shape) && x == 0)
        return Rate;  // the exponential density at 0
    return 0;
}

real tGamma_distribution::Cdf(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (!InSupport(x))
        return x <= 0 ? 0 : 1;
    return guard.Return(IncompleteGammaP(Rate * x, Shape));
}

real tGamma_distribution::UpperTail(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (!InSupport(x))
        return x <= 0 ? 1 : 0;
    return guard.Return(IncompleteGammaQ(Rate * x, Shape));
}

real tGamma_distribution::Mean() const
{
    tFloatGuard guard;
    return guard.Return(Shape / Rate);
}

real tGamma_distribution::Variance() const
{
    // A rate below about 1e-2466 squares to 0: a division by zero.
    tFloatGuard guard;
    return guard.Return(Shape / (Rate * Rate));
}

real tGamma_distribution::RandomValue() const
{
    tFloatGuard guard;
    const real g = StandardGammaDraw(Shape, RandomConst1, RandomConst2, [] { return UniformRandom(); });
    return guard.Return(g / Rate);
}

}  // namespace stats
