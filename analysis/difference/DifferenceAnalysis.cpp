/*
 * Plugs the two-task difference into the program's common analysis interface: one static
 * descriptor holds the input rules, options, choices and help, and points to the callbacks below.
 * Compute takes the values in the order of Inputs, runs the analysis, and leaves the numbers in
 * fields and the whole result in detail. Report, Json and Figure cast detail back to
 * DifferenceResult, so they work only on a result that Compute made. RefusedJson has no result to
 * read and works from the settings alone.
 */
#include "DifferenceAnalysis.h"

#include <stdexcept>
#include <string>

#include "Difference.h"
#include "DifferenceFigure.h"
#include "DifferenceJson.h"
#include "DifferenceReport.h"
#include "Settings.h"

namespace {

// The order is a contract: Compute, CrossCheck and Report go by position, and Example lists its
// values the same way. Moving a row means changing them all; n, for instance, must stay at index 0
// for CrossCheck.
constexpr std::array<AnalysisInput, 8> Inputs = {{
    // The report's captions, so that a report reads the same from the window and the
    // command line.
    {"n", "Number of controls (n):", EntryRule::SampleSize, {}, false, "txtControls"},
    {"mean_x", "Mean of controls on task X:", EntryRule::AnyNumber, {}, false, "txtMeanX"},
    {"sd_x", "SD of controls on task X:", EntryRule::Positive, {}, false, "txtSdX"},
    {"score_x", "Individual's score on task X:", EntryRule::AnyNumber, {}, false, "txtScoreX"},
    {"mean_y", "Mean of controls on task Y:", EntryRule::AnyNumber, {}, false, "txtMeanY"},
    {"sd_y", "SD of controls on task Y:", EntryRule::Positive, {}, false, "txtSdY"},
    {"score_y", "Individual's score on task Y:", EntryRule::AnyNumber, {}, false, "txtScoreY"},
    {"r", "Correlation between the tasks in the controls (r):", EntryRule::Correlation, {}, false, "txtR"},
}};

// The worked case: 20 controls, X 100 / 15, Y 50 / 10, r 0.6, scores 70 and 48.
constexpr std::array<std::string_view, 8> Example = {"20", "100", "15", "70", "50", "10", "48", "0.6"};

// The shared settings this analysis offers. OptionsOf also copies the thread count, which is not
// listed here because the numbers do not depend on it.
constexpr std::array<OptionName, 5> Options = {OptionName::Level, OptionName::Method, OptionName::Draws,
                                               OptionName::Seed, OptionName::Sentence};

// The first value of each of these lists is the default, and OptionsOf falls back to that same
// value. Change the order here and the fallbacks there together.
constexpr std::array<std::string_view, 2> ScaleValues = {"standardized", "raw"};
constexpr std::array<std::string_view, 2> PriorValues = {"calibrated", "standard"};
constexpr std::array<std::string_view, 2> SideValues = {"low", "high"};

// The smallest sample the difference's tests take.
constexpr double FewestControls = 4;

// Translates the program's settings into the difference's own options. Every method but Bayes
// becomes Classical, and a choice whose name is not recognised silently takes its default instead
// of failing, so the names in the value lists must be ones that the FromName functions know.
DifferenceOptions OptionsOf(const AnalysisOptions& settings)
{
    const CaseOptions& common = settings.report.analysis;
    DifferenceOptions o;
    o.scale = ScaleFromName(settings.Choice(DifferenceScaleChoice)).value_or(DifferenceScale::Standardized);
    o.method = common.method == EstimateMethod::Bayes ? DifferenceMethod::Bayes : DifferenceMethod::Classical;
    o.prior = PriorFromName(settings.Choice(DifferencePriorChoice)).value_or(DifferencePrior::Calibrated);
    o.impairedX = ImpairedFromName(settings.Choice(DifferenceImpairedXChoice)).value_or(ImpairedSide::Low);
    o.impairedY = ImpairedFromName(settings.Choice(DifferenceImpairedYChoice)).value_or(ImpairedSide::Low);
    o.levelPercent = common.levelPercent;
    o.draws = common.draws;
    o.seed = common.seed;
    o.threads = settings.threads;
    o.sentence = settings.report.showSentence;
    return o;
}

// Throws logic_error for a wrong count of values, which is a caller's mistake, and domain_error
// with the refusal's own message for values the analysis will not take.
AnalysisResult Compute(const AnalysisValues& v, const AnalysisOptions& settings)
{
    if (v.size() != Inputs.size())
        throw std::logic_error("The difference between two tasks was given the wrong number of values.");
    // Filled by position: n, then mean, SD and score for X, the same three for Y, then r. In the
    // worked case these are 20, 100, 15, 70, 50, 10, 48 and 0.6, so that z is (70 - 100) / 15 = -2
    // on X and (48 - 50) / 10 = -0.2 on Y.
    const DifferenceInputs in{v[0].value(), v[1].value(), v[2].value(), v[3].value(),
                              v[4].value(), v[5].value(), v[6].value(), v[7].value()};
    CheckedDifference outcome = AnalyseDifference(in, OptionsOf(settings));
    if (!outcome.ok())
        throw std::domain_error(outcome.refusal->message);
    // Refers into outcome without a copy, so everything read through r must be read before outcome
    // is moved from at the end.
    const DifferenceResult& r = *outcome.value;

    AnalysisResult out;
    // Matches DifferenceFields index by index, 16 in both: t_x is at 2, statistic at 7,
    // effect_upper at 15. A swap here would still compile and put numbers under the wrong names.
    out.fields = {r.x.z,        r.y.z,        r.x.t,          r.y.t,        r.x.oneTailed, r.y.oneTailed,
                  r.df,         r.statistic,  r.oneTailed,    r.twoTailed,  r.percentBelow, r.lowerPct,
                  r.upperPct,   r.effectSize, r.effectLower,  r.effectUpper};
    out.detail = std::move(*outcome.value);
    return out;
}

// The program's head (the separator after an earlier report, the title), then the
// difference's report with the entries as they were typed.
std::vector<std::string> Report(const ReportContext& context, const AnalysisResult& result)
{
    // The cast throws std::bad_any_cast if detail holds another type, so a result from a different
    // analysis cannot be printed as this one.
    const DifferenceResult& r = std::any_cast<const DifferenceResult&>(result.detail);
    DifferenceEntryTexts typed;
    // Stops at the shorter of the two lists. An entry left empty is printed from the number in the
    // result instead.
    for (std::size_t i = 0; i < typed.size() && i < context.inputs.size(); ++i)
        typed[i] = context.inputs[i].entry;
    std::vector<std::string> lines;
    // The separator is needed only when an earlier report already stands above this one.
    if (context.memoNotEmpty)
        lines.emplace_back(ReportSeparator);
    lines.emplace_back("");
    lines.emplace_back(ProgramTitle);
    // The loop keeps the returned vector alive until it ends, so its lines can be moved out rather
    // than copied.
    for (std::string& line : DifferenceReportLines(r, typed))
        lines.push_back(std::move(line));
    return lines;
}

JsonValue::Object Json(const AnalysisResult& result)
{
    return DifferenceJson(std::any_cast<const DifferenceResult&>(result.detail));
}

JsonValue::Object RefusedJson(const AnalysisOptions& settings)
{
    return RefusedDifferenceJson(OptionsOf(settings));
}

std::optional<FigureData> Figure(const AnalysisValues&, const AnalysisResult& result)
{
    return DifferenceFigure(std::any_cast<const DifferenceResult&>(result.detail));
}

// Holds the limit that the SampleSize rule of the single input leaves to this analysis: n = 3 is
// refused under the key n, with the value given as JSON text, while n = 4 passes.
std::optional<Refusal> CrossCheck(const Analysis&, const AnalysisValues& v)
{
    const double n = v.at(0).value();
    // Written as a negated comparison so that NaN, for which every ordering comparison is false,
    // is refused too.
    if (!(n >= FewestControls))
        return Refusal{"n", "must be a whole number from 4 to 2147483647", JsonText(JsonValue(n))};
    return std::nullopt;
}

}  // namespace

