// Student's t distribution with nu degrees of freedom.
//
// Cdf and UpperTail, for every nu: the tail beyond |x| is
// P(T > |x|) = I_z(nu/2, 1/2) / 2 with z = nu/(x^2 + nu), and the other side
// 1/2 + I_y(1/2, nu/2) / 2 with y = x^2/(x^2 + nu) = 1 - z; both y and z are
// formed from x directly, and the incomplete beta function evaluates its
// converging side, so both tails are relatively accurate. Density and both
// tails hold at every finite point: the support's end at HugeValue bounds the
// quantile search only (at x = 1e10 with nu = 1 the tail is still 3.2e-11).
// RandomValue, chosen by nu:
//   nu = 1 or 3: a point (u, v) uniform in the unit disc; v/u is Cauchy and
//     sqrt 3 v/(u + 1) is t with 3 degrees of freedom.
//   nu > 1: ratio of uniforms, U uniform on (0, 1), V uniform on
//     (-RatioBound, RatioBound), x = V/U accepted when
//     U <= (1 + x^2/nu)^(-(nu+1)/4).
//   nu < 1: Z / sqrt(2G/nu) with Z standard normal, G gamma(nu/2, 1).
#include "TDistribution.h"

#include <cmath>
#include <numbers>

namespace stats {

namespace {

// ln of the ratio-of-uniforms bound
//   sqrt(2 nu) (nu - 1)^((nu-1)/4) / (nu + 1)^((nu+1)/4),
// the largest |x| sqrt(f(x)/f(0)) of the t density f, for nu >= 1. Written as
//   ln(2 nu)/2 + (nu-1)/4 ln((nu-1)/(nu+1)) - ln(nu+1)/2
// so that no power is formed: the powers themselves overflow from about
// nu = 5300, and the difference of their logarithms would cancel.
real LogRatioBound(real nu)
{
    const real half = std::log(2 * nu) / 2 - std::log(nu + 1) / 2;
    if (nu == 1)
        return half;  // (nu - 1)^0 = 1
    return half + (nu - 1) / 4 * std::log1p(-2 / (nu + 1));
}

}  // namespace

tT_distribution::tT_distribution(real df)
{
    ParameterCount = 1;
    DeclareParameter(1, 0, HugeValue);
    NormalSource = std::make_unique<tNormal_distribution>(0, 1);
    // Refuses df <= 0 already, through the shape check (id 1301).
    GammaSource = std::make_unique<tGamma_distribution>(df / 2, 1);
    tT_distribution::SetParameters(df, 0, 0);
}

void tT_distribution::SetParameters(real p1, real p2, real p3)
{
    tFloatGuard guard;
    tContinuous_distribution::SetParameters(p1, p2, p3);
    const real nu = p1;
    const real logNormaliser =
        LnGamma((nu + 1) / 2) - LnGamma(nu / 2) - std::log(nu * std::numbers::pi_v<real>) / 2;
    const real ratioBound = nu >= 1 ? std::exp(LogRatioBound(nu)) : std::sqrt(nu / 2);
    CheckFinite(logNormaliser + ratioBound);
    if (nu < 1)
        GammaSource->SetParameters(nu / 2, 1, 0);  // for nu >= 1 it is left as it is
    Df = nu;
    LogNormaliser = logNormaliser;
    RatioBound = ratioBound;
}

real tT_distribution::Density(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (std::isinf(x))
        return 0;
    return guard.Return(std::exp(std::log(Df / (x * x + Df)) * (Df + 1) / 2 + LogNormaliser));
}

real tT_distribution::Cdf(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (std::isinf(x))
        return tContinuous_distribution::Cdf(x);
    return guard.Return(Tail(x, false));
}

real tT_distribution::UpperTail(real x) const
{
    tFloatGuard guard;
    RejectNaN(x);
    if (std::isinf(x))
        return tContinuous_distribution::UpperTail(x);
    return guard.Return(Tail(x, true));
}

real tT_distribution::Tail(real x, bool upper) const
{
    if (x == 0)
        return 0.5L;
    const real xx = x * x;
    const real z = Df / (xx + Df);
    const real y = xx / (xx + Df);
    const bool far = upper ? x > 0 : x < 0;
    // I_z(nu/2, 1/2) is the probability of |T| > |x|; its complement that of |T| <= |x|.
    const real b = IncompleteBetaTail(z, y, Df / 2, 0.5L, !far);
    return ClampProbability(far ? b / 2 : 0.5L + b / 2);
}

bool tT_distribution::MeanExists() const
{
    return Df > 1;
}

bool tT_distribution::VarianceExists() const
{
    return Df > 2;
}

real tT_distribution::Mean() const
{
    RaiseArgumentErrorIf(!MeanExists(), IdNoMean);
    return 0;
}

real tT_distribution::Variance() const
{
    tFloatGuard guard;
    RaiseArgumentErrorIf(!VarianceExists(), IdNoVariance);
    return guard.Return(Df / (Df - 2));
}

real tT_distribution::RandomValue() const
{
    tFloatGuard guard;
    const real nu = Df;
    if (nu == 1 || nu == 3) {
        real u, v;
        do {
            u = 2 * UniformRandom() - 1;
            v = 2 * UniformRandom() - 1;
        } while (u * u + v * v > 1);
        if (nu == 1)
            return guard.Return(v / u);
        return guard.Return(std::sqrt(real{3}) * v / (u + 1));
    }
    if (nu > 1) {
        real x;
        for (;;) {
            const real u = UniformRandom();
            const real v = (2 * UniformRandom() - 1) * RatioBound;
            x = v / u;
            if ((PowerReal(u, -4 / (nu + 1)) - 1) * nu >= x * x)
                break;
        }
        return guard.Return(x);
    }
    const real z = NormalSource->RandomValue();
    const real g = GammaSource->RandomValue();
    return guard.Return(z * RatioBound / std::sqrt(g));
}

}  // namespace stats
