#pragma once
// The plain-text report of one analysis, as a list of lines without terminators. The
// results viewer appends the lines one by one; a report that follows an earlier one
// starts with a separator line.
#include <string>
#include <string_view>
#include <vector>

#include "SingleCase.h"

// The line between one report and the next: 36 hyphens.
inline constexpr std::string_view ReportSeparator = "------------------------------------";

struct ReportInput {
    bool memoNotEmpty = false;             // the viewer already holds at least one line
    std::string notesLabel;                // caption of the notes label, "User's Notes:"
    std::vector<std::string> notesLines;   // the notes as the notes box shows them; an empty
                                           // last line (the text ends with a line break) is
                                           // not printed
    struct Slot {
        std::string label;                 // the label's caption, e.g. "Individual's test score:"
        std::string entry;                 // the entry text as it stands
    };
    std::vector<Slot> inputs;              // the shown input slots, in slot order
    SingleCaseResult result;
};

std::vector<std::string> BuildReportLines(const ReportInput& in);

// " " + the label's name (its trimmed text before the last colon) + "= " + the entry,
// the entry unchanged.
std::string FormatInputLine(std::string_view label, std::string_view entry);
