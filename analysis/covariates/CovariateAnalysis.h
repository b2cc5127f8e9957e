#pragma once
// The score allowing for covariates ("covariates", Covariates.h) described as an analysis
// (Analysis.h). Its inputs, in the window's order: the test's mean, SD, sample size and the
// individual's score; then the group "covariate", 0 to MaxCovariates members, each with
// its control mean, control SD, the individual's value and its correlation with the test
// (covariate_J_mean, covariate_J_sd, covariate_J_value, covariate_J_r); then the
// correlation of each pair i < j, (1, 2), (1, 3), ..., (2, 3), ...
// (covariate_correlation_I_J). Its check across inputs: n above k + 1 and a positive
// definite correlation matrix. Its fields are CovariateFields; its report is
// CovariateReportLines (with the sentence of CovariateSummary under the sentence option);
// its JSON object has the fields, then level, interval and summary. It reads the level,
// the interval and the sentence. No Qt.
#include <array>
#include <string_view>
#include <vector>

#include "Analysis.h"
#include "Covariates.h"

inline constexpr std::array<std::string_view, 12> CovariateFields = {
    "predicted",     "s_yx",      "df",        "t",           "one_tailed",   "two_tailed",
    "percent_below", "lower_pct", "upper_pct", "effect_size", "effect_lower", "effect_upper",
};

inline constexpr std::array<std::string_view, 15> CovariateJsonKeys = {
    "predicted",     "s_yx",      "df",        "t",           "one_tailed",   "two_tailed",   "percent_below", "lower_pct",
    "upper_pct",     "effect_size", "effect_lower", "effect_upper", "level",    "interval",     "summary",
};

// The inputs that come before the covariates'.
inline constexpr int CovariateTestInputs = 4;
// Each covariate's inputs: mean, SD, the individual's value, correlation with the test.
inline constexpr int InputsPerCovariate = 4;

// The number of inputs with k covariates.
int CovariateInputCount(int k);

// The analysis's entries from the values of the inputs of k covariates, in their order,
// and `options`; std::logic_error unless there are CovariateInputCount(k) values.
CovariateEntries CovariateEntriesFromValues(const AnalysisValues& values, int k, const CaseOptions& options);

// The description: "covariates" with its group of up to MaxCovariates members.
const Analysis& CovariatesDescription();

// The description of a case with k covariates, 1 <= k <= MaxCovariates (WithMembers);
// std::out_of_range otherwise.
const Analysis& CovariateAnalysis(int k);
