// Normal distribution N(mu, sigma^2).
//
// Cdf: with z = (x - mu) / sigma, P(1/2, z^2/2) = erf(|z| / sqrt 2) is the
// probability of |Z| <= |z|, so Phi(z) = (1 +- P) / 2.
// RandomValue: ratio of uniforms (Kinderman and Monahan). (u, v) uniform on
// (0,1) x (-sqrt(2/e), sqrt(2/e)); x = v/u is accepted when
// x^2 <= -4 ln u, with the quick acceptance bound 6 - 8u + 2u^2 and the quick
// rejection bound 2/u - 2u that enclose -4 ln u.
#include "NormalDistribution.h"

#include <cmath>
#include <numbers>

namespace stats {

tNormal_distribution::tNormal_distribution(real mean, real variance)
{
    ParameterCount = 2;
    DeclareParameter(1, -HugeValue, HugeValue);
    DeclareParameter(2, 0, HugeValue);
    tNormal_distribution::SetParameters(mean, variance, 0);
}

bool tNormal_distribution::SetParameters(real p1, real p2, real p3)
{
    tFloatGuard guard;
    const bool result = tContinuous_distribution::SetParameters(p1, p2, p3);
    const real sigma = std::sqrt(p2);
    const real logNormaliser = -(std::log(2 * std::numbers::pi_v<real>) + std::log(p2)) / 2;
    const real ratioBound = std::sqrt(2 / std::exp(real{1}));
    CheckFinite(logNormaliser);
    Mu = p1;
    SigmaSquared = p2;
    Sigma = sigma;
    LogNormaliser = logNormaliser;
    RatioBound = ratioBound;
    return result;
}

real tNormal_distribution::Density(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (!InSupport(x))
        return 0;
    const real deviation = x - Mu;
    return guard.Check(std::exp(LogNormaliser - deviation * deviation / (2 * SigmaSquared)));
}

real tNormal_distribution::Cdf(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (!InSupport(x))
        return tContinuous_distribution::Cdf(x);
    const real z = (x - Mu) / Sigma;
    const real p = IncompleteGammaP(z * z / 2, 0.5L);
    return guard.Check(z >= 0 ? 0.5L + 0.5L * p : 0.5L - 0.5L * p);
}

real tNormal_distribution::Mean() const
{
    return Mu;
}

real tNormal_distribution::Variance() const
{
    return SigmaSquared;
}

real tNormal_distribution::RandomValue() const
{
    tFloatGuard guard;
    real x;
    for (;;) {
        const real u = UniformRandom();
        const real v = (2 * UniformRandom() - 1) * RatioBound;
        x = v / u;
        const real q = x * x;
        if (q <= 6 - 8 * u + 2 * u * u)
            break;  // quick acceptance
        if (q >= 2 / u - 2 * u)
            continue;  // quick rejection
        if (q <= -4 * std::log(u))
            break;
    }
    return guard.Check(Sigma * x + Mu);
}

}  // namespace stats
