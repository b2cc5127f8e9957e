#pragma once
// The first analysis: one individual's score against a normative sample known by its mean,
// SD and size (SingleCase.h), with the 95% limits on the percentage below the score
// (ConfidenceLimits.h) and the report of Report.h. No Qt.
#include <array>
#include <string_view>

#include "Analysis.h"
#include "SingleCase.h"

namespace stats {
class tNormal_distribution;
}

// The inputs in the order the worksheet shows and checks them.
inline constexpr std::array<AnalysisInput, 4> SingleCaseInputs = {{
    {"mean", "Mean of the control or normative sample:", EntryRule::AnyNumber},
    {"sd", "Standard deviation for the normative sample:", EntryRule::Positive},
    {"n", "Sample size of the normative sample:", EntryRule::WholeAboveOne},
    {"score", "Individual's test score:", EntryRule::AnyNumber},
}};

// The result's fields: t, its two tail probabilities, the percentage below the score and
// its 95% limits (not available for a sample of 2).
inline constexpr std::array<std::string_view, 6> SingleCaseFields = {
    "t", "one_tailed", "two_tailed", "percent_below", "lower_pct", "upper_pct",
};

const Analysis& SingleCaseAnalysis();

// The analysis of accepted values and, for a sample of three or more, the 95% limits,
// using `normal` (the standard normal) for Phi. Errors of the analysis (std::domain_error)
// and of the distribution library pass to the caller.
SingleCaseResult AnalyseWithLimits(double mean, double sd, double sampleSizeValue, double score,
                                   stats::tNormal_distribution& normal);
