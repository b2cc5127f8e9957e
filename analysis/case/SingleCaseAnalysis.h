#pragma once
// The single case ("case"), the first analysis: one individual's score against a normative sample known by its mean,
// SD and size (SingleCase.h), the effect size of the score and the limits on it and on the
// percentage below the score at the chosen level and kind, classical or Bayesian
// (EffectSize.h), and the report of Report.h (its end under the options: OutcomeLines.h).
// No Qt.
#include <array>
#include <string_view>

#include "Analysis.h"
#include "CaseOptions.h"
#include "SingleCase.h"

// The inputs in the order the worksheet shows and checks them.
inline constexpr std::array<AnalysisInput, 4> SingleCaseInputs = {{
    {"mean", "Mean of the control or normative sample:", EntryRule::AnyNumber},
    {"sd", "Standard deviation for the normative sample:", EntryRule::Positive},
    {"n", "Sample size of the normative sample:", EntryRule::SampleSize},
    {"score", "Individual's test score:", EntryRule::AnyNumber},
}};

// The result's fields: t and its two tail probabilities (always classical), the
// percentage below the score and its limits, the effect size z (classical) and its limits.
// With the Bayesian method the percentage and all four limits are the posterior ones. A
// limit is not available for a sample of 2, nor on the side a one-sided interval omits.
inline constexpr std::array<std::string_view, 9> SingleCaseFields = {
    "t",         "one_tailed", "two_tailed",  "percent_below", "lower_pct",
    "upper_pct", "effect_size", "effect_lower", "effect_upper",
};

// The JSON object's keys, in order (CaseJson.h).
inline constexpr std::array<std::string_view, 16> SingleCaseJsonKeys = {
    "t",           "df",           "one_tailed", "two_tailed", "percent_below", "lower_pct",
    "upper_pct",   "effect_size",  "effect_lower", "effect_upper", "level",     "interval",
    "method",      "draws",        "seed",       "summary",
};

const Analysis& SingleCaseAnalysis();
