// Non-central t distribution: the series of AS 243.
//
// For delta >= 0, with x = t^2 / (t^2 + nu), m = nu / 2, lambda = delta^2 / 2,
//   P(T <= t) = Phi(-delta) + 1/2 sum_j [s p_j I_x(j + 1/2, m) + q_j I_x(j + 1, m)],
//   p_j = e^-lambda lambda^j / j!,  q_j = delta e^-lambda lambda^j / (sqrt 2 Gamma(j + 3/2)),
// s the sign of t; delta < 0 by the reflection P(T <= t; delta) = 1 - P(T <= -t; -delta).
// The sum starts at k0, the index nearest lambda, and runs backward to
// kmin = lambda - 8 sqrt(lambda) and forward until AS 243's error bound
// 2 S (I_x(j + 1/2, m) - G_j) falls below Tolerance, S being the Poisson mass
// not yet taken. Neighbouring terms follow from each other by recurrences:
//   G_j = I_x(j + 1/2, m) - I_x(j + 3/2, m) = x^(j+1/2) (1-x)^m / ((j + 1/2) B(j + 1/2, m)),
//   G_j = G_(j-1) x (j - 1/2 + m) / (j + 1/2), and the same for the even family,
// so that only the two incomplete beta functions at k0 are evaluated per call.
// The density is the same series differentiated in t: dI_x(a, m)/dt = 2 a G / t
// for the odd family's G, hence it is summed in the same pass as Cdf and kept
// for a following Density at the same point.
//
// Range of the series (the published recurrences leave these to us):
//   - The reciprocal beta functions Gamma(k0 + 1/2 + m) / (Gamma(k0 + 3/2) Gamma(m))
//     overflow the extended range for k0 = m near 8200 (nu = 20000, delta = 141)
//     when formed before the powers x^(k0+1/2) (1-x)^m they multiply: each
//     factor is formed as one exp of the sum of the logarithms.
//   - Poisson indices are 64-bit; lambda above HugeValue (|delta| above 65536)
//     is refused with id 1361, as the incomplete gamma function of Phi(-delta)
//     refuses it.
//   - S = 1/2 - sum p_j / 2 inherits the relative rounding of the starting
//     weight exp(k0 ln lambda - lambda - ln Gamma(k0 + 1)), about
//     lambda ln(lambda) 5e-20 as the three terms cancel; above lambda near 3e6
//     (n = 3 with a score 1000 SD away) that floor exceeds the stop level and
//     the forward pass would run for 10^8 terms. From LargeLambda on the weight
//     is formed by the saddle-point (deviance) form of the Poisson probability,
//     p(k; lambda) = exp(-stirlerr(k) - bd0(k, lambda)) / sqrt(2 pi k).
//   - No pass runs past KMax = k0 + 12 sqrt(lambda) + 64: the Poisson mass
//     beyond it is below exp(-70) (Chernoff), far below every tolerance, so the
//     end can only be reached when rounding holds a stop test up.
#include "NonCentralTDistribution.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace stats {