const AnalysisChoice DifferenceScaleChoice{
    "scale", ScaleValues,
    "standardized (default): the tasks on different scales, their z scores compared (the standardized difference "
    "test, the effect size Z-DCC); raw: the tasks on one scale, the difference of the scores compared (the "
    "significance test on the difference score, with limits, the effect size z_D)",
    "&Scale of the difference:"};

// Matters to the Bayesian method only; for a classical run the JSON gives null for it.
const AnalysisChoice DifferencePriorChoice{
    "prior", PriorValues,
    "the Bayesian method's prior on the controls' covariance matrix: calibrated (default) or standard",
    "&Prior (Bayesian method):"};

// Each task has its own side, so a task where high scores are bad can be paired with one where low
// scores are. The report adds a note to a task set to high.
const AnalysisChoice DifferenceImpairedXChoice{
    "impaired_x", SideValues,
    "the side of a deficit on task X: low (default), scores below the controls', or high, scores above",
    "Task &X impaired when scores are:"};

const AnalysisChoice DifferenceImpairedYChoice{
    "impaired_y", SideValues,
    "the side of a deficit on task Y: low (default), scores below the controls', or high, scores above",
    "Task &Y impaired when scores are:"};

namespace {
// Copies the four choices, so it must stay below their definitions: objects in one source file are
// initialised in the order they are defined.
const std::array<AnalysisChoice, 4> Choices = {DifferenceScaleChoice, DifferencePriorChoice,
                                               DifferenceImpairedXChoice, DifferenceImpairedYChoice};

// From a controls file: the controls with scores on both tasks, their number, each task's
// mean and SD from its column, and the correlation of the two columns.
constexpr std::array<ControlsColumnChoice, 2> ControlsColumnChoices = {{
    {"task_x", "Column of task X's scores:"},
    {"task_y", "Column of task Y's scores:"},
}};
// Each key must be one of Inputs and each column one of ControlsColumnChoices. Six of the eight
// inputs are filled; score_x and score_y are left out because they belong to the individual, not
// to the controls.
constexpr std::array<ControlsFill, 6> ControlsFills = {{
    {"n", ControlsStatistic::Count},
    {"mean_x", ControlsStatistic::Mean, "task_x"},
    {"sd_x", ControlsStatistic::Sd, "task_x"},
    {"mean_y", ControlsStatistic::Mean, "task_y"},
    {"sd_y", ControlsStatistic::Sd, "task_y"},
    {"r", ControlsStatistic::Correlation, "task_x", "task_y"},
}};
// Lives at namespace scope because the descriptor keeps its address.
const ControlsSources Controls{.columns = ControlsColumnChoices, .fills = ControlsFills};
}  // namespace

// The descriptor is built once, on the first call, and later calls return the same object, so
// callers may keep the reference while the program runs.
const Analysis& DifferenceAnalysis()
{
    static const Analysis analysis{
        .name = "difference",
        .caption = "&Difference between two tasks...",
        .title = "Difference between two tasks",
        .summary = "the difference between an individual's scores on two tasks, and whether they dissociate",
        .inputs = Inputs,
        .options = Options,
        .choices = Choices,
        .methodHelp = "the probabilities, the percentage below and its limits and the effect size's limits are "
                      "then a Bayesian estimate from random draws of the controls' means, SDs and correlation, "
                      "under the prior of --prior; the effect size stays classical",
        .fields = DifferenceFields,
        .jsonKeys = DifferenceJsonKeys,
        .example = Example,
        .crossCheck = CrossCheck,
        .crossCheckHelp = "n of at least 4",
        .controls = &Controls,
        .compute = Compute,
        .report = Report,
        .json = Json,
        .refusedJson = RefusedJson,
        .figure = Figure,
    };
    return analysis;
}
