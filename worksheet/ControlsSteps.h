#pragma once
// The controls dialog's answer turned into the entries of a window (the worksheet or an
// analysis window), by the description's controls sources: the file read for the columns
// chosen (or the pasted column of scores), the statistics written to full precision
// (ControlsEntryText) into the entries they fill, as if typed; the lines the next report
// adds. No Qt.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Analysis.h"
#include "ui/Dialogs.h"

// What the window asks the dialog for `description` (which has sources).
ControlsRequest ControlsRequestFor(const Analysis& description);

struct ControlsFillStep {
    std::string error;  // why nothing is filled, the text of a warning; empty: filled
    int members = 0;    // the group's members the columns make (0 without a group)
    std::vector<std::pair<std::string, std::string>> filled;  // an input's name, its new text
    std::vector<std::string> reportLines;                     // the controls' lines of the report
};

// `entryText` gives the window's text of an input by its name (for the inputs the user
// still gives). The pasted scores are named "pasted scores" in messages and the report.
ControlsFillStep FillFromAnswer(const Analysis& description, const ControlsAnswer& answer,
                                const std::function<std::string(std::string_view inputName)>& entryText);
