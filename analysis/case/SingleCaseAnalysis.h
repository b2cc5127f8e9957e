#pragma once
// The first analysis: one individual's score against a normative sample known by its mean,
// SD and size (SingleCase.h), the effect size of the score and the limits on it and on the
// percentage below the score at the chosen level and kind, classical or Bayesian
// (EffectSize.h), and the report of Report.h (its end under the options: OutcomeLines.h).
// No Qt.
#include <array>
#include <string_view>

#include "Analysis.h"
#include "CaseOptions.h"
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

// The result's fields: t and its two tail probabilities (always classical), the
// percentage below the score and its limits, the effect size z (classical) and its limits.
// With the Bayesian method the percentage and all four limits are the posterior ones. A
// limit is not available for a sample of 2, nor on the side a one-sided interval omits.
inline constexpr std::array<std::string_view, 9> SingleCaseFields = {
    "t",         "one_tailed", "two_tailed",  "percent_below", "lower_pct",
    "upper_pct", "effect_size", "effect_lower", "effect_upper",
};

// The names of the options the single case reads (AnalysisOptions); an absent name takes
// the default of CaseOptions and ReportOptions.
namespace SingleCaseOption {
inline constexpr std::string_view Level = "level";        // percent
inline constexpr std::string_view Interval = "interval";  // 0 two-sided, 1 lower, 2 upper
inline constexpr std::string_view Method = "method";      // 0 classical, 1 bayes
inline constexpr std::string_view Draws = "draws";
inline constexpr std::string_view Seed = "seed";
inline constexpr std::string_view EffectSizeLines = "effect_size_lines";  // 1: the report adds them
inline constexpr std::string_view Sentence = "sentence";                  // 1: the report adds it
// Also read: ThreadsOption (Analysis.h), the threads of one Bayesian estimate.
}  // namespace SingleCaseOption

// The options as named settings and back. Reading them back throws std::domain_error for
// a value no option can hold (an interval or method code other than those above, a seed
// or number of draws that is not a whole number in its type's range), so that the case is
// refused rather than another choice run; the ranges themselves are CheckCaseOptions'.
AnalysisOptions SingleCaseSettings(const ReportOptions& options);
ReportOptions SingleCaseReportOptions(const AnalysisOptions& settings);

const Analysis& SingleCaseAnalysis();

// The analysis of accepted values and, for a sample of three or more, the 95% limits,
// using `normal` (the standard normal) for Phi. Errors of the analysis (std::domain_error)
// and of the distribution library pass to the caller.
SingleCaseResult AnalyseWithLimits(double mean, double sd, double sampleSizeValue, double score,
                                   stats::tNormal_distribution& normal);
