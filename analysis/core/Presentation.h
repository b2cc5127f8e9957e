#pragma once
// The pieces every analysis's report is made of: the separator between reports, an input
// line as the report shows it, the input slots a report lists and the report's head.
// No Qt.
#include <string>
#include <string_view>
#include <vector>

// The line between one report and the next: 36 hyphens.
inline constexpr std::string_view ReportSeparator = "------------------------------------";

// One input as a report lists it: its caption and its entry text as the user gave it.
struct ReportSlot {
    std::string label;  // the label's caption, e.g. "Individual's test score:"
    std::string entry;  // the entry text as it stands
};

// " " + the label's name (its trimmed text before the last colon) + "= " + the entry,
// the entry unchanged.
std::string FormatInputLine(std::string_view label, std::string_view entry);

// The head of a report: the separator when the viewer already holds a line, the program's
// title, the analysis's heading, " INPUTS:" with one line an input, then " OUTPUTS:".
void AddReportHead(std::vector<std::string>& lines, bool memoNotEmpty, std::string_view heading,
                   const std::vector<ReportSlot>& inputs);
