#pragma once
// The plain-text report of the score allowing for covariates, in the style of the
// single-case report (the head of Presentation.h, then the outputs), and its sentence.
// Lists of lines without terminators. No Qt.
#include <string>
#include <vector>

#include "Covariates.h"
#include "Presentation.h"

std::vector<std::string> CovariateReportLines(bool memoNotEmpty, const std::vector<ReportSlot>& inputs,
                                              const CovariateResult& result);

// One sentence to quote, in the style of the field's journals, e.g. "The individual's score
// (30) is below the score predicted from 1 covariate (42.50; n = 30, s_yx = 8.81);
// t(28) = -1.35, p = .095, one-tailed; effect size z = -1.42, 95% CI [-2.16, -0.66]; an
// estimated 9.46% of the control population would score lower (95% CI 1.54% to 25.51%)."
// p without a leading zero, "p < .001" below 0.001; the level and kind of interval as
// chosen, worded as the single case's sentence words them (IntervalWords); without limits
// (one degree of freedom) the intervals are left out.
std::string CovariateSummary(double score, const CovariateResult& result);
