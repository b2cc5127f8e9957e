#pragma once
// The plain-text report of the power of the test and the number of controls, in the style
// of the single-case report (the head of Presentation.h, then the outputs). Lists of
// lines without terminators. No Qt.
#include <string>
#include <vector>

#include "Power.h"
#include "Presentation.h"

// The powers at one sample size and the smallest sample sizes for a target power.
std::vector<std::string> PowerReportLines(bool memoNotEmpty, const std::vector<ReportSlot>& inputs,
                                          const PowerResult& power, const ControlsResult& controls);

// Either half alone, under the same heading: the powers at one sample size, or the smallest
// sample sizes for a target power.
std::vector<std::string> PowerAtSizeReportLines(bool memoNotEmpty, const std::vector<ReportSlot>& inputs,
                                                const PowerResult& power);
std::vector<std::string> ControlsReportLines(bool memoNotEmpty, const std::vector<ReportSlot>& inputs,
                                             const ControlsResult& controls);
