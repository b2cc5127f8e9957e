// tNormal_distribution: the normal distribution with mean mu and variance
// sigma^2 (parameter 2 is the variance, not the standard deviation).
// Cdf through the incomplete gamma function, P(1/2, z^2/2) = erf(|z|/sqrt 2);
// random values by the ratio-of-uniforms method of Kinderman and Monahan.
#pragma once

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

}  // namespace stats
