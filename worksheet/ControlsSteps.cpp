/*
 * Turns the answer of the controls dialog into new texts for a window's entries. The request built
 * from the description fixes how many columns the answer must hold and whether pasted scores are
 * possible, and the same request is rebuilt when the answer arrives. The answer is checked, the
 * scores are summarised from the file or the pasted text, and the statistics are matched by
 * position to the inputs. Each problem the user can mend ends the step early with an error text
 * and nothing filled.
 */
#include "ControlsSteps.h"

#include <algorithm>
#include <stdexcept>

#include "ControlsFile.h"
#include "ControlsSources.h"
#include "GroupLists.h"

namespace {

constexpr const char* PastedName = "pasted scores";

// Makes a label fit for a message by dropping each ampersand, then trailing colons and spaces:
// "&Score: " becomes "Score".
std::string Plain(std::string_view label)
{
    std::string text;
    for (const char c : label)
        if (c != '&')
            text += c;
    while (!text.empty() && (text.back() == ':' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool HasMemberColumns(const Analysis& description)
{
    return description.group != nullptr && description.controls != nullptr &&
           !description.controls->memberFills.empty();
}

}  // namespace

ControlsRequest ControlsRequestFor(const Analysis& description)
{
    if (description.controls == nullptr)
        throw std::logic_error(std::string(description.name) + " takes no inputs from a controls file.");
    ControlsRequest request;
    request.title = std::string(description.title);
    for (const ControlsColumnChoice& choice : description.controls->columns)
        request.columnLabels.emplace_back(choice.label);
    if (HasMemberColumns(description))
        request.memberColumnsLabel = std::string(description.controls->memberColumnsLabel);
    // Pasted scores form a single column, so they can serve only an analysis that asks for exactly
    // one.
    request.pasteAllowed = request.columnLabels.size() == 1;
    return request;
}

ControlsFillStep FillFromAnswer(const Analysis& description, const ControlsAnswer& answer,
                                const std::function<std::string(std::string_view inputName)>& entryText)
{
    const ControlsRequest request = ControlsRequestFor(description);
    ControlsFillStep step;
    if (answer.columns.size() != request.columnLabels.size())
        throw std::logic_error("The controls dialog answered for other columns than it was asked.");
    // An empty file name is the sign for pasted scores; the column texts of the answer are then
    // ignored and replaced by the fixed name.
    const bool pasted = answer.file.empty();
    ControlsColumns columns;
    for (std::size_t i = 0; i < answer.columns.size(); ++i) {
        if (!pasted && answer.columns[i].find_first_not_of(" \t") == std::string::npos) {
            step.error = Plain(request.columnLabels[i]) + ": choose a column of the file.";
            return step;
        }
        columns.chosen.push_back(pasted ? PastedName : answer.columns[i]);
    }
    // A text of only spaces and tabs means no member columns, which leaves the list empty and is
    // no error.
    if (HasMemberColumns(description) && answer.memberColumns.find_first_not_of(" \t") != std::string::npos) {
        columns.members = SplitCommaList(answer.memberColumns);
        const bool blank = std::any_of(columns.members.begin(), columns.members.end(), [](const std::string& c) {
            return c.find_first_not_of(" \t") == std::string::npos;
        });
        if (blank || static_cast<int>(columns.members.size()) > description.group->most) {
            step.error = Plain(request.memberColumnsLabel) + ": name 1 to " + std::to_string(description.group->most) +
                         " columns, one between each comma (got " + answer.memberColumns + ").";
            return step;
        }
    }
    // Tested before anything is read, since a pasted column can supply neither several columns nor
    // group members.
    if (pasted && (!request.pasteAllowed || !columns.members.empty())) {
        step.error = "Pasted scores give one column; this analysis needs a controls file.";
        return step;
    }

    ControlsSummary summary;
    try {
        summary = pasted ? SummarisePastedScores(answer.pasted, PastedName)
                         : ReadControlsFile(answer.file, ColumnsToRead(columns));
    } catch (const ControlsFileError& e) {
        step.error = e.what();
        return step;
    }
    // The number of member columns sizes the group, so it must be known before the inputs are
    // listed: WithMembers gives the instance whose inputs are walked below. It stays set even if
    // the step then ends with an error.
    step.members = static_cast<int>(columns.members.size());
    const Analysis& instance =
        description.group != nullptr ? WithMembers(description, step.members) : description;
    std::vector<std::string> entries;
    for (const AnalysisInput& input : instance.inputs)
        entries.push_back(entryText(input.name));
    const ControlsEntries filled = FillFromControls(instance, columns, summary, entries);
    // Both cases return before the loop that fills, so the window never receives part of the
    // statistics.
    if (filled.tooFew || filled.standIn) {
        step.error = filled.tooFew ? summary.file + ": too few controls: " + filled.tooFew->Text()
                                   : TooFewControlsText(summary);
        return step;
    }
    // Only inputs that have a controls source are handed back; the texts the user typed for the
    // others are left alone.
    for (std::size_t i = 0; i < instance.inputs.size(); ++i)
        if (FilledFromControls(instance, instance.inputs[i].name))
            step.filled.emplace_back(std::string(instance.inputs[i].name), filled.entries[i]);
    step.reportLines = ControlsReportLines(summary);
    return step;
}
