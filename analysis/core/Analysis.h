#pragma once
// What every analysis declares about itself, so that each front end is derived from one
// description: the command line (`caseband NAME --input VALUE ...`, its help and its JSON
// keys), a table of cases (its columns), the Analysis menu and the analysis window (its
// captions, rules, defaults and layout), and the worksheet's Compute. The parts:
//   name, caption, title  the command line's name, the menu's item, the window's title;
//   inputs                name (option and column), label (caption), rule, default,
//                         optional, the window's key; a repeated group of inputs
//                         (covariates 1 to k) and a layout hint for the window;
//   crossCheck            the one check across inputs, after each input's rule;
//   options, choices      the typed options the analysis reads (AnalysisOptions.h), and
//   methodHelp            the help's words for its Bayesian method where they differ;
//   fields, jsonKeys      the result's numbers in table order, its JSON keys in order;
//   example               a worked example, for the help and the tests;
//   compute, report, json, refusedJson.
// The checks run once, in this layer (CheckEntries), and give one refusal type (Refusal).
// To add an analysis: a folder beside case/ with its description, its tests, and one line
// in Registry.cpp. No Qt.
#include <any>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "AnalysisOptions.h"
#include "EntryRules.h"
#include "FigureData.h"
#include "JsonText.h"
#include "Presentation.h"

struct AnalysisInput {
    std::string_view name;   // "sd", "target_power": the option (--target-power) and the column
    std::string_view label;  // the caption: "Standard deviation for the normative sample:"
    EntryRule rule = EntryRule::AnyNumber;
    std::string_view defaultText{};  // the entry when none is given ("0.05"); empty: none
    bool optional = false;           // may be left out (its value is then nothing)
    std::string_view key{};          // the window's entry and its stored text ("txtTestSd")
    std::string_view heading{};      // a grid's column heading, for a group's member
    std::string_view windowText{};   // a window's first entry when it differs from the default
                                     // ("0.8" for a target power the command line leaves out)
};

// A group of inputs given 0 to `most` times, numbered from 1, and one input for each pair
// i < j of members. In a group's member, the name, label and key are patterns:
//   name "mean"  -> "covariate_2_mean"       (group name, number, member name)
//   label "Covariate %1, control mean:"      (%1 the member's number)
//   key "txtMean" -> "txtMean2";
// in the pair input, "correlation" -> "covariate_correlation_1_2", "%1" and "%2" the
// pair's numbers in the label, "txtR" -> "txtR12". On the command line the group may also
// be given as lists: --covariate MEAN,SD,VALUE,R (one a member, in order) and
// --covariate-correlation I,J,R (one a pair).
struct InputGroup {
    std::string_view name;        // "covariate"
    std::string_view plural;      // "covariates"
    int most = 0;                 // members at most
    int windowCount = 1;          // the members a window shows at first
    std::span<const AnalysisInput> members;
    std::optional<AnalysisInput> pair;
    std::string_view listForm;    // "MEAN,SD,VALUE,R", one list a member
    std::string_view countLabel;  // the window's count: "&Number of covariates:"
    std::string_view rowLabel;    // a grid row's heading: "Covariate %1"
};

// How a window lays the inputs out.
enum class LayoutHint {
    Column,     // one labelled entry a row
    GroupGrid,  // the fixed inputs boxed, a grid of the group's members (a row a member),
                // the pairs in two columns
};

// Accepted numbers, one per input of the case (fixed inputs, then each member's, then the
// pairs'); nothing for an optional input left out.
using AnalysisValues = std::vector<std::optional<double>>;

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
    std::vector<Input> inputs;            // the inputs given, in input order
};

// ---- inputs a controls file (the controls' raw scores) can give ----

// A statistic of the controls' scores, over the controls with a score in every column used.
enum class ControlsStatistic {
    Count,        // how many controls those are
    Mean,         // of one column
    Sd,           // of one column, divisor n - 1
    Correlation,  // of two columns
};

// A column the user chooses: the option that names it (--task COLUMN) and a window's caption.
struct ControlsColumnChoice {
    std::string_view name;   // "task", "task_x": the option (--task-x) and the choice's key
    std::string_view label;  // "Column of the test:"
};

// An input that takes a statistic of the controls. Its columns are named by a choice's name;
// in a group's member fills an empty column is the member's own column, and in the fill of
// the group's pair input the columns are the pair's two members' columns.
struct ControlsFill {
    std::string_view input;  // the input's name ("mean"); in the group, the member's ("sd")
    ControlsStatistic statistic = ControlsStatistic::Count;
    std::string_view column{};  // Mean, Sd, Correlation: its column
    std::string_view other{};   // Correlation: the second column
};

