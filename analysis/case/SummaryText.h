#pragma once
// One sentence that states the result of an analysis in the style of the field's journals,
// for example
//   The individual's score (70) is below the control sample (M = 100, SD = 15, n = 10);
//   t(9) = -1.91, p = .044, one-tailed; effect size z = -2.00, 95% CI [-3.08, -0.88]; an
//   estimated 4.44% of the control population would score lower (95% CI 0.10% to 18.84%).
// The p-value has no leading zero and reads "p < .001" below .001; the level and the kind
// of the limits are those of the analysis; a Bayesian analysis gives credible intervals and
// calls the percentage a posterior mean. The sentence is written with "." whatever the
// user's locale (as the JSON carries it); a text report passes it through InReportLocale
// so that it agrees with the report's other numbers. No Qt.
#include <string>

#include "EffectSize.h"
#include "Presentation.h"

std::string SummarySentence(const CaseAnalysis& analysis);

// Its pieces (PlainFixed, PValueWords, IntervalWords) are Presentation.h's.
