#pragma once
// The end of the report under the options: from the line of the estimated percentage to
// the last line. Under the default options (95%, two-sided, classical, nothing added) the
// lines are exactly those the report has always ended with:
//   " Estimated percentage of normal population falling below individual's score = 4.44%"
//   " 95% lower confidence limit on the percentage = 0.10%"
//   " 95% upper confidence limit on the percentage = 18.84%"
//   ""
// (or the two "---" lines and the NOTE line for a sample of two). Otherwise the limit lines
// name the level and the kind ("90% lower confidence limit on the percentage = 0.19%",
// "95% one-sided upper confidence limit on the percentage = 14.81%", "95% lower credible
// limit ..." with a line naming the draws and the seed), and on request the effect size
// ("Effect size of the individual's score (z) = -2.000", "95% confidence limits on the
// effect size = -3.083 to -0.884") and the summary sentence follow. Numbers use the user's
// locale, as the rest of the report; the sentence keeps ".". No Qt.
#include <string>
#include <vector>

#include "CaseOptions.h"
#include "EffectSize.h"
#include "Report.h"

std::vector<std::string> OutcomeReportLines(const CaseAnalysis& analysis, const ReportOptions& options);

// The report under options other than the defaults: the report's lines up to the line
// before the estimated percentage, as BuildReportLines writes them for `in` (whose result
// is `analysis.test`), then OutcomeReportLines for the analysis. Under the default options
// the lines are BuildReportLines' own.
std::vector<std::string> BuildOptionsReportLines(const ReportInput& in, const CaseAnalysis& analysis,
                                                 const ReportOptions& options);
