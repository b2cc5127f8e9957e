#pragma once
// The difference between an individual's scores on two tasks (Difference.h) described as
// an analysis ("difference", Analysis.h). Its inputs, in the window's order: n, mean_x,
// sd_x, score_x, mean_y, sd_y, score_y, r, each with its rule (n a sample size, the SDs
// above 0, r a correlation) and, across them, n of at least 4. It reads the level, the
// method (classical or Bayesian) with its draws and seed, and the sentence; its own
// choices are the scale (standardized or raw), the prior of the Bayesian method
// (calibrated or standard) and, for each task, the side on which scores are impaired (low
// or high). Its fields are the numbers of its JSON object (DifferenceFields), in that
// object's order; the JSON object is DifferenceJson's. No Qt.
#include <array>
#include <string_view>

#include "Analysis.h"

inline constexpr std::array<std::string_view, 16> DifferenceFields = {
    "z_x",           "z_y",       "t_x",       "t_y",         "one_tailed_x", "one_tailed_y", "df",          "statistic",
    "one_tailed",    "two_tailed", "percent_below", "lower_pct", "upper_pct", "effect_size", "effect_lower", "effect_upper",
};

inline constexpr std::array<std::string_view, 24> DifferenceJsonKeys = {
    "z_x",           "z_y",       "t_x",       "t_y",         "one_tailed_x", "one_tailed_y", "df",          "statistic",
    "one_tailed",    "two_tailed", "percent_below", "lower_pct", "upper_pct", "effect_size", "effect_lower", "effect_upper",
    "dissociation",  "scale",     "method",    "prior",       "level",        "draws",        "seed",        "summary",
};

// The choices, each with its first value the default.
extern const AnalysisChoice DifferenceScaleChoice;      // scale: standardized | raw
extern const AnalysisChoice DifferencePriorChoice;      // prior: calibrated | standard
extern const AnalysisChoice DifferenceImpairedXChoice;  // impaired_x: low | high
extern const AnalysisChoice DifferenceImpairedYChoice;  // impaired_y: low | high

const Analysis& DifferenceAnalysis();
