// tGamma_distribution: the gamma distribution with shape a and rate b,
// density b^a x^(a-1) e^(-bx) / Gamma(a) on x >= 0 (x > 0 for a < 1).
// Cdf and UpperTail through IncompleteGammaP and IncompleteGammaQ; random
// values by ratio of uniforms about the mode
// (a > 1), inversion (a = 1) or the method GS of Ahrens and Dieter (a < 1).
#pragma once

#include <cmath>

#include "ContinuousDistribution.h"
#include "NumericKernel.h"

namespace stats {

class tGamma_distribution : public tContinuous_distribution {
public:
    // Shape and rate in (0, HugeValue).
    tGamma_distribution(real shape, real rate);

    void SetParameters(real p1, real p2, real p3) override;
    bool InSupport(real x) const override;
    real Density(real x) const override;
    real Cdf(real x) const override;
    real UpperTail(real x) const override;
    real Mean() const override;
    real Variance() const override;
    real RandomValue() const override;

    real GetShape() const { return Shape; }
    real GetRate() const { return Rate; }
    real GetLogNormaliser() const { return LogNormaliser; }
    real GetRandomConst1() const { return RandomConst1; }
    real GetRandomConst2() const { return RandomConst2; }

protected:
    real Shape = 1;
    real Rate = 1;
    real LogNormaliser = 0;  // a ln b - ln Gamma(a)
    real RandomConst1 = 0;   // a > 1: lower end of the v range; a < 1: (e + a) / e
    real RandomConst2 = 0;   // a > 1: upper end of the v range; a < 1: 1 / a
};

// One gamma variate of shape a and rate 1, drawing from `uniform` (a callable giving
// uniforms on (0, 1)), with c1, c2 the shape's RandomConst1 and RandomConst2. Shared by
// RandomValue (the global generator) and the per-stream samplers, so that both give the
// same draws.
template <class Uniform>
real StandardGammaDraw(real a, real c1, real c2, Uniform&& uniform)
{
    if (a == 1)
        return -std::log(uniform());
    if (a > 1) {
        // Ratio of uniforms about the mode, with quick acceptance and rejection bounds.
        for (;;) {
            const real u = uniform();
            const real v = uniform() * (c2 - c1) + c1;
            const real x = v / u;
            const real y = x + a - 1;
            const real q = x * x;
            const real t = 8 * u - 2 * u * u - 6;
            bool accept;
            bool reject;
            if (x >= 0) {
                accept = -q * (x + y) >= t * y * y;
                reject = -u * q <= (2 * u * u - 2) * y;
            } else {
                accept = -q >= t * y;
                reject = -u * q <= (2 * u * u - 2) * (a - 1);
            }
            if (accept)
                return y;
            if (reject || y <= 0)
                continue;
            if (2 * std::log(u) + x <= (a - 1) * std::log(1 + x / (a - 1)))
                return y;
        }
    }
    // Method GS: p <= 1 draws from x^(a-1) on (0, 1], p > 1 from e^(-x) on (1, infinity).
    for (;;) {
        const real u = uniform();
        const real p = c1 * u;
        const real u2 = uniform();
        if (p <= 1) {
            const real x = PowerReal(p, c2);
            if (std::log(u2) <= -x)
                return x;
        } else {
            const real x = -std::log((c1 - p) * c2);
            if (u2 <= PowerReal(x, a - 1))
                return x;
        }
    }
}

}  // namespace stats