namespace {

// Half of AS 243's error bound on the omitted forward terms of Cdf.
constexpr real CdfStopLevel = Tolerance / 2;
// The backward pass ends this many Poisson standard deviations below lambda.
constexpr real BackwardDeviations = 8;
// The forward passes end at the latest this many deviations (plus
// ForwardSlack terms) above k0; see the range notes above.
constexpr real ForwardDeviations = 12;
constexpr real ForwardSlack = 64;
// From this lambda on the starting Poisson weight takes the saddle-point form;
// below it the direct form, whose rounding floor is under 1e-13 there.
constexpr real LargeLambda = 1e5L;
// Faults are read from the IEEE flags once per this many terms (and at the
// end); the passes are bounded, so a not-a-number cannot keep one running.
constexpr int64_t FaultCheckInterval = 1024;

constexpr real LnTwo = std::numbers::ln2_v<real>;
constexpr real LnTwoPi = 1.837877066409345483560659472811235L;

// ln Gamma(k + 1) - (k + 1/2) ln k + k - ln(2 pi) / 2, Stirling's series, for
// k >= 50 (the first omitted term is below 1e-21 there).
real StirlingError(real k)
{
    const real k2 = k * k;
    return (1.0L / 12 - (1.0L / 360 - (1.0L / 1260 - (1.0L / 1680 - 1.0L / (1188 * k2)) / k2) / k2) / k2) / k;
}

// k ln(k / lambda) + lambda - k without cancellation (Loader's bd0): for k
// near lambda by the series in v = (k - lambda) / (k + lambda).
real Deviance(real k, real lambda)
{
    if (std::fabs(k - lambda) < 0.1L * (k + lambda)) {
        const real v = (k - lambda) / (k + lambda);
        const real v2 = v * v;
        real sum = (k - lambda) * v;
        real power = 2 * k * v;
        for (int j = 1; j < 200; ++j) {
            power *= v2;
            const real next = sum + power / (2 * j + 1);
            if (next == sum)
                break;
            sum = next;
        }
        return sum;
    }
    return k * std::log(k / lambda) + lambda - k;
}

// Poisson probability of k >= LargeLambda / 2 by the saddle-point form.
real SaddlePointPoisson(real k, real lambda)
{
    return std::exp(-StirlingError(k) - Deviance(k, lambda) - (LnTwoPi + std::log(k)) / 2);
}

// ln Gamma(k + 1) - ln Gamma(k + 3/2) for large k, from Stirling's series.
real LnGammaRatio(real k)
{
    const real h = k + 0.5L;
    return StirlingError(k) - StirlingError(h) + h * std::log1p(-1 / (2 * k + 1)) - std::log(h) / 2 + 0.5L;
}

// I_x(a, b) from its front factor x^a (1-x)^b / B(a, b), as IncompleteBeta
// forms it, with omx = 1 - x computed without cancellation. Like
// IncompleteBeta, an error inside gives 1.
real IncompleteBetaFromFront(real x, real omx, real a, real b, real front)
{
    tFloatGuard guard;
    try {
        real result;
        if (x < (a + 1) / (a + b + 2))
            result = front * BetaContinuedFraction(x, a, b) / a;
        else
            result = 1 - front * BetaContinuedFraction(omx, b, a) / b;
        return guard.Check(result);
    } catch (const std::exception&) {
        guard.Discard();
        return 1;
    }
}

}  // namespace

thread_local tNon_central_t_distribution::tEvaluationCounts tNon_central_t_distribution::EvaluationCounts;

tNon_central_t_distribution::tNon_central_t_distribution(real df, real delta)
{
    ParameterCount = 2;
    DeclareParameter(1, 0, HugeValue);
    DeclareParameter(2, -HugeValue, HugeValue);
    // Refuses an out-of-range df already (ids 1301 and 1303).
    CentralT = std::make_unique<tT_distribution>(df);
    tNon_central_t_distribution::SetParameters(df, delta, 0);
}

tNon_central_t_distribution::~tNon_central_t_distribution()
{
    CentralT.reset();
}

bool tNon_central_t_distribution::SetParameters(real p1, real p2, real p3)
{
    tFloatGuard guard;
    const bool result = tContinuous_distribution::SetParameters(p1, p2, p3);
    const real nu = p1;
    const real delta = p2;
    // Everything is formed before anything is stored, so that a fault leaves
    // the previous state.
    const tSeriesConstants series = ApproxEqual(0, delta) ? tSeriesConstants{} : PrepareSeries(nu, delta);
    const real meanFactor =
        nu > 1 ? std::sqrt(nu / 2) * std::exp(LnGamma((nu - 1) / 2) - LnGamma(nu / 2)) : real{0};
    CheckFinite(meanFactor);
    CentralT->SetParameters(nu, 0, 0);
    Df = nu;
    Delta = delta;
    Series = series;
    MeanFactor = meanFactor;
    CachedValid = false;
    return result;
}

