#pragma once
// The window-free steps of the analysis windows: the checks of their entries in order,
// with the same boxes as the worksheet's checks, then the case's description (Analysis.h)
// for the check across inputs, the computation under the options and the report's lines.
// The windows only gather the labels and texts, move the focus and show the report. No Qt.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Analysis.h"
#include "ComputeSteps.h"
#include "EntryRules.h"
#include "ui/Dialogs.h"

struct FormField {
    SlotEntry slot;  // the label's caption and the entry's text
    EntryRule rule = EntryRule::AnyNumber;  // what the number must meet besides being one
    bool optional = false;  // an empty entry leaves the input out (no box)
};

struct FieldCheck {
    int refused = -1;       // index of the first refused field; -1 when all passed
    AnalysisValues values;  // one per field when all passed (nothing for one left out)
    bool Accepted() const { return refused < 0; }
};

// Reads the fields in order with ReadNumericEntry and checks each one's rule with
// CheckEntryRule (Metrics_Papers.h); stops at the first refusal, which has shown its box.
// An optional field left empty is passed over. Exceptions of the parser pass to the caller.
FieldCheck CheckFormFields(const std::vector<FormField>& fields, Dialogs& dialogs);

// The fields of a case's inputs as a window shows them: the caption, the entry's text, the
// rule and whether it may be left out; `entries` one text per input, in input order.
std::vector<FormField> FormFields(const Analysis& instance, const std::vector<std::string>& entries);

// What a window shows for a case the analysis refuses after the entries' checks: the text
// of its check across inputs (Refusal::Text()) or of a computation's refusal.
struct AnalysisRefusal {
    std::string message;
};

// The warning box's text for a refusal of the analysis: "INPUT ERROR", an empty line and
// the message, lines separated by carriage returns.
std::string RefusalBoxText(const AnalysisRefusal& refusal);

// The report of accepted values through the case's description `instance`: its check
// across inputs (a refusal says Refusal::Text()), its computation under `options` (a
// refusal of the analysis its message) and its report, the fields given listed as the
// inputs. Errors of the distribution library pass to the caller. With `figure`, the
// report's figure from the same result (the description's figure; none when it draws none
// or the figure cannot be drawn: the report goes without it).
std::variant<std::vector<std::string>, AnalysisRefusal> AnalysisFormReport(const Analysis& instance, bool memoNotEmpty,
                                                                           const std::vector<FormField>& fields,
                                                                           const AnalysisValues& values,
                                                                           const AnalysisOptions& options,
                                                                           std::optional<FigureData>* figure = nullptr);

// The figure of a computed case for a window: the description's figure, or none when it
// draws none or it cannot be drawn (an error of the distribution library).
std::optional<FigureData> WindowFigure(const Analysis& instance, const AnalysisValues& values,
                                       const AnalysisResult& result);
