// Confidence limits on abnormality by inverting the non-central t distribution in its
// noncentrality.
//
// NoncentralityForQuantile(nu, c, p) solves G(c; nu, delta) = p for delta, G being the
// non-central t distribution function at the observed c. G falls as delta grows (the
// p-quantile grows with delta), so the root is unique. Steps:
//   1. Start. With X chi with nu degrees of freedom and Z standard normal, T <= c exactly
//      when W = c X / sqrt(nu) - Z >= delta, so G(c; nu, delta) = P(W >= delta). W is
//      nearly normal, with mean c m1 (m1 = E X / sqrt(nu)) and variance
//      s^2 = 1 + c^2 (1 - m1^2); delta0 is W's (1 - p)-quantile by its expansion in
//      cumulants to the third order (StartingNoncentrality): within 1.2e-5 of s of the root
//      for half the limits of the clinical grid.
//   2. Solve. Halley's method from delta0 on the slope and the second derivative in delta
//      that the series forms with the value (one pass for all three), kept inside the
//      bracket its own points establish. The first evaluations are coarse (the series summed
//      in double, their values only placing the next point). Where a Halley step is so short
//      that its own error is far below the tolerance (HalleyFinishesHere), the value at the
//      same point is formed in full, to the level the step needs, and the step from it ends
//      the search: one point evaluated for most limits. Otherwise the next point, once the
//      steps are short, takes the full value alone and a Newton step on the coarse slope
//      carried to it, which ends the search where its error estimate allows.
//      Where the slope is not formed, a step leaves the bracket or the convergence is slow,
//      Brent's method takes over (inverse quadratic interpolation and secant steps, falling
//      back to bisection) from a bracket [delta0 - s, delta0 + s] doubled outward until the
//      equation changes sign across it. For p <= 1/2 the equation is
//      G - p = 0; for p > 1/2 it is (1 - p) - U = 0 with U = P(T > c) the upper tail
//      summed in its own right, so that each side keeps its relative accuracy.
//      The search reads the floating-point fault flags once, at its end (a tFaultScope).
//   3. Stop. The limit is the percentage 100 Phi(delta / sqrt(nu + 1)); a change h in delta
//      changes it by the relative amount h phi(x) / (Phi(x) sqrt(nu + 1)), x = delta /
//      sqrt(nu + 1). The search stops when the bracket's half width makes that change less
//      than LimitTolerance, wherever x lies in the tail, and is also below LimitTolerance
//      relative to delta itself (absolute below |delta| = 1), since callers use delta as
//      well; or when the bracket is down to a few units in the last place of delta.
// Where the series is long (nu >= 60 and lambda = delta^2 / 2 >= 1e5) the distribution's
// TailAndSlope forms value and slope from the mixture over the chi variable instead; from
// |delta| = 65536 on, where the series would need 2^31 terms, the equation is formed from
// that mixture with its slope for nu >= 60, and otherwise from the mixture over the normal
// variable (LargeNoncentralityTail) without the slope, so that Brent's method serves there.
// The search's range ends at |delta| = 1e300; where the percentage there is already 0 or 100
// as a double, that end is returned.
#include "ConfidenceLimits.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

using stats::real;