tNon_central_t_distribution::tSeriesConstants tNon_central_t_distribution::PrepareSeries(real nu, real delta)
{
    tFloatGuard guard;
    tSeriesConstants c;
    c.D = std::fabs(delta);
    c.Lambda = c.D * c.D / 2;
    c.M = nu / 2;
    if (!(c.Lambda <= HugeValue))
        return c;  // InRange false: Cdf and Density refuse
    c.InRange = true;

    const real lambda = c.Lambda;
    const real root = std::sqrt(lambda);
    const real lowest = std::floor(lambda - BackwardDeviations * root);
    c.KMin = lowest > 0 ? static_cast<int64_t>(lowest) : 0;
    // Nearest integer, halves to even (the default rounding mode).
    c.K0 = static_cast<int64_t>(std::nearbyint(lambda));
    if (c.K0 < c.KMin)
        c.K0 = c.KMin;
    c.KMax = c.K0 + static_cast<int64_t>(std::ceil(ForwardDeviations * root + ForwardSlack));

    const real k0 = static_cast<real>(c.K0);
    const real m = c.M;
    if (lambda < LargeLambda) {
        const real lnPower = k0 * std::log(lambda) - lambda;
        c.HalfWeight = std::exp(lnPower - LnGamma(k0 + 1)) / 2;
        c.HalfQ = std::exp(lnPower - LnTwo / 2 - LnGamma(k0 + 1.5L)) * (c.D / 2);
    } else {
        const real weight = SaddlePointPoisson(k0, lambda);
        c.HalfWeight = weight / 2;
        c.HalfQ = weight * std::exp(LnGammaRatio(k0) - LnTwo / 2) * (c.D / 2);
    }
    c.NormalTail = (1 - IncompleteGammaP(lambda, 0.5L)) / 2;

    const real lnGammaM = LnGamma(m);
    const real lnGammaHalf = LnGamma(k0 + 0.5L);
    const real lnGammaOne = LnGamma(k0 + 1);
    c.LnFrontOdd = LnGamma(k0 + 0.5L + m) - lnGammaHalf - lnGammaM;
    c.LnFrontEven = LnGamma(k0 + 1 + m) - lnGammaOne - lnGammaM;
    c.RatioOdd = std::exp(lnGammaHalf - LnGamma(k0 + 1.5L));
    c.RatioEven = std::exp(lnGammaOne - LnGamma(k0 + 2));
    c.KOdd = 1 / ((k0 + 0.5L) * c.RatioOdd);
    c.KEven = 1 / ((k0 + 1) * c.RatioEven);
    c.CentralDensityAtZero =
        std::exp(LnGamma(m + 0.5L) - LnGamma(0.5L) - lnGammaM - std::log(nu) / 2 - LnGamma(1) - lambda);
    guard.Check(c.HalfWeight + c.HalfQ + c.NormalTail + c.LnFrontOdd + c.LnFrontEven + c.RatioOdd +
                c.RatioEven + c.CentralDensityAtZero);
    return c;
}

real tNon_central_t_distribution::DensityAtOrigin() const
{
    // k0 = 0: the odd term is e^-lambda times the central density at 0 (the
    // factor kept in CentralDensityAtZero), the even term and every further
    // term vanish with x = 0.
    return Series.CentralDensityAtZero;
}

