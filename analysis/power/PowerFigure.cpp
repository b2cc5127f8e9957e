#include "PowerFigure.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A power curve runs to at least this many controls, and to this multiple of the largest
// sample size it marks; it is sampled at about PowerSamples sizes.
constexpr int32_t LeastPowerRange = 30;
constexpr double PowerRangeFactor = 1.6;
constexpr int PowerSamples = 90;

// The powers at n of the test in the direction of the effect: each tail's as that of a
// deficit (the effect's size below the mean); two-tailed, alpha / 2 in each tail and the
// other tail's power added (that of a deficit test of the opposite sign).
PowerPoint PointAt(int32_t n, double alpha, double effect, bool twoSided)
{
    const double size = std::fabs(effect);
    if (!twoSided)
        return {n, PowerRandomCase(alpha, n, -size), PowerFixedScore(alpha, n, -size)};
    const double tail = alpha / 2;
    return {n, PowerRandomCase(tail, n, -size) + PowerRandomCase(tail, n, size),
            PowerFixedScore(tail, n, -size) + PowerFixedScore(tail, n, size)};
}

}  // namespace

PowerFigure PowerCurveFigure(double alpha, double effect, const PowerResult* atSize, const ControlsResult* forTarget,
                             bool twoSided)
{
    PowerFigure f;
    f.alpha = alpha;
    f.effect = effect;
    f.title = std::string("Power of the ") + (twoSided ? "two" : "one") + "-tailed test (alpha " +
              FigureNumberText(alpha) + ", effect " + FigureNumberText(effect) + " SD)";
    int32_t largest = 2;
    if (atSize) {
        f.nGiven = atSize->n;
        f.ceiling = atSize->ceiling;
        largest = std::max(largest, atSize->n);
    }
    if (forTarget) {
        f.target = forTarget->target;
        f.ceiling = forTarget->ceiling;
        f.nRandomCase = forTarget->n_random_case;
        f.nFixedScore = forTarget->n_fixed_score;
        for (const std::optional<int32_t>& n : {forTarget->n_random_case, forTarget->n_fixed_score})
            if (n)
                largest = std::max(largest, *n);
    }
    const int32_t top = std::min<int32_t>(
        MaxControlsSearched,
        std::max<int32_t>(LeastPowerRange, static_cast<int32_t>(std::ceil(largest * PowerRangeFactor))));
    std::set<int32_t> sizes;
    for (int i = 0; i < PowerSamples; ++i)
        sizes.insert(2 + static_cast<int32_t>(std::lround(static_cast<double>(top - 2) * i / (PowerSamples - 1))));
    for (const std::optional<int32_t>& n : {f.nGiven, f.nRandomCase, f.nFixedScore})
        if (n)
            sizes.insert(*n);
    for (const int32_t n : sizes)
        f.points.push_back(PointAt(n, alpha, effect, twoSided));
    return f;
}
