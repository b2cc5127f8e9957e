// The noncentrality search decides its steps from one Cdf where that settles them, and
// computes the Quantile only near a tie. Its result must be exactly that of the search
// that computes the Quantile at every step: the same midpoints, bit for bit, over samples
// from 3 to 5000 and statistics from the mean out to 8 SD, both probabilities.
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ConfidenceLimits.h"
#include "distrib.h"

using stats::real;
using stats::tNon_central_t_distribution;

namespace {

std::string Full(real x)
{
    std::ostringstream s;
    s << std::setprecision(21) << x;
    return s.str();
}

TEST(LimitSearchShortcut, SameNoncentralityAsQuantileAtEveryStep)
{
    const int32_t sizes[] = {3, 4, 5, 7, 10, 20, 50, 100, 200, 500, 1000, 5000};
    // (score - mean) / SD: the mean itself, tiny and moderate distances, the clinical
    // range's end (4) and beyond it.
    const double distances[] = {0, 0.01, -0.01, 0.3, -0.3, 1, -1, 2.5, -2.5, 4, -4, 8, -8};
    auto& counts = tNon_central_t_distribution::EvaluationCounts;
    uint64_t shortcutCalls = 0;
    uint64_t referenceCalls = 0;
    for (const int32_t n : sizes) {
        for (const double z : distances) {
            const real c = std::sqrt(static_cast<real>(n)) * z;
            const real nu = n - 1;
            for (const real p : {0.975L, 0.025L}) {
                const uint64_t before = counts.CdfCalls;
                const real fast = NoncentralityForQuantile(nu, c, p);
                const uint64_t middle = counts.CdfCalls;
                const real reference = NoncentralityForQuantileByQuantiles(nu, c, p);
                shortcutCalls += middle - before;
                referenceCalls += counts.CdfCalls - middle;
                EXPECT_EQ(fast, reference) << "n = " << n << ", z = " << z << ", p = " << Full(p)
                                           << ": shortcut " << Full(fast) << ", quantiles " << Full(reference)
                                           << ", difference " << Full(fast - reference);
            }
        }
    }
    // The shortcut must actually save work: one Cdf per step against several per Quantile.
    EXPECT_LT(3 * shortcutCalls, referenceCalls) << shortcutCalls << " against " << referenceCalls;
}

}  // namespace
