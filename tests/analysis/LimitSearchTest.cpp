// The noncentrality search: it solves G(c; nu, delta) = p for every probability its
// callers use, checked against the library-independent mixture quadrature
// (NonCentralTMixture.h), and it gets there in a handful of evaluations of the
// distribution function (counted, not timed).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConfidenceLimits.h"
#include "NonCentralTMixture.h"
#include "distrib.h"

using stats::real;
using stats::tNon_central_t_distribution;

namespace {

// At the returned delta the mixture's G(c) equals p: to 1e-11 relative on the smaller side
// (the quadrature's own accuracy is near 1e-13 here), and delta falls as p rises.
TEST(LimitSearch, SolvesTheEquationForEveryProbability)
{
    const real dfs[] = {2, 9, 99, 999};
    const real statistics[] = {-30, -3, 0, 0.5L, 4, 25};
    const real probabilities[] = {0.005L, 0.025L, 0.05L, 0.5L, 0.95L, 0.975L, 0.995L};
    for (const real nu : dfs) {
        for (const real c : statistics) {
            real previous = INFINITY;
            for (const real p : probabilities) {
                SCOPED_TRACE("nu " + std::to_string(static_cast<double>(nu)) + ", c " +
                             std::to_string(static_cast<double>(c)) + ", p " + std::to_string(static_cast<double>(p)));
                const real delta = NoncentralityForQuantile(nu, c, p);
                const real g = test_support::MixtureCdf(nu, delta, c);
                const real smaller = std::min(p, 1 - p);
                EXPECT_LE(std::fabs(g - p), 1e-11L * smaller) << "G " << static_cast<double>(g);
                EXPECT_LT(delta, previous);
                previous = delta;
            }
        }
    }
}

// Far in the lower tail with c < 0: tiny p, where G changes by orders of magnitude across a
// bracket a spread wide (an interpolated correction from such points had ended the search at
// G = 1e-39 for p = 1e-20), and small nu, where the series' form cancels. The root to 1e-12 of
// itself. References: tests/support/tiny_probability_roots.py (mpmath, the mixture over the
// chi variable on 1,200 panels, 30 digits).
TEST(LimitSearch, FarInTheLowerTail)
{
    const struct {
        real nu, c, p, delta;
    } rows[] = {
        {2.0L, -20.0L, 1.0e-20L, 8.17867408337409369789066579086L},
        {0.5L, -13.0L, 1.0e-20L, 8.96314519171256443294790572072L},
        {0.5L, -5.0L, 1.0e-300L, 36.9666440963827707498154940833L},
        {19.0L, -40.0L, 1.0e-300L, 34.5124032376409660662454861063L},
        {2.0L, -160.0L, 1.0e-20L, 7.67672161148855884817294561328L},
        // One and 1.5 degrees of freedom: the series' lower tail cancels by thousands, and a
        // value to 1e-15 of its sums was 1e-11 of the tail.
        {1.0L, -3000.0L, 1.0e-5L, 1.38858939161414810269310179091L},
        {1.0L, -3.0L, 1.0e-5L, 3.60826988980933058996406715141L},
        {1.0L, -40.0L, 0.005L, 0.342938257179469040653610534398L},
        {1.5L, -160.0L, 1.0e-5L, 1.52681914030237264180636411325L},
    };
    for (const auto& row : rows) {
        const real delta = NoncentralityForQuantile(row.nu, row.c, row.p);
        EXPECT_LE(std::fabs(delta - row.delta), 1e-12L * row.delta)
            << "nu " << static_cast<double>(row.nu) << ", c " << static_cast<double>(row.c) << ", p "
            << static_cast<double>(row.p) << ": " << static_cast<double>(delta);
    }
}

// Over the grid n <= 1000, |score - mean| <= 10 SD, both limits of every case, the
// search needs few evaluations: "a handful", against the 25 to 30 of bisection to a 1e-6
// bracket.
TEST(LimitSearch, AHandfulOfEvaluationsPerLimit)
{
    auto& counts = tNon_central_t_distribution::EvaluationCounts;
    std::vector<uint64_t> perLimit;
    for (const int32_t n : {3, 5, 10, 30, 100, 300, 1000}) {
        for (const real z : {-10.0L, -3.0L, -1.0L, 0.0L, 0.5L, 2.0L, 6.0L, 10.0L}) {
            const real c = std::sqrt(static_cast<real>(n)) * z;
            for (const real p : {0.975L, 0.025L}) {
                const uint64_t before = counts.CdfCalls;
                NoncentralityForQuantile(n - 1, c, p);
                perLimit.push_back(counts.CdfCalls - before);
            }
        }
    }
    std::sort(perLimit.begin(), perLimit.end());
    const uint64_t median = perLimit[perLimit.size() / 2];
    const uint64_t worst = perLimit.back();
    std::printf("evaluations per limit over %zu limits: median %llu, worst %llu\n", perLimit.size(),
                static_cast<unsigned long long>(median), static_cast<unsigned long long>(worst));
    // Halley's steps from the cumulant start: two evaluations for most limits, three at most
    // here (the grid's worst needed 3 on the final tree; 6 leaves room without hiding a
    // return to the bracketed steps, which take 8 and more).
    EXPECT_LE(median, 3u);
    EXPECT_LE(worst, 6u);
}

}  // namespace
