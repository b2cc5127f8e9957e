#pragma once
// The power of the one-tailed single-case test at level alpha (a score below the controls)
// for an individual Delta control SDs from the control mean (negative for a deficit), and
// the smallest number of controls that reaches a target power. With t_alpha the alpha
// quantile of t on n - 1 degrees of freedom and F the non-central t distribution function:
//   the individual drawn from a population Delta SDs away:
//       power = F(t_alpha; n - 1, Delta / sqrt(1 + 1 / n)),
//     which levels off at the ceiling Phi(Phi^-1(alpha) - Delta) as n grows;
//   the individual's true score fixed Delta SDs away:
//       power = F(t_alpha sqrt(n + 1); n - 1, Delta sqrt(n)).
// No Qt.
#include <cstdint>
#include <optional>
#include <variant>

#include "EntryRules.h"

struct PowerEntries {
    double alpha = 0.05;          // in (0, 0.5]
    double sampleSizeValue = 0;   // n, a whole number of at least 2
    double effect = 0;            // Delta, in control SDs
};

struct PowerResult {
    int32_t n = 0;
    double alpha = 0;
    double effect = 0;
    double power_random_case = 0;
    double power_fixed_score = 0;
    double ceiling = 0;  // the random case's limit as n grows
};

// The two powers and the ceiling, or the refusal of the input ("alpha", "n", "effect")
// whose rule (PowerAnalysis.cpp's inputs) the value breaks, in the rule's words. Errors of
// the distribution library pass to the caller.
std::variant<PowerResult, Refusal> ComputePower(const PowerEntries& entries);

// The powers of one sample size, for entries already checked (an effect within its rule
// keeps the noncentrality, at most 1000 sqrt(2147483647), in the distribution's range).
double PowerRandomCase(double alpha, int32_t n, double effect);
double PowerFixedScore(double alpha, int32_t n, double effect);
// Phi(Phi^-1(alpha) - effect).
double PowerCeiling(double alpha, double effect);

struct ControlsEntries {
    double alpha = 0.05;   // in (0, 0.5]
    double effect = 0;     // Delta
    double target = 0.8;   // target power, in (0, 1)
};

// The largest sample size the search for a target power tries.
inline constexpr int32_t MaxControlsSearched = 100000;

struct ControlsResult {
    double alpha = 0;
    double effect = 0;
    double target = 0;
    double ceiling = 0;
    // The smallest n (>= 2) whose power reaches the target, or empty when none does:
    // for the random case when the target is at or above the ceiling, or needs more than
    // MaxControlsSearched controls; for the fixed true score when the target lies above the
    // highest power it reaches (see fixed_peak_n), or needs more than MaxControlsSearched
    // controls. Without a deficit (effect >= 0) only n = 2 is tried: the power does not
    // grow with n.
    std::optional<int32_t> n_random_case;
    std::optional<int32_t> n_fixed_score;
    // For a deficit smaller than the critical value (Phi^-1(alpha) <= effect < 0) the fixed
    // true score's power rises to a peak and falls towards 0 as n grows: the n of the peak
    // and its power.
    std::optional<int32_t> fixed_peak_n;
    std::optional<double> fixed_peak_power;
    // The power at that n.
    std::optional<double> power_random_case;
    std::optional<double> power_fixed_score;
};

// The smallest numbers of controls, or the refusal of the input ("alpha", "effect",
// "target_power") whose rule the value breaks, in the rule's words. The search follows the
// shape of each power as n grows (see the .cpp).
std::variant<ControlsResult, Refusal> ControlsForPower(const ControlsEntries& entries);