tNon_central_t_distribution::tSeriesSums tNon_central_t_distribution::SumSeries(real u, bool wantCdf) const
{
    ++EvaluationCounts.SeriesPasses;
    const tSeriesConstants& c = Series;
    const real s = u >= 0 ? 1 : -1;
    const real lambda = c.Lambda;
    const real m = c.M;
    const real uu = u * u;
    const real sum = uu + Df;
    const real x = uu / sum;
    const real omx = Df / sum;  // 1 - x
    tSeriesSums result;

    if (!(x > 0)) {  // t^2 underflowed: the point is the origin
        result.Cdf = c.NormalTail;
        result.Density = DensityAtOrigin();
        return result;
    }

    const real k0 = static_cast<real>(c.K0);
    real frontOdd = 0;   // x^(k0+1/2) (1-x)^m / B(k0+1/2, m)
    real frontEven = 0;  // x^(k0+1) (1-x)^m / B(k0+1, m)
    if (omx > 0) {
        const real lnx = std::log(x);
        const real ln1mx = std::log(omx);
        frontOdd = std::exp(c.LnFrontOdd + (k0 + 0.5L) * lnx + m * ln1mx);
        frontEven = std::exp(c.LnFrontEven + (k0 + 1) * lnx + m * ln1mx);
    }
    // G at k0 and the density scale: A_j = (j + 1/2) G_j KOdd / u with
    // A_k0 = frontOdd / u, likewise B_j for the even family.
    real gOdd = frontOdd * c.RatioOdd;
    real gEven = frontEven * c.RatioEven;
    const real kOdd = c.KOdd;
    const real kEven = c.KEven;
    real xOdd = 0;
    real xEven = 0;
    if (wantCdf) {
        xOdd = omx > 0 ? IncompleteBetaFromFront(x, omx, k0 + 0.5L, m, frontOdd) : 1;
        xEven = omx > 0 ? IncompleteBetaFromFront(x, omx, k0 + 1, m, frontEven) : 1;
    }

    const real inverseLambda = 1 / lambda;
    const real inverseX = 1 / x;

    // The k0 term. The two families (odd: p, GODD, XODD; even: q, GEVEN,
    // XEVEN) are summed in separate loops, each small enough for the
    // registers; s, KOdd and KEven are applied to the finished sums.
    const real p0 = c.HalfWeight;
    const real q0 = c.HalfQ;
    real stock = 0.5L - p0;  // S: Poisson mass (halved) not yet taken
    real cdfOdd = p0 * xOdd;
    real cdfEven = q0 * xEven;
    real densityOdd = p0 * (k0 + 0.5L) * gOdd;  // sum of p_j (j + 1/2) G_j
    real densityEven = q0 * (k0 + 1) * gEven;   // sum of q_j (j + 1) GEVEN_j

    // Backward pass, exactly k0 - kmin terms of each family.
    {
        real pj = p0, gj = gOdd, xj = xOdd;
        real j = k0 - 1;
        for (int64_t i = c.K0 - 1; i >= c.KMin; --i, j -= 1) {
            pj = pj * (j + 1) * inverseLambda;
            stock -= pj;
            gj = gj * (j + 1.5L) * inverseX / ((j + 0.5L) + m);
            xj += gj;
            cdfOdd += pj * xj;
            densityOdd += pj * (j + 0.5L) * gj;
            if ((i & (FaultCheckInterval - 1)) == 0)
                CheckFaults();
        }
    }
    {
        real qj = q0, gj = gEven, xj = xEven;
        real j = k0 - 1;
        for (int64_t i = c.K0 - 1; i >= c.KMin; --i, j -= 1) {
            qj = qj * (j + 1.5L) * inverseLambda;
            gj = gj * (j + 2) * inverseX / ((j + 1) + m);
            xj += gj;
            cdfEven += qj * xj;
            densityEven += qj * (j + 1) * gj;
            if ((i & (FaultCheckInterval - 1)) == 0)
                CheckFaults();
        }
    }

    // Forward passes from the values at k0. The density stops at the first
    // j with |q_j B_j| < Tolerance (B_j = (j + 1) GEVEN_j KEven / u, full
    // weights twice the halved ones), the Cdf at the first j with
    // S (XODD_j - G_j) < CdfStopLevel; each sum takes the terms up to its own
    // stop, both families run as far as either sum needs. KMax bounds all.
    const real densityStop = Tolerance * std::fabs(u) / (2 * std::fabs(kEven));
    int64_t evenIndex = c.K0;
    real qj = q0, gEvenJ = gEven, xEvenJ = xEven;
    const auto evenStep = [&]() {
        ++evenIndex;
        const real j = static_cast<real>(evenIndex);
        qj = qj * lambda / (j + 0.5L);
        xEvenJ -= gEvenJ;
        gEvenJ = gEvenJ * x * (j + m) / (j + 1);
    };
    // 1. Even family until the density's stop, keeping the Cdf's running
    // sums, since the Cdf may stop earlier.
    int64_t densityEnd = c.KMax;
    std::vector<real>& evenCdfSums = EvenCdfSums;
    evenCdfSums.clear();
    while (evenIndex < c.KMax) {
        evenStep();
        if (wantCdf) {
            cdfEven += qj * xEvenJ;
            evenCdfSums.push_back(cdfEven);
        }
        const real term = qj * (static_cast<real>(evenIndex) + 1) * gEvenJ;
        densityEven += term;
        if (std::fabs(term) < densityStop) {
            densityEnd = evenIndex;
            break;
        }
        if ((evenIndex & (FaultCheckInterval - 1)) == 0)
            CheckFaults();
    }
    // 2. Odd family until both stops.
    int64_t cdfEnd = wantCdf ? c.KMax : c.K0;
    {
        real pj = p0, gj = gOdd, xj = xOdd;
        real j = k0 + 1;
        bool cdfDone = !wantCdf;
        for (int64_t i = c.K0 + 1; i <= c.KMax && (!cdfDone || i <= densityEnd); ++i, j += 1) {
            pj = pj * lambda / j;
            stock -= pj;
            xj -= gj;
            if (!cdfDone)
                cdfOdd += pj * xj;
            gj = gj * x * ((j - 0.5L) + m) / (j + 0.5L);
            if (i <= densityEnd)
                densityOdd += pj * (j + 0.5L) * gj;
            if (!cdfDone && stock * (xj - gj) < CdfStopLevel) {
                cdfDone = true;
                cdfEnd = i;
            }
            if ((i & (FaultCheckInterval - 1)) == 0)
                CheckFaults();
        }
    }
    // 3. The even family's Cdf terms up to the Cdf's stop.
    if (wantCdf && cdfEnd < evenIndex)
        cdfEven = evenCdfSums[static_cast<std::size_t>(cdfEnd - c.K0 - 1)];
    while (wantCdf && evenIndex < cdfEnd) {
        evenStep();
        cdfEven += qj * xEvenJ;
        if ((evenIndex & (FaultCheckInterval - 1)) == 0)
            CheckFaults();
    }

    result.Cdf = c.NormalTail + s * cdfOdd + cdfEven;
    result.Density = 2 * (s * densityOdd * kOdd + densityEven * kEven) / u;
    return result;
}

