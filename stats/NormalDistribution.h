// tNormal_distribution: the normal distribution with mean mu and variance
// sigma^2 (parameter 2 is the variance, not the standard deviation).
// Cdf through the incomplete gamma function, P(1/2, z^2/2) = erf(|z|/sqrt 2);
// random values by the ratio-of-uniforms method of Kinderman and Monahan.
#pragma once

#include <cmath>

#include "ContinuousDistribution.h"

namespace stats {

class tNormal_distribution : public tContinuous_distribution {
public:
    // Mean in (-HugeValue, HugeValue), variance in (0, HugeValue).
    tNormal_distribution(real mean, real variance);

    void SetParameters(real p1, real p2, real p3) override;
    real Density(real x) const override;
    real Cdf(real x) const override;
    real UpperTail(real x) const override;
    // Phi(z) (upper false) or 1 - Phi(z) (upper true) of the standard normal,
    // each computed directly.
    static real Tail(real z, bool upper);
    real Mean() const override;
    real Variance() const override;
    real RandomValue() const override;

    real GetMu() const { return Mu; }
    real GetSigmaSquared() const { return SigmaSquared; }
    real GetSigma() const { return Sigma; }
    real GetLogNormaliser() const { return LogNormaliser; }
    real GetRatioBound() const { return RatioBound; }

protected:
    real Mu = 0;
    real SigmaSquared = 1;
    real Sigma = 1;
    real LogNormaliser = 0;  // -(ln(2 pi) + ln sigma^2) / 2
    real RatioBound = 0;     // sqrt(2 / e)
};

// One standard normal variate by the ratio of uniforms, drawing from `uniform` (a callable
// giving uniforms on (0, 1)); ratioBound is sqrt(2 / e). Shared by RandomValue (the global
// generator) and the per-stream samplers, so that both give the same draws.
template <class Uniform>
real StandardNormalByRatio(real ratioBound, Uniform&& uniform)
{
    for (;;) {
        const real u = uniform();
        const real v = (2 * uniform() - 1) * ratioBound;
        const real x = v / u;
        const real q = x * x;
        if (q <= 6 - 8 * u + 2 * u * u)
            return x;  // quick acceptance
        if (q >= 2 / u - 2 * u)
            continue;  // quick rejection
        if (q <= -4 * std::log(u))
            return x;
    }
}

// Phi(z) of the standard normal by the C library's extended erfc (a direct tail for
// z <= 0), cheaper than Tail's incomplete gamma function; relatively accurate for every z
// where erfc is (its relative error is a few units in the last place).
real StandardNormalLowerTail(real z);

// ln Phi(w) and the inverse Mills ratio phi(w) / Phi(w), to about 1e-10 relative below
// w = -20 (the asymptotic series of Phi to the term 105 / w^8) and to the extended rounding
// above; for steering searches and layouts, not for results.
void StandardNormalLogLowerTailAndMills(real w, real& lnPhi, real& mills);

// phi(z) = exp(-z^2 / 2) / sqrt(2 pi).
real StandardNormalDensity(real z);

// The standard normal p-quantile for 0 < p < 1 (no checks), by Newton steps on the
// directly computed tail from z = 0 until a step is below QuantileStep = 1e-8: the
// convergence is quadratic there, so the result is accurate to about 1e-16 absolute.
// Every caller asks for the same few levels: the thread's last two answers are kept.
real StandardNormalQuantile(real p);

}  // namespace stats
