// Power of the one-tailed single-case test, and the smallest number of controls for a
// target power. Each power is one lower tail of the non-central t at the alpha quantile of
// the central t; the ceiling is one lower tail of the normal.
//
// The search for the smallest n:
//   1. n = 2 reaches the target: done.
//   2. Otherwise, only when the power grows with n (a deficit, Delta < 0): double n from 2
//      until the power reaches the target (at most MaxControlsSearched),
//   3. then bisect between the last n that fell short and the first that reached it.
// For Delta >= 0 the power does not grow with n (it stays at alpha for the random case at
// Delta = 0 and falls otherwise), so only n = 2 can reach a target.
#include "Power.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "distrib.h"

using stats::real;

namespace {

bool IsWholeNumber(double x)
{
    return std::isfinite(x) && std::trunc(x) == x;
}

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

// The alpha quantile of t on n - 1 degrees of freedom.
real LowerCriticalT(double alpha, int32_t n)
{
    const stats::tT_distribution t(static_cast<real>(n - 1));
    return t.Quantile(alpha);
}

std::optional<int32_t> SmallestReaching(const std::function<double(int32_t)>& power, double target, bool grows)
{
    // 1. The smallest sample.
    if (power(2) >= target)
        return 2;
    if (!grows)
        return std::nullopt;
    // 2. Doubling.
    int32_t below = 2;
    int32_t reached = 4;
    while (power(reached) < target) {
        if (reached >= MaxControlsSearched)
            return std::nullopt;
        below = reached;
        reached = std::min(2 * reached, MaxControlsSearched);
    }
    // 3. Bisection: power(below) < target <= power(reached).
    while (reached - below > 1) {
        const int32_t mid = below + (reached - below) / 2;
        if (power(mid) >= target)
            reached = mid;
        else
            below = mid;
    }
    return reached;
}

}  // namespace

double PowerRandomCase(double alpha, int32_t n, double effect)
{
    const real nn = n;
    const real delta = effect / std::sqrt(1 + 1 / nn);
    const stats::tNon_central_t_distribution f(nn - 1, delta);
    return static_cast<double>(f.Cdf(LowerCriticalT(alpha, n)));
}

double PowerFixedScore(double alpha, int32_t n, double effect)
{
    const real nn = n;
    const stats::tNon_central_t_distribution f(nn - 1, effect * std::sqrt(nn));
    return static_cast<double>(f.Cdf(LowerCriticalT(alpha, n) * std::sqrt(nn + 1)));
}

double PowerCeiling(double alpha, double effect)
{
    const stats::tNormal_distribution normal(0, 1);
    return static_cast<double>(normal.Cdf(normal.Quantile(alpha) - effect));
}

std::variant<PowerResult, AnalysisRefusal> ComputePower(const PowerEntries& e)
{
    if (auto refusal = CheckAlpha(e.alpha))
        return *refusal;
    if (!IsWholeNumber(e.sampleSizeValue) || e.sampleSizeValue < 2 || e.sampleSizeValue >= 2147483648.0)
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
    const bool deficit = e.effect < 0;

    // The random case never passes its ceiling.
    if (e.target < r.ceiling) {
        r.n_random_case = SmallestReaching([&](int32_t n) { return PowerRandomCase(e.alpha, n, e.effect); },
                                           e.target, deficit);
        if (r.n_random_case)
            r.power_random_case = PowerRandomCase(e.alpha, *r.n_random_case, e.effect);
    }
    r.n_fixed_score = SmallestReaching([&](int32_t n) { return PowerFixedScore(e.alpha, n, e.effect); },
                                       e.target, deficit);
    if (r.n_fixed_score)
        r.power_fixed_score = PowerFixedScore(e.alpha, *r.n_fixed_score, e.effect);
    return r;
}
