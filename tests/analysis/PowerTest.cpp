// Tests of the power of the one-tailed single-case test and of the number of controls for
// a target power.
//
// Sources of the expected numbers:
// - the worked examples published with the analysis (alpha 0.05, a deficit of 2 SDs), to
//   the three decimals they give;
// - CovariatePowerReferences.h: 30-digit values from python3-mpmath (t_alpha by Newton on
//   the incomplete beta, the non-central t by quadrature over the chi-square variable
//   checked by a second route; tests/support/covariate_power_references.py);
// - a seeded simulation of the two situations the formulas describe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>

#include "CovariatePowerReferences.h"
#include "CovariatePublishedDigits.h"
#include "EdgeNumberReferences.h"
#include "Power.h"
#include "RelativeCheck.h"

namespace {

PowerResult Power(double alpha, double n, double effect)
{
    auto outcome = ComputePower({alpha, n, effect});
    if (const auto* refusal = std::get_if<AnalysisRefusal>(&outcome))
        ADD_FAILURE() << "refused: " << refusal->message;
    return std::get<PowerResult>(outcome);
}

TEST(Power, WorkedExamples)
{
    // alpha 0.05, Delta -2: random case at n = 5, 10, 20, 50; the ceiling; the fixed true
    // score at n = 20. Each to the three decimals given.
    for (const PublishedPower& row : PublishedPowers) {
        const PowerResult r = Power(0.05, row.n, -2);
        EXPECT_NEAR(r.power_random_case, row.randomCase, 0.0005) << "n = " << row.n;
        EXPECT_NEAR(r.ceiling, PublishedCeiling, 0.0005);
    }
    EXPECT_NEAR(Power(0.05, PublishedFixedScoreN, -2).power_fixed_score, PublishedFixedScorePower, 0.0005);
}

TEST(Power, RandomCaseAndCeilingAgainstThirtyDigitReferences)
{
    constexpr long double Tolerance = 1e-9L;
    for (const PowerReference& ref : PowerReferences) {
        SCOPED_TRACE(ref.name);
        const PowerResult r = Power(ref.alpha, ref.n, ref.effect);
        EXPECT_TRUE(Relative(r.power_random_case, ref.power_random_case, Tolerance)) << "random case";
        EXPECT_TRUE(Relative(r.ceiling, ref.ceiling, Tolerance)) << "ceiling";
    }
}

// The fixed true score's power reaches far into the lower tail of the non-central t (down
// to 4e-12 among the references): relative accuracy there needs that tail computed
// without cancellation.
TEST(Power, FixedScoreAgainstThirtyDigitReferences)
{
    constexpr long double Tolerance = 1e-9L;
    for (const PowerReference& ref : PowerReferences) {
        SCOPED_TRACE(ref.name);
        const PowerResult r = Power(ref.alpha, ref.n, ref.effect);
        EXPECT_TRUE(Relative(r.power_fixed_score, ref.power_fixed_score, Tolerance)) << "fixed score";
    }
}

// The smallest n: the reference's n, where the reference power at n - 1 falls short of
// the target and the one at n reaches it.
TEST(Power, SmallestNumberOfControls)
{
    for (const ControlsReference& ref : ControlsReferences) {
        SCOPED_TRACE(ref.name);
        ASSERT_TRUE(ref.n_random_case == 2 || ref.below_random_case < ref.target);
        ASSERT_GE(ref.at_random_case, ref.target);
        ASSERT_TRUE(ref.n_fixed_score == 2 || ref.below_fixed_score < ref.target);
        ASSERT_GE(ref.at_fixed_score, ref.target);

        auto outcome = ControlsForPower({ref.alpha, ref.effect, ref.target});
        ASSERT_TRUE(std::holds_alternative<ControlsResult>(outcome));
        const ControlsResult& r = std::get<ControlsResult>(outcome);
        ASSERT_TRUE(r.n_random_case.has_value());
        ASSERT_TRUE(r.n_fixed_score.has_value());
        EXPECT_EQ(*r.n_random_case, ref.n_random_case);
        EXPECT_EQ(*r.n_fixed_score, ref.n_fixed_score);
        EXPECT_TRUE(Relative(*r.power_random_case, ref.at_random_case, 1e-9L));
        EXPECT_TRUE(Relative(*r.power_fixed_score, ref.at_fixed_score, 1e-9L));
    }
}

TEST(Power, TargetAtOrAboveTheCeilingIsNotReachable)
{
    // alpha 0.05, Delta -2: the random case levels off at 0.639 (worked example), so 0.65
    // is out of reach for it, while the fixed true score reaches it (0.758 at n = 20).
    auto outcome = ControlsForPower({0.05, -2, 0.65});
    ASSERT_TRUE(std::holds_alternative<ControlsResult>(outcome));
    const ControlsResult& r = std::get<ControlsResult>(outcome);
    EXPECT_NEAR(r.ceiling, 0.639, 0.0005);
    EXPECT_FALSE(r.n_random_case.has_value());
    ASSERT_TRUE(r.n_fixed_score.has_value());
    EXPECT_LE(*r.n_fixed_score, 20);
}

// A deficit inside the critical value (Phi^-1(0.05) = -1.645 < Delta = -1.5): with the
// true score fixed, the statistic tends to Delta as n grows, so the test rejects ever more
// rarely and the power rises to a peak, then falls. A target above the peak is refused, one
// below it is met on the rising side: power(n - 1) < target <= power(n), n below the peak.
TEST(Power, FixedScoreInsideTheCriticalValuePeaks)
{
    auto high = std::get<ControlsResult>(ControlsForPower({0.05, -1.5, 0.3}));
    ASSERT_TRUE(high.fixed_peak_n && high.fixed_peak_power);
    const int32_t peak = *high.fixed_peak_n;
    EXPECT_LT(*high.fixed_peak_power, 0.3);
    EXPECT_FALSE(high.n_fixed_score.has_value());
    EXPECT_GE(*high.fixed_peak_power, PowerFixedScore(0.05, peak - 1, -1.5));
    EXPECT_GE(*high.fixed_peak_power, PowerFixedScore(0.05, peak + 1, -1.5));
    EXPECT_LT(PowerFixedScore(0.05, 1000, -1.5), *high.fixed_peak_power / 10);  // falling away
    // The random case still rises towards its ceiling Phi(-1.645 + 1.5) = 0.442.
    ASSERT_TRUE(high.n_random_case.has_value());

    auto low = std::get<ControlsResult>(ControlsForPower({0.05, -1.5, 0.2}));
    ASSERT_TRUE(low.n_fixed_score.has_value());
    const int32_t n = *low.n_fixed_score;
    EXPECT_LT(n, peak);
    EXPECT_GE(PowerFixedScore(0.05, n, -1.5), 0.2);
    if (n > 2) {
        EXPECT_LT(PowerFixedScore(0.05, n - 1, -1.5), 0.2);
    }
}

TEST(Power, NoDeficitReachesOnlyWhatTwoControlsReach)
{
    // Delta = 0: the random case's power is alpha at every n (the statistic is central t),
    // so a target below alpha is met by n = 2 and one above it never.
    const PowerResult atZero = Power(0.05, 17, 0);
    EXPECT_TRUE(Relative(atZero.power_random_case, 0.05L, 1e-10L));
    auto below = std::get<ControlsResult>(ControlsForPower({0.05, 0, 0.04}));
    ASSERT_TRUE(below.n_random_case.has_value());
    EXPECT_EQ(*below.n_random_case, 2);
    auto above = std::get<ControlsResult>(ControlsForPower({0.05, 0, 0.06}));
    EXPECT_FALSE(above.n_random_case.has_value());
    EXPECT_FALSE(above.n_fixed_score.has_value());
}

TEST(Power, RefusesEntriesItCannotUse)
{
    struct Row {
        const char* name;
        PowerEntries entries;
        const char* message;
    };
    const Row rows[] = {
        {"alpha 0", {0, 10, -2}, "alpha"},
        {"alpha negative", {-0.05, 10, -2}, "alpha"},
        {"alpha above 0.5", {0.51, 10, -2}, "alpha"},
        {"alpha not a number", {NAN, 10, -2}, "alpha"},
        {"n = 1", {0.05, 1, -2}, "at least 2"},
        {"n not whole", {0.05, 10.5, -2}, "at least 2"},
        {"effect infinite", {0.05, 10, -INFINITY}, "effect"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto outcome = ComputePower(row.entries);
        ASSERT_TRUE(std::holds_alternative<AnalysisRefusal>(outcome));
        EXPECT_NE(std::get<AnalysisRefusal>(outcome).message.find(row.message), std::string::npos);
    }
    // alpha = 0.5 is the largest accepted.
    EXPECT_TRUE(std::holds_alternative<PowerResult>(ComputePower({0.5, 10, -2})));

    struct TargetRow {
        const char* name;
        ControlsEntries entries;
        const char* message;
    };
    const TargetRow targets[] = {
        {"target 0", {0.05, -2, 0}, "target power"},
        {"target 1", {0.05, -2, 1}, "target power"},
        {"target above 1", {0.05, -2, 1.2}, "target power"},
        {"alpha 0.6", {0.6, -2, 0.8}, "alpha"},
        {"effect not a number", {0.05, NAN, 0.8}, "effect"},
    };
    for (const TargetRow& row : targets) {
        SCOPED_TRACE(row.name);
        auto outcome = ControlsForPower(row.entries);
        ASSERT_TRUE(std::holds_alternative<AnalysisRefusal>(outcome));
        EXPECT_NE(std::get<AnalysisRefusal>(outcome).message.find(row.message), std::string::npos);
    }
}

// The two situations simulated at n = 10, alpha 0.05, Delta -2: controls drawn from N(0, 1)
// (their mean ~ N(0, 1/n), (n - 1) s^2 ~ chi-square(n - 1)), the individual either drawn
// from N(Delta, 1) or fixed at Delta; the test rejects when
// (y - mean) / (s sqrt(1 + 1/n)) < t_{0.05, 9} = -1.833113 (t table, 95th percentile of t
// with 9 degrees of freedom, 1.8331129). 400000 draws each, seed fixed; the simulated
// power must lie within 4 standard errors of the formula's.
TEST(Power, FormulasAgreeWithSimulation)
{
    constexpr int n = 10;
    constexpr double effect = -2;
    constexpr double criticalT = -1.8331129326536335;
    constexpr int draws = 400000;
    std::mt19937_64 engine(20261216);
    std::normal_distribution<double> standardNormal(0, 1);
    std::chi_squared_distribution<double> chiSquare(n - 1);
    int rejectedRandom = 0;
    int rejectedFixed = 0;
    for (int i = 0; i < draws; ++i) {
        const double mean = standardNormal(engine) / std::sqrt(double{n});
        const double s = std::sqrt(chiSquare(engine) / (n - 1));
        const double scale = s * std::sqrt(1 + 1.0 / n);
        const double drawn = effect + standardNormal(engine);
        if ((drawn - mean) / scale < criticalT)
            ++rejectedRandom;
        if ((effect - mean) / scale < criticalT)
            ++rejectedFixed;
    }
    const PowerResult r = Power(0.05, n, effect);
    const auto check = [&](int rejected, double formula, const char* what) {
        const double simulated = static_cast<double>(rejected) / draws;
        const double standardError = std::sqrt(formula * (1 - formula) / draws);
        EXPECT_LT(std::fabs(simulated - formula), 4 * standardError)
            << what << ": simulated " << simulated << ", formula " << formula;
    };
    check(rejectedRandom, r.power_random_case, "random case");
    check(rejectedFixed, r.power_fixed_score, "fixed score");
}

}  // namespace

namespace {

// The power at a significance level far below the library's quantile tolerance (5e-12),
// against EdgeNumberReferences.h (the same routes at 80 digits). The generic quantile took
// every alpha below about 5e-12 for 0 and gave the same garbage for all of them (8.8e-236
// at alpha 1e-12, n 30, Delta -10, and a ceiling of 0).
TEST(Power, TinyAlphaAgainstThirtyDigitReferences)
{
    constexpr long double Tolerance = 1e-9L;
    for (const PowerReference& ref : TinyAlphaPowerReferences) {
        SCOPED_TRACE(ref.name);
        const PowerResult r = Power(ref.alpha, ref.n, ref.effect);
        EXPECT_TRUE(Relative(r.power_random_case, ref.power_random_case, Tolerance)) << "random case";
        EXPECT_TRUE(Relative(r.power_fixed_score, ref.power_fixed_score, Tolerance)) << "fixed score";
        EXPECT_TRUE(Relative(r.ceiling, ref.ceiling, Tolerance)) << "ceiling";
    }
    // Reachable: the random case's power at n = 60 (0.8037, above) is a reference row, and
    // the fixed score's at 53 is above 0.8 as well (the search finds the smallest).
    const auto outcome = ControlsForPower({1e-12, -10, 0.8});
    const ControlsResult& c = std::get<ControlsResult>(outcome);
    ASSERT_TRUE(c.n_random_case.has_value());
    ASSERT_TRUE(c.n_fixed_score.has_value());
    EXPECT_LE(*c.n_random_case, 60);
    EXPECT_GE(*c.power_random_case, 0.8);
    EXPECT_LT(PowerRandomCase(1e-12, *c.n_random_case - 1, -10), 0.8);
    EXPECT_GE(*c.power_fixed_score, 0.8);
    EXPECT_LT(PowerFixedScore(1e-12, *c.n_fixed_score - 1, -10), 0.8);
}

// Identities that hold for every alpha the rule accepts, down to the smallest double: with
// no effect the random case's power is alpha itself (the statistic is then central t), and
// so is the ceiling (Phi(Phi^-1(alpha))). n = 4 at alpha 1e-321 never returned while the
// critical value came from the library's t distribution function, whose incomplete beta
// does not return near |x| = 5e9 on 3 degrees of freedom.
TEST(Power, AtNoEffectThePowerIsAlphaForEveryAcceptedAlpha)
{
    for (const double alpha : {0.05, 1e-7, 1e-11, 4e-12, 1e-12, 1e-30, 1e-100, 1e-300, 1e-321, 5e-324}) {
        for (const int n : {2, 3, 4, 5, 30}) {
            SCOPED_TRACE("alpha " + std::to_string(alpha) + ", n " + std::to_string(n));
            const PowerResult r = Power(alpha, n, 0);
            // A subnormal alpha holds fewer digits: compare to its spacing there.
            const double tolerance = std::max(alpha * 1e-12, 5e-324 * 4);
            EXPECT_NEAR(r.power_random_case, alpha, tolerance);
            EXPECT_NEAR(r.ceiling, alpha, tolerance);
        }
    }
}

// A noncentrality beyond what the non-central t takes: the refusal names the effect, the
// number of controls and the bound, not the library's "Parameter 2 must be less than".
TEST(Power, AnEffectBeyondTheNoncentralityBoundIsRefusedInItsOwnWords)
{
    try {
        (void)ComputePower({0.05, 10, 1e9});
        ADD_FAILURE() << "no refusal";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "The effect is too large to analyse: with 10 controls an effect of 1e+09 SDs gives a "
                               "noncentrality of 3162277660.1683793, and the power can be computed only up to "
                               "2147483647 in size.");
    }
}

}  // namespace