namespace {

// Relative accuracy of the limit in percent at which the search stops; the limits are
// wanted to 1e-12, the distribution function is accurate to about 1e-18.
constexpr real LimitTolerance = 1e-13L;
// Newton steps before the search hands over to Brent's method, and the factor by which
// the error estimated from the last two steps must fall below the tolerance to end it.
constexpr int NewtonSteps = 8;
constexpr real NewtonSafety = 16;
// The Newton steps evaluate coarsely until a step is this fraction of the spread or less;
// a Halley step, whose error is of the order of its cube, until it is HalleyStepsDownTo.
constexpr real CoarseStepsDownTo = 1e-5L;
constexpr real HalleyStepsDownTo = 1e-4L;
// A full value from TailAndSlope or SearchTail (accurate to their level, at finest 1e-15, of
// their sums) ends the search only where its form cancels by at most this much (a relative
// error of at most 64 times that level, 3.2e-13 with the five passes' share); beyond, the
// distribution's Cdf or UpperTail is taken.
constexpr real FullValueCancellationAtMost = 64;
// Halley's step is taken while its correction of Newton's, f f'' / (2 f'^2), is at most this.
constexpr real HalleyLargestCorrection = 0.5L;
// A bound on the coarse slope's relative error (its sums stop at 1e-10 of themselves, and
// their rounding in double is far below; the tests hold it to 1e-9 of the full slope).
constexpr real CoarseSlopeError = 1e-9L;
// The first full evaluation's level: SearchTail's error is at most five times its level
// (four passes to it, and the double parts' quarter of it each) of the value, itself below
// twice the target near the root; 160 = 16 x 5 x 2 keeps the step's error within a
// sixteenth of the tolerance.
constexpr real ValueErrorShare = 40;
// The bracket is never asked to be narrower than this many units in the last place.
constexpr real UlpFloor = 4 * std::numeric_limits<real>::epsilon();
// The search's range of delta. From LargeNoncentrality on the equation is formed from the
// mixture over the normal variable; this end only bounds the bracket's growth.
constexpr real LargestDelta = 1e300L;
// The chi mixture serves the equation up to this |delta| (see ChiMixtureServes).
constexpr real ChiMixtureLargestDelta = 1e7L;

using stats::StandardNormalDensity;
using stats::StandardNormalLowerTail;

// True when 100 Phi(x) is 0 or 100 as a double.
bool PercentSaturated(real x)
{
    if (x > 0)
        return stats::tNormal_distribution::Tail(x, true) < 1e-18L;
    // Below half the smallest subnormal double the percentage rounds to 0.
    const real half = static_cast<real>(std::numeric_limits<double>::denorm_min()) / 2;
    return 100 * stats::tNormal_distribution::Tail(x, false) < half;
}

// The distribution the searches of this thread evaluate: kept from one search to the next,
// so that the parts that depend on nu alone (and the central t with its own parts) are
// formed once for both limits of a case instead of once a search. Each evaluation sets nu
// and delta; SetParameters forms everything before it stores anything, so a search that
// ends in an exception leaves a usable object behind.
stats::tNon_central_t_distribution& SearchDistribution(real df)
{
    thread_local stats::tNon_central_t_distribution distribution(df, 0);
    return distribution;
}

// The cumulants of Y = X / sqrt(nu), X chi with nu degrees of freedom, which the start takes:
// the mean m1 = E X / sqrt(nu) and, with e = 1 - m1^2 (from E X^2 = nu, E X^3 = (nu + 1) E X,
// E X^4 = nu (nu + 2), E X^5 = (nu + 1)(nu + 3) E X),
//   k2 = e,  k3 = m1 (1 / nu - 2e),  k4 = -2 / nu + 4e + 4e / nu - 6e^2,
//   k5 = m1 (4 / nu + 3 / nu^2 - 20 e / nu - 8e + 24 e^2).
// Their terms are of order 1 / nu and cancel to order 1 / nu^2 (k3) and 1 / nu^4 (k4, k5),
// so that from nu = ChiSeriesFromDf on, where the cancellation would leave nothing of k4 and
// k5 at nu = 2e9, they are taken from their expansions in h = 1 / nu instead (exact rational
// coefficients from the series of ln Gamma(x + 1/2) - ln Gamma(x); the first omitted term
// is below 1e-12 of each from there on):
//   e  = h / 2 - h^2 / 8 - h^3 / 16 + 5 h^4 / 128 + 23 h^5 / 256 - 53 h^6 / 1024
//   k3 = h^2 (1 / 4 + h / 16 - 13 h^2 / 128 - 75 h^3 / 512)
//   k4 = h^4 (3 / 16 + 3 h / 16 - 45 h^2 / 128)
//   k5 = h^4 (-3 / 16 - 9 h / 64 + 345 h^2 / 512)
// (k3 and k5 with the factor m1 = 1 - h / 4 + h^2 / 32 + ... taken in).
struct tChiCumulants {
    real Mean, Variance, Third, Fourth, Fifth;
};

constexpr real ChiSeriesFromDf = 1000;

tChiCumulants FormChiCumulants(real df);

// The thread's last df's cumulants are kept: both limits of a case share them.
tChiCumulants ChiCumulants(real df)
{
    thread_local real lastDf = 0;
    thread_local tChiCumulants last{};
    if (df != lastDf) {
        last = FormChiCumulants(df);
        lastDf = df;
    }
    return last;
}

tChiCumulants FormChiCumulants(real df)
{
    tChiCumulants k;
    k.Mean = std::sqrt(2 / df) * std::exp(stats::LnGammaRatio(df / 2, 0.5L));
    if (df >= ChiSeriesFromDf) {
        const real h = 1 / df;
        k.Variance = h * (0.5L + h * (-0.125L + h * (-0.0625L + h * (5.0L / 128 + h * (23.0L / 256 - h * 53.0L / 1024)))));
        k.Third = h * h * (0.25L + h * (0.0625L + h * (-13.0L / 128 - h * 75.0L / 512)));
        k.Fourth = h * h * h * h * (3.0L / 16 + h * (3.0L / 16 - h * 45.0L / 128));
        k.Fifth = h * h * h * h * (-3.0L / 16 + h * (-9.0L / 64 + h * 345.0L / 512));
        return k;
    }
    const real m1 = k.Mean;
    const real e = 1 - m1 * m1;
    k.Variance = e;
    k.Third = m1 * (1 / df - 2 * e);
    k.Fourth = -2 / df + 4 * e + 4 * e / df - 6 * e * e;
    k.Fifth = m1 * (4 / df + 3 / (df * df) - 20 * e / df - 8 * e + 24 * e * e);
    return k;
}

// The start: the quantile of W = c Y - Z (mean c m1, variance s^2 = 1 + c^2 k2, and for
// r >= 3 the cumulants c^r k_r, Z adding none) by its expansion in cumulants to the third
// order, in the standardized cumulants g1 = c^3 k3 / s^3, g2 = c^4 k4 / s^4,
// g3 = c^5 k5 / s^5; G(c; nu, delta) = P(W >= delta) = p at W's (1 - p)-quantile, whence the
// signs of the terms odd in z = z_p. On the clinical grid the start is within 1.2e-5 of s of
// the root for half the limits (7.4e-5 without the third order, 4e-3 with the first alone).
real StartingNoncentrality(const tChiCumulants& k, real c, real s, real z)
{
    const real cs = c / s;
    const real g1 = cs * cs * cs * k.Third;
    const real g2 = cs * cs * cs * cs * k.Fourth;
    const real g3 = cs * cs * cs * cs * cs * k.Fifth;
    const real z2 = z * z;
    const real z3 = z2 * z;
    const real z4 = z2 * z2;
    const real w = -z + (z2 - 1) * g1 / 6 - (z3 - 3 * z) * g2 / 24 + (2 * z3 - 5 * z) * g1 * g1 / 36 +
                   (z4 - 6 * z2 + 3) * g3 / 120 - (z4 - 5 * z2 + 2) * g1 * g2 / 24 +
                   (12 * z4 - 53 * z2 + 17) * g1 * g1 * g1 / 324;
    return c * k.Mean + s * w;
}

class tLimitEquation {
public:
    tLimitEquation(real df, real c, real p)
        : Df(df), C(c), Upper(p > 0.5L), Target(p > 0.5L ? 1 - p : p), Distribution(SearchDistribution(df))
    {
        // Refuses an out-of-range df here, as a distribution constructed for the search would.
        Distribution.SetParameters(df, 0, 0);
    }
    // Rises with delta: p - G or U - (1 - p).
    real operator()(real delta)
    {
        if (std::fabs(delta) >= stats::LargeNoncentrality)
            return Beyond(delta);
        SetDelta(delta);
        if (Upper)
            return Distribution.UpperTail(C) - Target;
        return Target - Distribution.Cdf(C);
    }
    // The same with its derivative in delta (positive; a not-a-number where the
    // distribution does not form it), from the same pass over the series. With coarse, the
    // series may be summed in double to about 1e-12 (the distribution's coarse TailAndSlope):
    // a value that only places the next Newton point.
    // With curvature, also the second derivative in delta where the series forms it (a
    // not-a-number elsewhere).
    real operator()(real delta, real& slope, bool coarse = false, real* curvature = nullptr)
    {
        if (curvature != nullptr)
            *curvature = std::numeric_limits<real>::quiet_NaN();
        if (std::fabs(delta) >= stats::LargeNoncentrality) {
            if (ChiMixtureServes(delta)) {
                real tailSlope = 0;
                const real tail = stats::ChiMixtureTail(C, delta, Df, Upper, &tailSlope);
                slope = Upper ? tailSlope : -tailSlope;
                return Upper ? tail - Target : Target - tail;
            }
            slope = std::numeric_limits<real>::quiet_NaN();
            return Beyond(delta);
        }
        SetDelta(delta);
        real tailSlope = 0;
        real tailCurvature = 0;
        real sums = 0;
        real tail = Distribution.TailAndSlope(C, Upper, tailSlope, coarse, curvature != nullptr ? &tailCurvature : nullptr,
                                              &sums);
        slope = Upper ? tailSlope : -tailSlope;
        if (curvature != nullptr)
            *curvature = Upper ? tailCurvature : -tailCurvature;
        NoteCancellation(tail, sums);
        // A full value that may end the search, where its form cancels by more than
        // FullValueCancellationAtMost, is the distribution's own (see Value).
        if (!coarse && Cancellation > FullValueCancellationAtMost)
            tail = Upper ? Distribution.UpperTail(C) : Distribution.Cdf(C);
        return Upper ? tail - Target : Target - tail;
    }

