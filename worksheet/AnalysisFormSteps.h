#pragma once
// The window-free steps of the two analysis windows (the score allowing for covariates, and
// power and number of controls): the checks of their entries in order, with the same boxes
// as the worksheet's checks, the analysis of the accepted values, and the report's lines.
// The windows only gather the labels and texts, move the focus and show the report. No Qt.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ComputeSteps.h"
#include "CovariateAnalysis.h"
#include "Covariates.h"
#include "EntryRules.h"
#include "Power.h"
#include "ui/Dialogs.h"

struct FormField {
    SlotEntry slot;  // the label's caption and the entry's text
    EntryRule rule = EntryRule::AnyNumber;  // what the number must meet besides being one
};

struct FieldCheck {
    int refused = -1;            // index of the first refused field; -1 when all passed
    std::vector<double> values;  // one per field when all passed
    bool Accepted() const { return refused < 0; }
};

// Reads the fields in order with ReadNumericEntry and checks each one's rule with
// CheckEntryRule (Metrics_Papers.h); stops at the first refusal, which has shown its box.
// Exceptions of the parser pass to the caller.
FieldCheck CheckFormFields(const std::vector<FormField>& fields, Dialogs& dialogs);

// The warning box's text for a refusal of the analysis: "INPUT ERROR", an empty line and
// the message, lines separated by carriage returns.
std::string RefusalBoxText(const AnalysisRefusal& refusal);

// The covariates window's fields, in the order it shows and checks them, are the inputs of
// the score allowing for covariates (CovariateAnalysis.h): the test's mean, SD, sample size
// and the individual's score; then for each covariate in use its mean, SD, the individual's
// value and its correlation with the test; then the correlation of each pair i < j of the
// covariates in use, (1, 2), (1, 3), ..., (2, 3), ... CovariateInputCount gives their
// number, CovariateEntriesFromValues the analysis's entries from their accepted values.
// The report lines, or the analysis's refusal. Errors of the distribution library pass.
std::variant<std::vector<std::string>, AnalysisRefusal> CovariateFormReport(
    bool memoNotEmpty, const std::vector<FormField>& fields, const std::vector<double>& values, int covariates,
    const CaseOptions& options);

// The power window's fields: alpha, the effect in control SDs, the number of controls and
// the target power.
inline constexpr int PowerFieldCount = 4;
std::variant<std::vector<std::string>, AnalysisRefusal> PowerFormReport(bool memoNotEmpty,
                                                                        const std::vector<FormField>& fields,
                                                                        const std::vector<double>& values);