// Which inputs of an analysis a controls file can give, and from which columns. The front
// ends offer --controls FILE with an option per column choice, and for a group a list of
// columns, one a member (--covariate-columns A,B); its members' inputs without a fill are
// still given by the user (--covariate-1-value, or as one list --covariate-values V1,V2).
struct ControlsSources {
    std::span<const ControlsColumnChoice> columns{};
    std::span<const ControlsFill> fills{};        // of the fixed inputs
    std::span<const ControlsFill> memberFills{};  // of each member of the group
    std::optional<ControlsFill> pairFill{};       // of the group's pair input
    std::string_view memberColumnsLabel{};        // a window's caption of the members' columns
};

struct Analysis {
    std::string_view name{};     // "case", "covariates", "power": `caseband NAME`
    std::string_view caption{};  // the Analysis menu's item: "Score allowing for &covariates..."
    std::string_view title{};    // the window's title: "Score allowing for covariates"
    std::string_view summary{};  // one line for the help
    std::span<const AnalysisInput> inputs{};    // the fixed inputs, in the window's order
    const InputGroup* group = nullptr;          // a repeated group after them, or none
    int groupCount = 0;                         // in a case (WithMembers): the members it holds
    LayoutHint layout = LayoutHint::Column;
    std::string_view inputsTitle{};             // GroupGrid: the fixed inputs' box ("The test")
    bool takesNotes = false;                    // the report prints the user's notes
    std::span<const OptionName> options{};      // the common options it reads
    std::span<const AnalysisChoice> choices{};  // its own options with named values
    std::string_view methodHelp{};  // what --method bayes computes, for the help, when it
                                    // is not the single case's (empty: the single case's)
    std::span<const std::string_view> fields{};
    std::span<const std::string_view> jsonKeys{};  // every key its JSON object may hold, in order
    // A worked example: one entry per input of the case with the group's windowCount
    // members (none without a group), for the help and the tests.
    std::span<const std::string_view> example{};
    // After every input met its rule: a refusal of values that cannot go together, or none.
    std::function<std::optional<Refusal>(const Analysis& instance, const AnalysisValues&)> crossCheck{};
    std::string_view crossCheckHelp{};  // that check in words, for the help
    // The inputs a controls file can give, or none (ControlsSources.h).
    const ControlsSources* controls = nullptr;
    // Accepted values and options to a result. Throws std::domain_error (or a distribution
    // library error) for values that still cannot be analysed; safe on any thread.
    std::function<AnalysisResult(const AnalysisValues&, const AnalysisOptions&)> compute{};
    std::function<std::vector<std::string>(const ReportContext&, const AnalysisResult&)> report{};
    // The result as one JSON object; for a case that could not be computed, the same keys
    // with the results null and the options filled in.
    std::function<JsonValue::Object(const AnalysisResult&)> json{};
    std::function<JsonValue::Object(const AnalysisOptions&)> refusedJson{};
    // The figure of a computed case: its accepted values (as compute was given them) and its
    // result to the description of its picture, or none when this result has none. Empty
    // for an analysis that draws no figure. Errors of the distribution library pass to the
    // caller; safe on any thread.
    std::function<std::optional<FigureData>(const AnalysisValues&, const AnalysisResult&)> figure{};
};

// The figure of a computed case by its description's `figure`: none when the analysis draws
// none.
std::optional<FigureData> ResultFigure(const Analysis& analysis, const AnalysisValues& values,
                                       const AnalysisResult& result);

// The analyses this program offers (Registry.cpp, above the core and the analyses; the
// core itself calls neither of these two), in menu order; the first is the single
// case, which the worksheet and `caseband` without a name run.
std::span<const Analysis* const> Analyses();
// The analysis of that name, or null.
const Analysis* FindAnalysis(std::string_view name);

// The description of a case with `members` members of the group: its inputs are the fixed
// ones, then each member's, then the pairs', with their names, labels and keys filled in.
// An analysis without a group is its own case (members must be 0). std::out_of_range for a
// count outside 0 to group->most. The description returned lives as long as the program.
const Analysis& WithMembers(const Analysis& analysis, int members);

// The command line's option of an input: its name with "_" written as "-" ("target-power").
std::string OptionText(std::string_view inputName);

// Checks entry texts (one per input of the case, in input order) by their inputs' rules,
// then the analysis's check across inputs: the values, or the first refusal. A missing or
// empty entry takes the input's default; an optional input without one is left out.
std::variant<AnalysisValues, Refusal> CheckEntries(const Analysis& analysis, std::span<const std::string> entries);

// A table's columns: "label", the inputs' names, the fields' names, "error".
std::vector<std::string> TableColumns(const Analysis& analysis);