    // The same to the search's level without the slope (the distribution's SearchTail, each
    // of its passes to the relative level given, from 1e-15 to 1e-12).
    real Value(real delta, real level)
    {
        if (std::fabs(delta) >= stats::LargeNoncentrality)
            return Beyond(delta);
        SetDelta(delta);
        // Where the series' form cancels, its sums are accurate to their level of the sum of
        // their magnitudes, not of the tail: the level is asked smaller by the cancellation
        // the last evaluation met, down to SearchTail's finest (1e-15 of sums near 0.1 was
        // 1e-11 of a tail of 1e-5 at nu = 1, c = -3000), and beyond
        // FullValueCancellationAtMost the value is the distribution's Cdf or UpperTail,
        // accurate to the extended rounding of the sums (integrated where they cancel further).
        const bool exact = Cancellation > FullValueCancellationAtMost;
        const real scaled = std::fmax(level / Cancellation, stats::FinestSearchLevel);
        real sums = 0;
        real tail = exact ? (Upper ? Distribution.UpperTail(C) : Distribution.Cdf(C))
                          : Distribution.SearchTail(C, Upper, scaled, &sums);
        if (!exact) {
            NoteCancellation(tail, sums);
            if (Cancellation > FullValueCancellationAtMost)  // cancelled more than the last one
                tail = Upper ? Distribution.UpperTail(C) : Distribution.Cdf(C);
        }
        return Upper ? tail - Target : Target - tail;
    }
    // The tail probability the root gives: p or 1 - p.
    real TargetProbability() const { return Target; }

private:
    // The cancellation of the last evaluation: the sum of the magnitudes of the series' parts
    // over the tail (1 where nothing cancels).
    void NoteCancellation(real tail, real sums)
    {
        Cancellation = std::isfinite(sums) && sums > tail && tail > 0 ? sums / tail : 1;
    }

