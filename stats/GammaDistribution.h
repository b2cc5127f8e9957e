// tGamma_distribution: the gamma distribution with shape a and rate b,
// density b^a x^(a-1) e^(-bx) / Gamma(a) on x >= 0 (x > 0 for a < 1).
// Cdf and UpperTail through IncompleteGammaP and IncompleteGammaQ; random
// values by ratio of uniforms about the mode
// (a > 1), inversion (a = 1) or the method GS of Ahrens and Dieter (a < 1).
#pragma once

#include "ContinuousDistribution.h"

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

}  // namespace stats
