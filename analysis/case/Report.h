#pragma once
// The plain-text report of one analysis, as a list of lines without terminators. The
// results viewer appends the lines one by one; a report that follows an earlier one
// starts with a separator line.
#include <string>
#include <string_view>
#include <vector>

#include "Presentation.h"
#include "SingleCase.h"

struct ReportInput {
    bool memoNotEmpty = false;             // the viewer already holds at least one line
    std::string notesLabel;                // caption of the notes label, "User's Notes:"
    std::vector<std::string> notesLines;   // the notes as the notes box shows them; an empty
                                           // last line (the text ends with a line break) is
                                           // not printed
    using Slot = ReportSlot;
    std::vector<Slot> inputs;              // the shown input slots, in slot order
    SingleCaseResult result;
};

std::vector<std::string> BuildReportLines(const ReportInput& in);

// The report's lines before its outcome (the line of the estimated percentage and what
// follows): the lines every report under any options begins with.
std::vector<std::string> BuildReportHeadLines(const ReportInput& in);
