#pragma once
// The plain-text report of the power of the test and the number of controls, in the style
// of the single-case report (the head of Presentation.h, then the outputs). Lists of
// lines without terminators. No Qt.
#include <string>
#include <vector>

#include "Power.h"
#include "Presentation.h"

// What the powers are asked of: the effect as given (its sign says the direction), the
// level and the test.
struct PowerQuestion {
    double effect = 0;
    double alpha = 0.05;
    bool twoSided = false;
};

// The powers at one sample size (`power`), the smallest sample sizes for a target power
// (`controls`), or both, under one heading that names the test.
std::vector<std::string> PowerReportLines(bool memoNotEmpty, const std::vector<ReportSlot>& inputs,
                                          const PowerQuestion& question, const PowerResult* power,
                                          const ControlsResult* controls);
