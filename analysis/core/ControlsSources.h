#pragma once
// An analysis's summary inputs from a controls file, by its description's ControlsSources
// (Analysis.h): the columns to read, the entries the statistics fill (to full precision, as
// if typed), and what the report and the JSON object add. One mechanism for every analysis
// that declares sources; the front ends name none. No Qt.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Analysis.h"
#include "ControlsFile.h"
#include "JsonText.h"

// The columns the user chose: one per column choice of the sources, in their order, then
// one per member of the group.
struct ControlsColumns {
    std::vector<std::string> chosen;
    std::vector<std::string> members;
};

// The columns to read, in the order FillFromControls takes the summary's columns: the
// choices', then the members'.
std::vector<std::string> ColumnsToRead(const ControlsColumns& columns);

// The option of a group's list of columns ("covariate_columns"), and of the list of one
// member input the user still gives ("covariate_values" for "value").
std::string MemberColumnsOption(const InputGroup& group);
std::string MemberListOption(const InputGroup& group, std::string_view member);

// True for an input of `instance` (a case of an analysis with sources, WithMembers) that
// the controls file gives.
bool FilledFromControls(const Analysis& instance, std::string_view inputName);

struct ControlsEntries {
    std::vector<std::string> entries;  // one per input of the instance
    // A statistic the controls could not give (too few controls, an SD of 0) stands in as a
    // text its own rule accepts; the rule of n or of the SD then refuses the case. Set when
    // one stands in, so that a case the checks still let through is refused.
    bool standIn = false;
    // The refusal of the case by the rule of its count of controls (n's rule, or its check
    // across inputs naming n), judged with the other statistics standing in: too few
    // controls are refused by it before a statistic they make degenerate is.
    std::optional<Refusal> tooFew;
};

// `entries` (one per input of `instance`, the case WithMembers(analysis, members)) with
// the inputs the sources fill replaced by the summary's statistics (read with ColumnsToRead):
// a mean, SD or correlation as ControlsEntryText writes it, the count as a whole number.
ControlsEntries FillFromControls(const Analysis& instance, const ControlsColumns& columns,
                                 const ControlsSummary& summary, std::vector<std::string> entries);

// The refusal of a case whose statistics stood in although its checks let it through.
std::string TooFewControlsText(const ControlsSummary& summary);

// What the JSON object of a case from a controls file adds: controls_file, controls_n,
// controls_skipped and controls_columns (one object a column read: column, mean, sd,
// normality_w, normality_p).
void AddControlsJson(JsonValue::Object& object, const ControlsSummary& summary);

// The keys AddControlsJson adds, in order (the help lists them).
std::span<const std::string_view> ControlsJsonKeys();
