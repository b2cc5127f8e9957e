#pragma once
// The plain-text reports of the score allowing for covariates and of the power of the
// one-tailed test, in the style of the single-case report: the separator when the viewer
// already holds text, the program's title, the analysis's heading, the inputs as the user
// typed them, and the outputs. Lists of lines without terminators. No Qt.
#include <string>
#include <vector>

#include "Covariates.h"
#include "Power.h"
#include "Report.h"

// " 95% lower confidence limit", " 90% one-sided upper confidence limit", ... : the level
// as typed in percent (no trailing zeros) and the kind of interval.
std::string LimitName(const CaseOptions& choice, bool lower);

std::vector<std::string> CovariateReportLines(bool memoNotEmpty, const std::vector<ReportInput::Slot>& inputs,
                                              const CovariateResult& result);

// One sentence to quote, in the style of the field's journals, e.g. "The individual's score
// (30) is below the score predicted from 1 covariate (42.50; n = 30, s_yx = 8.81);
// t(28) = -1.35, p = .095, one-tailed; effect size z = -1.42, 95% CI [-2.16, -0.66]; an
// estimated 9.46% of the control population would score lower (95% CI 1.54% to 25.51%)."
// p without a leading zero, "p < .001" below 0.001; the level and kind of interval as
// chosen; without limits (one degree of freedom) the intervals are left out.
std::string CovariateSummary(double score, const CovariateResult& result);

// The powers at one sample size and the smallest sample sizes for a target power.
std::vector<std::string> PowerReportLines(bool memoNotEmpty, const std::vector<ReportInput::Slot>& inputs,
                                          const PowerResult& power, const ControlsResult& controls);

// Either half alone, under the same heading: the powers at one sample size, or the smallest
// sample sizes for a target power.
std::vector<std::string> PowerAtSizeReportLines(bool memoNotEmpty, const std::vector<ReportInput::Slot>& inputs,
                                                const PowerResult& power);
std::vector<std::string> ControlsReportLines(bool memoNotEmpty, const std::vector<ReportInput::Slot>& inputs,
                                             const ControlsResult& controls);
