#pragma once
// What every analysis declares about itself, so that each front end (the worksheet's
// Compute, the one-case command line, a table of cases) is derived from one description:
//   inputs   name (an option's and a column's name), label (the window's caption), rule;
//   fields   the named numbers of its result, in the order a table writes them;
//   compute  accepted values (in input order) and options to a result;
//   report   the report's lines for a result;
//   json     a result as one JSON object (and the same keys for a refused case).
// The checks are the same for every analysis (CheckEntries). To add an analysis, write one
// description beside SingleCaseAnalysis.h and list it in Analyses(). No Qt.
#include <any>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "EntryRules.h"
#include "JsonText.h"
#include "Presentation.h"

struct AnalysisInput {
    std::string_view name;   // "sd": the command line's option, the table's column
    std::string_view label;  // "Standard deviation for the normative sample:"
    EntryRule rule;
};

// Accepted numbers, one per input, in input order.
using AnalysisValues = std::vector<double>;

// Named settings of a computation and of its report; a name that is absent takes its
// default. Each analysis says which names it reads (SingleCaseAnalysis.h).
using AnalysisOptions = std::map<std::string, double, std::less<>>;

// The one name every analysis may read: the threads one computation may use (0: one per
// core). A computation's result never depends on it. A table's rows already run on every
// core, and each row's computation is given 1.
inline constexpr std::string_view ThreadsOption = "threads";

struct AnalysisResult {
    std::vector<std::optional<double>> fields;  // in the order of Analysis::fields; nothing
                                                // where a value is not available
    std::any detail;                            // the analysis's own result, for its report
};

// What a report shows besides the result: the notes and the inputs as the user gave them.
struct ReportContext {
    bool memoNotEmpty = false;            // the viewer already holds at least one line
    std::string notesLabel;               // "User's Notes:"
    std::vector<std::string> notesLines;  // the notes, one string per line
    using Input = ReportSlot;             // the caption the input is shown with, its entry text
    std::vector<Input> inputs;            // in input order
};

struct Analysis {
    std::string_view name;
    std::span<const AnalysisInput> inputs;
    std::span<const std::string_view> fields;
    // Throws std::domain_error (or a distribution library error) when accepted values still
    // cannot be analysed; safe on any thread.
    std::function<AnalysisResult(const AnalysisValues&, const AnalysisOptions&)> compute;
    std::function<std::vector<std::string>(const ReportContext&, const AnalysisResult&)> report;
    // The result as one JSON object; for a case that could not be computed, the same keys
    // with the results null and the options filled in.
    std::function<JsonValue::Object(const AnalysisResult&)> json;
    std::function<JsonValue::Object(const AnalysisOptions&)> refusedJson;
};

// The analyses this program offers; the first is the one the worksheet and the command
// line's one case run.
std::span<const Analysis* const> Analyses();

// Checks entry texts (one per input, in input order) by their inputs' rules: the values,
// or the refusal of the first entry refused in input order. Missing entries count as empty.
std::variant<AnalysisValues, Refusal> CheckEntries(const Analysis& analysis, std::span<const std::string> entries);

// A table's columns: "label", the inputs' names, the fields' names, "error".
std::vector<std::string> TableColumns(const Analysis& analysis);
