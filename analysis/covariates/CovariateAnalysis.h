#pragma once
// The score allowing for covariates (Covariates.h) described as an analysis (Analysis.h):
// one description for each number of covariates k from 1 to MaxCovariates, since the shape
// takes a fixed list of numbers. Its inputs, in the covariates window's order: the test's
// mean, SD, sample size and the individual's score; for each covariate its control mean,
// control SD, the individual's value and its correlation with the test; then the
// correlation of each pair i < j, (1, 2), (1, 3), ..., (2, 3), ... Its fields are
// CovariateFields; its report is CovariateReportLines (with the sentence of
// CovariateSummary when the "sentence" option is 1); its JSON object has the fields, then
// level, interval and summary. It reads the single case's option names (level, interval,
// method, sentence); the Bayesian method is refused. No Qt.
#include <array>
#include <string_view>
#include <vector>

#include "Analysis.h"
#include "Covariates.h"

inline constexpr std::array<std::string_view, 12> CovariateFields = {
    "predicted",     "s_yx",      "df",        "t",           "one_tailed",   "two_tailed",
    "percent_below", "lower_pct", "upper_pct", "effect_size", "effect_lower", "effect_upper",
};

// The inputs that come before the covariates'.
inline constexpr int CovariateTestInputs = 4;
// Each covariate's inputs: mean, SD, the individual's value, correlation with the test.
inline constexpr int InputsPerCovariate = 4;

// The number of inputs with k covariates.
int CovariateInputCount(int k);

// The analysis's entries from the values of the inputs, in their order, and `options`;
// std::logic_error unless there are CovariateInputCount(k) values.
CovariateEntries CovariateEntriesFromValues(const std::vector<double>& values, int k, const CaseOptions& options);

// The description for k covariates, 1 <= k <= MaxCovariates; std::out_of_range otherwise.
// Input names: "mean", "sd", "n", "score", "covariate J mean", "covariate J sd",
// "covariate J value", "covariate J r", "covariate-correlation I,J".
const Analysis& CovariateAnalysis(int k);
