#pragma once
// The power of the single-case test and the number of controls it needs (Power.h),
// described as an analysis ("power", Analysis.h). Inputs, in the window's order and with
// its captions: alpha (0.05 when not given), effect, n and target_power; n and
// target_power are each optional, and at least one must be given (its check across
// inputs). With n it gives the powers at that size (power_random_case, power_fixed_score,
// ceiling), with target_power the smallest sizes that reach it (n_random_case,
// n_fixed_score; nothing when not reachable), with both all five.
//
// The test is the one the single case runs in the direction of the effect: for a negative
// effect the test of a deficit, for a positive one the test of an excess (by symmetry its
// power is that of a deficit of the same size), or with the choice alternative two-sided
// the two-tailed test at level alpha (alpha / 2 in each tail). The JSON object holds the
// asked fields by name and the alternative. No Qt.
#include <array>
#include <string_view>

#include "Analysis.h"

inline constexpr std::array<std::string_view, 5> PowerFields = {"power_random_case", "power_fixed_score", "ceiling",
                                                                "n_random_case", "n_fixed_score"};
inline constexpr std::array<std::string_view, 6> PowerJsonKeys = {"power_random_case", "power_fixed_score",
                                                                  "ceiling",           "n_random_case",
                                                                  "n_fixed_score",     "alternative"};

// The choice of test: "one-sided" (the default) or "two-sided".
extern const AnalysisChoice PowerAlternative;

const Analysis& PowerAnalysis();
