#pragma once
// The plain-text report of the difference between two tasks, as a list of lines without
// terminators, in the style of the single case's report: the inputs, each task's test, the
// difference's test named by what it computes, the effect size, the verdict on
// dissociation in words and, when the options ask for it, a sentence to quote. Numbers
// use the user's locale and the report's decimals (t, psi, z and p to 3, percentages to 2);
// the sentence keeps ".". The caller adds the separator line between two reports. No Qt.
#include <array>
#include <string>
#include <vector>

#include "Difference.h"

// The entries as the user typed them, in the order n, mean_x, sd_x, score_x, mean_y, sd_y,
// score_y, r; an empty text is echoed as the number's shortest round-trip text.
using DifferenceEntryTexts = std::array<std::string, 8>;

std::vector<std::string> DifferenceReportLines(const DifferenceResult& result, const DifferenceEntryTexts& typed = {});

// One sentence in the style of the field's journals, e.g.
//   The individual's scores on task X (70; z = -2.00) and task Y (48; z = -0.20) differ by
//   D = -1.80 in standard units (n = 20, r = 0.6); standardized difference test psi(19) =
//   1.88, p = .076, two-tailed; Z-DCC = -2.01; an estimated 3.81% of the control population
//   would show a lower standardized difference; no dissociation.
std::string DifferenceSentence(const DifferenceResult& result);
