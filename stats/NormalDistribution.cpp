// Normal distribution N(mu, sigma^2).
//
// Cdf and UpperTail: with z = (x - mu) / sigma and h = z^2 / 2,
// P(1/2, h) = erf(|z| / sqrt 2) is the probability of |Z| <= |z| and
// Q(1/2, h) = erfc(|z| / sqrt 2) that of |Z| > |z|. The tail beyond |z| is
// Q / 2, computed directly (relatively accurate down to the smallest extended
// number), the other side (1 + P) / 2.
// RandomValue: ratio of uniforms (Kinderman and Monahan). (u, v) uniform on
// (0,1) x (-sqrt(2/e), sqrt(2/e)); x = v/u is accepted when
// x^2 <= -4 ln u, with the quick acceptance bound 6 - 8u + 2u^2 and the quick
// rejection bound 2/u - 2u that enclose -4 ln u.
#include "NormalDistribution.h"

#include <cmath>
#include <numbers>

namespace stats {

namespace {

// StandardNormalQuantile stops once a Newton step is below this, or after QuantileSteps
// steps (a dozen suffice down to p = 1e-300).
constexpr real QuantileStep = 1e-8L;
constexpr int QuantileSteps = 200;

real QuantileByNewton(real p)
{
    const bool lower = p < 0.5L;
    const real tail = lower ? p : 1 - p;
    real z = 0;
    for (int i = 0; i < QuantileSteps; ++i) {
        const real step = (StandardNormalLowerTail(z) - tail) / StandardNormalDensity(z);  // z <= 0
        z -= step;
        if (std::fabs(step) < QuantileStep)
            break;
    }
    return lower ? z : -z;
}

}  // namespace

real StandardNormalLowerTail(real z)
{
    return std::erfc(-z / SqrtTwo) / 2;
}

// Below this argument StandardNormalLogLowerTailAndMills takes the asymptotic series.
constexpr real MillsAsymptoticBelow = -20;

void StandardNormalLogLowerTailAndMills(real w, real& lnPhi, real& mills)
{
    if (w > MillsAsymptoticBelow) {
        const real phi = StandardNormalLowerTail(w);
        lnPhi = std::log(phi);
        mills = StandardNormalDensity(w) / phi;
        return;
    }
    // Phi(w) = phi(w) / (-w) (1 - 1/w^2 + 3/w^4 - 15/w^6 + 105/w^8 - ...).
    const real r = 1 / (w * w);
    const real series = 1 - r * (1 - r * (3 - r * (15 - 105 * r)));
    lnPhi = -w * w / 2 - LnTwoPi / 2 - std::log(-w) + std::log(series);
    mills = -w / series;
}

real StandardNormalDensity(real z)
{
    return std::exp(-z * z / 2) * InverseRootTwoPi;
}

real StandardNormalQuantile(real p)
{
    thread_local real lastP[2] = {-1, -1};
    thread_local real lastZ[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        if (lastP[i] == p)
            return lastZ[i];
    const real z = QuantileByNewton(p);
    lastP[1] = lastP[0];
    lastZ[1] = lastZ[0];
    lastP[0] = p;
    lastZ[0] = z;
    return z;
}

tNormal_distribution::tNormal_distribution(real mean, real variance)
{
    ParameterCount = 2;
    DeclareParameter(1, -HugeValue, HugeValue);
    DeclareParameter(2, 0, HugeValue);
    tNormal_distribution::SetParameters(mean, variance, 0);
}

void tNormal_distribution::SetParameters(real p1, real p2, real p3)
{
    tFloatGuard guard;
    tContinuous_distribution::SetParameters(p1, p2, p3);
    const real sigma = std::sqrt(p2);
    const real logNormaliser = -(std::log(2 * std::numbers::pi_v<real>) + std::log(p2)) / 2;
    const real ratioBound = std::sqrt(2 / std::exp(real{1}));
    CheckFinite(logNormaliser);
    Mu = p1;
    SigmaSquared = p2;
    Sigma = sigma;
    LogNormaliser = logNormaliser;
    RatioBound = ratioBound;
}

real tNormal_distribution::Density(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (!InSupport(x))
        return 0;
    const real deviation = x - Mu;
    return guard.Return(std::exp(LogNormaliser - deviation * deviation / (2 * SigmaSquared)));
}

real tNormal_distribution::Cdf(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (!InSupport(x))
        return tContinuous_distribution::Cdf(x);
    return guard.Return(Tail((x - Mu) / Sigma, false));
}

real tNormal_distribution::UpperTail(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (!InSupport(x))
        return tContinuous_distribution::UpperTail(x);
    return guard.Return(Tail((x - Mu) / Sigma, true));
}

real tNormal_distribution::Tail(real z, bool upper)
{
    const real half = z * z / 2;
    // Beyond |z| = 65536 the far tail, exp(-2^31) / |z|, is below every
    // extended number.
    const bool far = upper ? z > 0 : z < 0;
    if (half > HugeValue)
        return far ? 0 : 1;
    // P(z^2 / 2, 1/2) = erf(|z| / sqrt 2) and Q(z^2 / 2, 1/2) = erfc(|z| / sqrt 2): the C
    // library's extended error functions, each tail directly (the far one relatively accurate
    // however small), at a tenth of the cost of the incomplete gamma function's series.
    const real w = std::fabs(z) / SqrtTwo;
    if (far)
        return std::erfc(w) / 2;
    return ClampProbability(0.5L + std::erf(w) / 2);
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
    const real x = StandardNormalByRatio(RatioBound, [] { return UniformRandom(); });
    return guard.Return(Sigma * x + Mu);
}

}  // namespace stats
