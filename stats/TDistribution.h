// tT_distribution: Student's t distribution with nu > 0 degrees of freedom.
// Density from the log normaliser ln Gamma((nu+1)/2) - ln Gamma(nu/2) -
// ln(nu pi)/2; Cdf and UpperTail through the incomplete beta function at
// nu/(x^2+nu) and x^2/(x^2+nu), for every nu; random values by the polar method
// (nu = 1, 3), ratio of uniforms (nu > 1) or normal over gamma (nu < 1),
// using the owned NormalSource and GammaSource.
#pragma once

#include <memory>

#include "ContinuousDistribution.h"
#include "GammaDistribution.h"
#include "NormalDistribution.h"

namespace stats {

class tT_distribution : public tContinuous_distribution {
public:
    // df in (0, HugeValue); id 1301 for df <= 0, 1303 for df >= HugeValue.
    explicit tT_distribution(real df);

    void SetParameters(real p1, real p2, real p3) override;
    real Density(real x) const override;
    real Cdf(real x) const override;
    real UpperTail(real x) const override;
    bool MeanExists() const override;
    bool VarianceExists() const override;
    real Mean() const override;
    real Variance() const override;
    real RandomValue() const override;

    real GetDf() const { return Df; }
    real GetLogNormaliser() const { return LogNormaliser; }
    real GetRatioBound() const { return RatioBound; }
    const tNormal_distribution& GetNormalSource() const { return *NormalSource; }
    const tGamma_distribution& GetGammaSource() const { return *GammaSource; }

private:
    // P(T <= x) (upper false) or P(T > x), each computed directly.
    real Tail(real x, bool upper) const;

protected:
    real Df = 1;
    real LogNormaliser = 0;
    // nu >= 1: bound of the ratio-of-uniforms sampler; nu < 1: sqrt(nu / 2).
    real RatioBound = 1;
    std::unique_ptr<tNormal_distribution> NormalSource;  // standard normal
    std::unique_ptr<tGamma_distribution> GammaSource;    // shape nu/2, rate 1
};

}  // namespace stats