real tNon_central_t_distribution::Density(real x) const
{
    ++EvaluationCounts.DensityCalls;
    tFloatGuard guard;
    RejectNaN(x);
    if (ApproxEqual(0, Delta))
        return guard.Check(CentralT->Density(x));
    if (!InSupport(x))
        return 0;
    if (CachedValid && x == CachedPoint)
        return CachedDensity;
    RaiseArgumentErrorIf(!Series.InRange, IdArgumentTooLarge);
    // The density at (t, delta) equals the density at (-t, -delta).
    const real u = Delta < 0 ? -x : x;
    if (u == 0)
        return guard.Check(DensityAtOrigin());
    return guard.Check(SumSeries(u, false).Density);
}

real tNon_central_t_distribution::Cdf(real x) const
{
    ++EvaluationCounts.CdfCalls;
    tFloatGuard guard;
    RejectNaN(x);
    if (ApproxEqual(0, Delta))
        return guard.Check(CentralT->Cdf(x));
    if (!InSupport(x))
        return tContinuous_distribution::Cdf(x);
    RaiseArgumentErrorIf(!Series.InRange, IdArgumentTooLarge);
    const bool reflect = Delta < 0;
    const real u = reflect ? -x : x;
    tSeriesSums sums;
    if (u == 0) {
        sums.Cdf = Series.NormalTail;
        sums.Density = DensityAtOrigin();
    } else {
        sums = SumSeries(u, true);
    }
    guard.Check(sums.Cdf + sums.Density);
    CachedValid = true;
    CachedPoint = x;
    CachedDensity = sums.Density;
    return reflect ? 1 - sums.Cdf : sums.Cdf;
}

bool tNon_central_t_distribution::MeanExists() const
{
    return Df > 1;
}

bool tNon_central_t_distribution::VarianceExists() const
{
    return Df > 2;
}

real tNon_central_t_distribution::Mean() const
{
    // delta sqrt(nu/2) Gamma((nu-1)/2) / Gamma(nu/2), the factor prepared by
    // SetParameters.
    RaiseArgumentErrorIf(!MeanExists(), IdNoMean);
    return Delta * MeanFactor;
}

real tNon_central_t_distribution::Variance() const
{
    tFloatGuard guard;
    RaiseArgumentErrorIf(!VarianceExists(), IdNoVariance);
    const real mean = Mean();
    return guard.Check((1 + Delta * Delta) * (Df / (Df - 2)) - mean * mean);
}

}  // namespace stats
