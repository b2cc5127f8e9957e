#pragma once
// The power of the one-tailed single-case test and the number of controls it needs
// (Power.h), described as analyses (Analysis.h). Three questions, each one description:
//   at a size    inputs alpha, effect, n;             fields power_random_case,
//                                                      power_fixed_score, ceiling
//   for a target inputs alpha, effect, target-power;  fields n_random_case, n_fixed_score
//                                                      (nothing when not reachable)
//   both         inputs alpha, effect, n, target-power; the fields of both
// The inputs come in the power window's order and with its captions, so that a report reads
// the same from either. The JSON object of each is its fields by name. No options are read.
// No Qt.
#include <string_view>

#include "Analysis.h"

// The significance level when none is given, as an entry's text.
inline constexpr std::string_view DefaultAlphaEntry = "0.05";

// The description for the question asked: the powers at a sample size, the smallest sample
// sizes for a target power, or both (at least one must be asked; std::invalid_argument
// otherwise).
const Analysis& PowerAnalysis(bool atSize, bool forTarget);
