// Power of the one-tailed single-case test, and the smallest number of controls for a
// target power. Each power is one lower tail of the non-central t at the alpha quantile of
// the central t; the ceiling is one lower tail of the normal.
//
// The search for the smallest n, by the shape of the power as a function of n:
// - Rising to a limit (the random case for a deficit, Delta < 0, towards the ceiling; the
//   fixed true score when Delta < Phi^-1(alpha), towards 1, since the statistic then tends
//   to Delta, beyond the critical value):
//     1. n = 2 reaches the target: done;
//     2. double n from 2 until the power reaches the target (at most MaxControlsSearched),
//     3. bisect between the last n that fell short and the first that reached it.
// - Rising to a peak, then falling towards 0 (the fixed true score when
//   Phi^-1(alpha) <= Delta < 0: the statistic tends to Delta, inside the critical value):
//     1. find the peak: double n while the power still grows, then a ternary search on the
//        integers of the last doubling's bracket;
//     2. a target above the peak's power is not reachable; otherwise bisect on the rising
//        side between 2 and the peak.
// - No deficit (Delta >= 0): the random case's power is alpha at Delta = 0 and falls with
//   n otherwise, the fixed score's falls: only n = 2 can reach a target.
// A scan of n = 2 to 1000 for alpha 0.01 to 0.5 and Delta -0.05 to -5 found these shapes.
#include "Power.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "EntryRules.h"
#include "NumberText.h"
#include "distrib.h"

using stats::real;