    // The distribution at (nu, delta); a delta it holds already is kept (SetParameters would
    // form the same state again).
    void SetDelta(real delta)
    {
        if (delta == Delta)
            return;
        Distribution.SetParameters(Df, delta, 0);
        Delta = delta;
    }

    // The same beyond the series' range, from the mixture over the chi variable where nu is
    // large, otherwise from the mixture over the normal variable; both hold past the
    // distribution's parameter range too (the latter reflects a negative delta).
    real Beyond(real delta) const
    {
        if (ChiMixtureServes(delta)) {
            const real tail = stats::ChiMixtureTail(C, delta, Df, Upper, nullptr);
            return Upper ? tail - Target : Target - tail;
        }
        const real tail = delta > 0 ? stats::LargeNoncentralityTail(C, delta, Df, Upper)
                                    : stats::LargeNoncentralityTail(-C, -delta, Df, !Upper);
        return Upper ? tail - Target : Target - tail;
    }

    // The chi mixture's panels resolve Phi's step in v (about 1 / |c| wide) up to about
    // |c| = 1e8 (checked against the normal mixture up to 1e12 and nu from 60 to 2e9); far
    // beyond it the normal mixture serves, without the slope.
    bool ChiMixtureServes(real delta) const
    {
        return Df >= stats::ChiMixtureFromDf && std::fabs(delta) < ChiMixtureLargestDelta;
    }

