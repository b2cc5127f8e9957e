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
std::string LimitName(const IntervalChoice& choice, bool lower);

std::vector<std::string> CovariateReportLines(bool memoNotEmpty, const std::vector<ReportInput::Slot>& inputs,
                                              const CovariateResult& result);

// The powers at one sample size and the smallest sample sizes for a target power.
std::vector<std::string> PowerReportLines(bool memoNotEmpty, const std::vector<ReportInput::Slot>& inputs,
                                          const PowerResult& power, const ControlsResult& controls);