namespace {

std::optional<AnalysisRefusal> CheckAlpha(double alpha)
{
    if (!(alpha > 0 && alpha <= 0.5))
        return AnalysisRefusal{"The significance level alpha must lie above 0 and at most 0.5."};
    return std::nullopt;
}

std::optional<AnalysisRefusal> CheckEffect(double effect)
{
    if (!std::isfinite(effect))
        return AnalysisRefusal{"The effect (in control SDs) must be a finite number."};
    return std::nullopt;
}

// Below this probability the library's generic Quantile is not used for the normal: it
// takes a p within its tolerance of 0 (5e-12) for 0 and answers with the support's end, so
// every alpha up to about 5e-12 gave the same critical value (-2147483647). Above it that
// Quantile is exact to its tolerance and is kept.
constexpr real SmallestGenericNormalQuantile = 1e-10L;
// For the t the generic Quantile is kept down to this probability only: its search
// (and the t's Cdf) must not reach |x| of about sqrt(nu / 1e-19), where the incomplete
// beta function of the library does not return (nu = 1 at x = -3e9, alpha 2e-10; nu = 3
// at x = -5e9). At 1e-6 the quantile is at most 3.2e5 in size (nu = 1).
constexpr real SmallestGenericTQuantile = 1e-6L;
// Bisection stops when the bracket is this narrow relative to its end: a few units in the
// last place of a long double (64-bit significand, 1.1e-19), far below a double's.
constexpr real QuantileRelativeWidth = 4e-19L;
// Where z = nu / (x^2 + nu) is below this the t's lower tail is summed here (see
// TLowerTail); above it the library's Cdf serves (|x| below 1e6 sqrt(nu)).
constexpr real FarTailZ = 1e-12L;

using Tail = std::function<real(real)>;

// The p quantile of a lower tail for a small p:
// 1. the bracket: lowerTail(hi) >= p at the given start; lo doubles from it until
//    lowerTail(lo) < p (the lower tail falls at least as fast as a power of x, so this
//    ends within the exponent range of a long double);
// 2. bisection, the tail being monotone, until the bracket is QuantileRelativeWidth wide
//    relative to its end: the tail is computed directly, so every step is decided by a
//    correct comparison, however small p.
real TailQuantile(const Tail& lowerTail, real hi, real p)
{
    real lo = 2 * hi - 1;
    while (!(lowerTail(lo) < p)) {
        hi = lo;
        lo *= 2;
    }
    while (hi - lo > QuantileRelativeWidth * std::fabs(lo)) {
        const real mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi)
            break;  // the two ends are neighbours: nothing lies between
        if (lowerTail(mid) < p)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// P(T <= x) for x < 0 on nu degrees of freedom. Far out, I_z(a, 1/2) / 2 with a = nu / 2
// and z = nu / (x^2 + nu) by its series at small z,
//   I_z(a, b) = z^a (1 - z)^b / (a B(a, b)) sum_k (a + b)_k / (a + 1)_k z^k,
// each term z times the last (two terms give 24 digits at z = 1e-12); the prefix in
// logarithms, so that nothing underflows before the end (a tail of 1e-4000 is a long
// double). Elsewhere the library's Cdf.
real TLowerTail(const stats::tT_distribution& t, real nu, real x)
{
    const real z = nu / (x * x + nu);
    if (!(z < FarTailZ))
        return t.Cdf(x);
    const real a = nu / 2;
    const real b = 0.5L;
    real sum = 1;
    real term = 1;
    for (int k = 0; term > std::numeric_limits<real>::epsilon() * sum / 16; ++k) {
        term *= (a + b + k) / (a + 1 + k) * z;
        sum += term;
    }
    const real logBeta = std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b);
    return std::exp(a * std::log(z) + b * std::log1p(-z) - std::log(a) - logBeta) * sum / 2;
}

real LowerNormalQuantile(const stats::tNormal_distribution& normal, real p)
{
    if (p >= SmallestGenericNormalQuantile)
        return normal.Quantile(p);
    return TailQuantile([&](real x) { return normal.Cdf(x); }, normal.Quantile(SmallestGenericNormalQuantile), p);
}

// The alpha quantile of t on n - 1 degrees of freedom.
real LowerCriticalT(double alpha, int32_t n)
{
    const real nu = static_cast<real>(n - 1);
    const stats::tT_distribution t(nu);
    if (alpha >= SmallestGenericTQuantile)
        return t.Quantile(alpha);
    return TailQuantile([&](real x) { return TLowerTail(t, nu, x); }, t.Quantile(SmallestGenericTQuantile), alpha);
}

// The largest noncentrality the non-central t takes (the library's HugeValue).
constexpr real LargestNoncentrality = 2147483647.0L;

// The non-central t for a power, or a refusal that names the effect, the number of controls
// and the bound when the noncentrality lies beyond what the distribution takes.
stats::tNon_central_t_distribution PowerDistribution(int32_t n, double effect, real delta)
{
    if (!(std::fabs(delta) <= LargestNoncentrality))
        throw std::domain_error("The effect is too large to analyse: with " + std::to_string(n) +
                                " controls an effect of " + RoundTripNumber(effect) +
                                " SDs gives a noncentrality of " + RoundTripNumber(static_cast<double>(delta)) +
                                ", and the power can be computed only up to 2147483647 in size.");
    return stats::tNon_central_t_distribution(static_cast<real>(n) - 1, delta);
}

using PowerOfN = std::function<double(int32_t)>;

// `power` computed once for each n: the searches below ask again for n they have evaluated
// (a bracket's ends, the best n so far, the n found).
PowerOfN ComputedOnce(PowerOfN power)
{
    return [power = std::move(power), values = std::map<int32_t, double>{}](int32_t n) mutable {
        const auto [at, added] = values.try_emplace(n);
        if (added)
            at->second = power(n);
        return at->second;
    };
}

// Smallest n in (below, reached] with power(n) >= target, given power(below) < target <=
// power(reached) and the power rising in between.
int32_t Bisect(const PowerOfN& power, double target, int32_t below, int32_t reached)
{
    while (reached - below > 1) {
        const int32_t mid = below + (reached - below) / 2;
        if (power(mid) >= target)
            reached = mid;
        else
            below = mid;
    }
    return reached;
}

// For a power that rises with n towards its limit.
std::optional<int32_t> SmallestOnRise(const PowerOfN& power, double target)
{
    if (power(2) >= target)
        return 2;
    int32_t below = 2;
    int32_t reached = 4;
    while (power(reached) < target) {
        if (reached >= MaxControlsSearched)
            return std::nullopt;
        below = reached;
        reached = std::min(2 * reached, MaxControlsSearched);
    }
    return Bisect(power, target, below, reached);
}

// The n (2 to MaxControlsSearched) of the largest power, for a power that rises to one peak
// and then falls.
int32_t PeakOf(const PowerOfN& power)
{
    // 1. Doubling: the peak lies in [lo, hi] once power(mid) >= power(hi).
    int32_t lo = 2;
    int32_t mid = 3;
    int32_t hi = 4;
    while (hi < MaxControlsSearched && power(hi) > power(mid)) {
        lo = mid;
        mid = hi;
        hi = std::min(2 * hi, MaxControlsSearched);
    }
    // 2. Ternary search on the integers of [lo, hi].
    while (hi - lo > 2) {
        const int32_t a = lo + (hi - lo) / 3;
        const int32_t b = hi - (hi - lo) / 3;
        if (power(a) < power(b))
            lo = a + 1;
        else
            hi = b;
    }
    int32_t best = lo;
    for (int32_t n = lo + 1; n <= hi; ++n)
        if (power(n) > power(best))
            best = n;
    return best;
}

}  // namespace