    real Df;
    real C;
    bool Upper;
    real Target;
    stats::tNon_central_t_distribution& Distribution;
    real Delta = 0;         // the delta Distribution holds (the constructor sets 0)
    real Cancellation = 1;  // see NoteCancellation
};

// Whether the Halley step from a coarse evaluation may end the search with one full value at
// the same point instead of a step to a new point and a full value there. With n the Newton
// step -f / f' and k = f'' / (2 f'), Halley's step n / (1 + k n) leaves the root of the
// quadratic model off by about |n| (k n)^2, and the cubic term, the third derivative times
// n^3 / (6 f'), unresolved; that is taken at the spread's scale, |n|^3 / (6 s^2), as elsewhere
// in the search. The coarse slope's error moves the step by at most CoarseSlopeError of it.
// With the safety factor of the Newton steps the whole must be within a quarter of the
// tolerance; the full value's own error adds at most a sixteenth (ValueErrorShare).
bool HalleyFinishesHere(real newton, real k, real step, real spread, real tolerance)
{
    const real relative = k * newton;
    const real truncation = std::fabs(newton) * (relative * relative + newton * newton / (6 * spread * spread));
    return NewtonSafety * truncation + CoarseSlopeError * std::fabs(step) <= tolerance / 4;
}

// The search of NoncentralityForQuantile, under its fault scope.
real SolveForNoncentrality(real df, real c, real p)
{
    tLimitEquation f(df, c, p);
    const real rootN = std::sqrt(df + 1);

    // 1. Starting bracket from the normal approximation of c X / sqrt(nu) - Z.
    const tChiCumulants cumulants = ChiCumulants(df);
    const real spread = std::sqrt(1 + c * c * cumulants.Variance);
    const real z = stats::StandardNormalQuantile(p);
    const real start = StartingNoncentrality(cumulants, c, spread, z);
    const auto clamp = [](real delta) { return std::fmax(-LargestDelta, std::fmin(LargestDelta, delta)); };
    // 3. (used by both searches) The half width of the bracket, or the Newton step, that
    // changes the limit in percent by LimitTolerance relative at delta = b.
    // The last point's tolerance is kept: the steps ask it again at the same point.
    real lastPoint = std::numeric_limits<real>::quiet_NaN(), lastTolerance = 0;
    const auto toleranceAt = [rootN, &lastPoint, &lastTolerance](real b) {
        if (b == lastPoint)
            return lastTolerance;
        const real x = b / rootN;
        const real deltaScale = std::fmax(real{1}, std::fabs(b));
        // At and above the mean Phi(x) / phi(x) >= 1.25 e^(x^2 / 2) >= max(x, 1.25), so the
        // percent's scale is never the smaller there (and the ratio would overflow far out).
        // Below, where phi underflows, the ratio is 1 / |x| (Mills' ratio, to 1 / x^2).
        real scale = deltaScale;
        if (x < 0) {
            const real density = StandardNormalDensity(x);
            const real ratio = density > 0 ? StandardNormalLowerTail(x) / density : 1 / -x;
            scale = std::fmin(scale, rootN * ratio);
        }
        real tolerance = LimitTolerance * scale;
        const real floor = UlpFloor * std::fabs(b);
        if (!(tolerance > floor))
            tolerance = floor;
        lastPoint = b;
        lastTolerance = tolerance;
        return tolerance;
    };
    const real most = spread;  // the approximation is seldom off by more than its spread

    // At the range's end the answer is that end when every delta beyond it gives the same
    // double percentage; otherwise the noncentrality is out of the series' range.
    const auto atRangeEnd = [&](real end) {
        if (PercentSaturated(end / rootN))
            return end;
        stats::RaiseArgumentErrorIf(true, stats::IdArgumentTooLarge);
        return end;
    };

    // 2a. Halley's (or, without the second derivative, Newton's) method on the derivatives
    // the series gives with the value, kept inside the bracket its own points establish (f
    // rises with delta). A missing slope, a step leaving the bracket or a slow convergence
    // hands over to Brent's method below.
    // The evaluations are coarse (the series summed in double, to about 1e-12) while the
    // steps are long; such a value only places the next point. The search returns only after
    // a step formed from a full value:
    //   - at the same point, where the Halley step from the coarse evaluation is short enough
    //     that its own error is far below the tolerance (HalleyFinishesHere);
    //   - otherwise at the next point, once a Halley step is at most HalleyStepsDownTo of the
    //     spread (a Newton step CoarseStepsDownTo): the full value alone, with the coarse slope
    //     carried to the point by the second derivative; the search ends there when the
    //     error after its Newton step, about |f'' / (2 f')| h^2 plus the step times the
    //     slope's error, is far below the tolerance, and evaluates on otherwise. Without the
    //     second derivative, once two steps show the quadratic convergence, the error after a
    //     step h is about K h^2 with K = |h| / |h_previous|^2.
    // A coarse value of the wrong sign (only within its error of the root) leaves the root
    // outside the bracket; the search then ends in Brent's method, which evaluates in full.
    {
        real x = clamp(start);
        real slope = 0;
        real curvature = 0;
        bool coarse = true;
        real fx = f(x, slope, coarse, &curvature);
        // After a Halley step into the full evaluation: the curvature it used and the step.
        real lastCurvature = std::numeric_limits<real>::quiet_NaN();
        real below = -LargestDelta - 1;  // f < 0 here: the root lies above
        real above = LargestDelta + 1;   // f > 0 here: the root lies below
        real previousStep = 0;
        for (int iteration = 0; iteration < NewtonSteps; ++iteration) {
            if (fx == 0 && coarse) {
                coarse = false;
                fx = f(x, slope, coarse);
            }
            if (fx == 0)
                return x;
            if (fx < 0)
                below = x;
            else
                above = x;
            // The root lies beyond an end of the range.
            if ((x <= -LargestDelta && fx > 0) || (x >= LargestDelta && fx < 0))
                return atRangeEnd(x <= -LargestDelta ? -LargestDelta : LargestDelta);
            if (!std::isfinite(slope) || !(slope > 0))
                break;
            real step = -fx / slope;
            // Halley's step where the coarse pass formed the curvature: x - (f / f') / (1 -
            // f f'' / (2 f'^2)), cubically convergent, taken while its correction is moderate.
            bool halley = false;
            if (coarse && std::isfinite(curvature)) {
                const real correction = step * curvature / (2 * slope);
                if (std::fabs(correction) <= HalleyLargestCorrection) {
                    step /= 1 + correction;
                    halley = true;
                }
            }
            if (!(std::fabs(step) <= most))
                step = step > 0 ? most : -most;
            if (halley && HalleyFinishesHere(-fx / slope, curvature / (2 * slope), step, spread, toleranceAt(x))) {
                // The Halley step from this point's full value, on the coarse slope and
                // curvature: no evaluation at a new point.
                const real full = f.Value(x, slope * toleranceAt(x) / (ValueErrorShare * f.TargetProbability()));
                if (full == 0)
                    return x;
                real finish = -full / slope;
                finish /= 1 + finish * curvature / (2 * slope);
                const real end = clamp(x + finish);
                if ((full < 0 ? end >= x : end <= x) && end > below && end < above)
                    return end;
                break;  // a full value at odds with the coarse one: the bracketed search decides
            }
            const real next = clamp(x + step);
            if (!coarse) {
                const real tolerance = toleranceAt(x);
                if (std::fabs(step) <= tolerance / 4 && iteration > 0)
                    return next;
                if (std::isfinite(lastCurvature)) {
                    // After the Halley step: the error after this Newton step is about
                    // |f'' / (2 f')| h^2, plus the step times the slope's error, which is at
                    // most the whole first-order change f'' h_previous that the slope was
                    // carried forward by (far less, the second-order rest).
                    const real k = std::fabs(lastCurvature / (2 * slope));
                    const real slopeError = std::fabs(lastCurvature * previousStep / slope);
                    if (NewtonSafety * k * step * step + slopeError * std::fabs(step) <= tolerance / 4 &&
                        next > below && next < above)
                        return next;
                    lastCurvature = std::numeric_limits<real>::quiet_NaN();
                } else if (previousStep != 0 && std::fabs(step) < std::fabs(previousStep) / 16) {
                    const real k = std::fabs(step) / (previousStep * previousStep);
                    if (NewtonSafety * k * step * step <= tolerance / 4 && next > below && next < above)
                        return next;
                }
            }
            if (!(next > below && next < above) || next == x)
                break;
            previousStep = step;
            x = next;
            if (coarse && std::fabs(step) <= (halley ? HalleyStepsDownTo : CoarseStepsDownTo) * spread) {
                coarse = false;
                if (halley) {
                    // The slope carried to the new point to first order.
                    slope += curvature * step;
                    lastCurvature = curvature;
                }
                // The value to what the step needs: an error E moves the returned point by
                // E / slope, at most tolerance / 16 here (see ValueErrorShare).
                const real levelWanted = slope * toleranceAt(x) / (ValueErrorShare * f.TargetProbability());
                fx = f.Value(x, levelWanted);  // the slope stays the last coarse one
            } else {
                fx = f(x, slope, coarse, &curvature);
            }
        }
    }

    // 2b. Brent's method from the bracket of step 1.
    // A first point at the start and a second one step of the approximation's own slope,
    // phi(z_p) / s, away: near the root both, and for most cases already on either side.
    const real slope = StandardNormalDensity(z) / spread;
    real a = clamp(start);
    real fa = f(a);
    real step = -fa / slope;
    if (!(std::fabs(step) <= most))
        step = fa > 0 ? -most : most;
    if (std::fabs(step) < UlpFloor * std::fabs(a))
        step = fa > 0 ? -UlpFloor * std::fabs(a) : UlpFloor * std::fabs(a);
    real b = clamp(a + step);
    if (b == a)
        b = clamp(a - step);
    real fb = f(b);
    if (b < a) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    real width = b - a;
    while (fa > 0) {  // the root lies below a
        if (a <= -LargestDelta)
            return atRangeEnd(-LargestDelta);
        b = a;
        fb = fa;
        width *= 2;
        a = clamp(b - width);
        fa = f(a);
    }
    while (fb < 0) {  // the root lies above b
        if (b >= LargestDelta)
            return atRangeEnd(LargestDelta);
        a = b;
        fa = fb;
        width *= 2;
        b = clamp(a + width);
        fb = f(b);
    }
    if (fa == 0)
        return a;
    if (fb == 0)
        return b;

    // 2. Brent's method on [a, b] with the stopping rule of step 3. An interpolated
    // correction far below the tolerance ends the search without one more evaluation: its
    // own error is of the order of the correction times the bracket's width over the
    // spread s, so it needs a bracket within s.
    return stats::BrentRoot(f, a, fa, b, fb, toleranceAt, spread);
}

}  // namespace

real NoncentralityForQuantile(real df, real c, real p)
{
    stats::CheckBound(1302, p, 0);
    stats::CheckBound(stats::IdAtMost, p, 1);
    stats::RaiseArgumentErrorIf(!(p > 0 && p < 1), stats::IdAtMost);
    // The fault flags read once for the whole search instead of in each evaluation's
    // routines (some ninety reads a pair of limits, each waiting for the floating-point work
    // in flight): a fault anywhere in the search ends it here with the library's EMathError.
    stats::tFaultScope scope;
    return scope.Return(SolveForNoncentrality(df, c, p));
}