double PowerRandomCase(double alpha, int32_t n, double effect)
{
    const real nn = n;
    const real delta = effect / std::sqrt(1 + 1 / nn);
    const stats::tNon_central_t_distribution f = PowerDistribution(n, effect, delta);
    return static_cast<double>(f.Cdf(LowerCriticalT(alpha, n)));
}

double PowerFixedScore(double alpha, int32_t n, double effect)
{
    const real nn = n;
    const stats::tNon_central_t_distribution f = PowerDistribution(n, effect, effect * std::sqrt(nn));
    return static_cast<double>(f.Cdf(LowerCriticalT(alpha, n) * std::sqrt(nn + 1)));
}

double PowerCeiling(double alpha, double effect)
{
    const stats::tNormal_distribution normal(0, 1);
    return static_cast<double>(normal.Cdf(LowerNormalQuantile(normal, alpha) - effect));
}

std::variant<PowerResult, AnalysisRefusal> ComputePower(const PowerEntries& e)
{
    if (auto refusal = CheckAlpha(e.alpha))
        return *refusal;
    if (!WholeIn(e.sampleSizeValue, 2, 2147483647.0))
        return AnalysisRefusal{"The number of controls must be a whole number of at least 2."};
    if (auto refusal = CheckEffect(e.effect))
        return *refusal;

    PowerResult r;
    r.n = static_cast<int32_t>(e.sampleSizeValue);
    r.alpha = e.alpha;
    r.effect = e.effect;
    r.power_random_case = PowerRandomCase(e.alpha, r.n, e.effect);
    r.power_fixed_score = PowerFixedScore(e.alpha, r.n, e.effect);
    r.ceiling = PowerCeiling(e.alpha, e.effect);
    return r;
}

std::variant<ControlsResult, AnalysisRefusal> ControlsForPower(const ControlsEntries& e)
{
    if (auto refusal = CheckAlpha(e.alpha))
        return *refusal;
    if (!(e.target > 0 && e.target < 1))
        return AnalysisRefusal{"The target power must lie strictly between 0 and 1."};
    if (auto refusal = CheckEffect(e.effect))
        return *refusal;

    ControlsResult r;
    r.alpha = e.alpha;
    r.effect = e.effect;
    r.target = e.target;
    r.ceiling = PowerCeiling(e.alpha, e.effect);

    const PowerOfN randomCase = ComputedOnce([&](int32_t n) { return PowerRandomCase(e.alpha, n, e.effect); });
    const PowerOfN fixedScore = ComputedOnce([&](int32_t n) { return PowerFixedScore(e.alpha, n, e.effect); });
    if (e.effect < 0) {
        // The random case never passes its ceiling.
        if (e.target < r.ceiling)
            r.n_random_case = SmallestOnRise(randomCase, e.target);
        const stats::tNormal_distribution normal(0, 1);
        if (e.effect < LowerNormalQuantile(normal, e.alpha)) {
            r.n_fixed_score = SmallestOnRise(fixedScore, e.target);
        } else {
            const int32_t peak = PeakOf(fixedScore);
            r.fixed_peak_n = peak;
            r.fixed_peak_power = fixedScore(peak);
            if (*r.fixed_peak_power >= e.target)
                r.n_fixed_score = fixedScore(2) >= e.target ? 2 : Bisect(fixedScore, e.target, 2, peak);
        }
    } else {
        if (randomCase(2) >= e.target)
            r.n_random_case = 2;
        if (fixedScore(2) >= e.target)
            r.n_fixed_score = 2;
    }
    if (r.n_random_case)
        r.power_random_case = randomCase(*r.n_random_case);
    if (r.n_fixed_score)
        r.power_fixed_score = fixedScore(*r.n_fixed_score);
    return r;
}
