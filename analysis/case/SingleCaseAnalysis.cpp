#include "SingleCaseAnalysis.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "CaseFigure.h"
#include "CaseJson.h"
#include "ConfidenceLimits.h"
#include "EffectSize.h"
#include "EntryRules.h"
#include "OutcomeLines.h"
#include "Report.h"
#include "distrib.h"

namespace {

// What the report and the JSON object need: the analysis under its options, and what the
// report adds.
struct SingleCaseDetail {
    CaseAnalysis analysis;
    ReportOptions report;
};

AnalysisResult Compute(const AnalysisValues& v, const AnalysisOptions& settings)
{
    const ReportOptions& options = settings.report;
    const double mean = v.at(0).value(), sd = v.at(1).value(), n = v.at(2).value(), score = v.at(3).value();
    Checked<CaseAnalysis> checked = AnalyseCase(mean, sd, n, score, options.analysis, settings.threads);
    if (!checked.ok()) {
        // The test's own refusals (numbers too large for a finite t; a sample size beyond
        // 32 bits, which the rules refuse before any computation) keep the words they
        // have always had: it throws them here.
        AnalyseSingleCase(mean, sd, n, score);
        throw std::domain_error(checked.refusal);
    }
    const CaseAnalysis& a = *checked.value;

    AnalysisResult out;
    out.fields = {a.test.TValue, a.test.OneTailedP, a.test.TwoTailedP, a.percentBelow};
    const IntervalEnds none;
    const EffectLimits& l = a.limits;
    out.fields.push_back(a.limitsAvailable ? l.percent.lower : none.lower);
    out.fields.push_back(a.limitsAvailable ? l.percent.upper : none.upper);
    out.fields.push_back(a.effectSize);
    out.fields.push_back(a.limitsAvailable ? l.effect.lower : none.lower);
    out.fields.push_back(a.limitsAvailable ? l.effect.upper : none.upper);
    out.detail = SingleCaseDetail{a, options};
    return out;
}

std::vector<std::string> Report(const ReportContext& context, const AnalysisResult& result)
{
    const SingleCaseDetail& detail = std::any_cast<const SingleCaseDetail&>(result.detail);
    ReportInput in;
    in.memoNotEmpty = context.memoNotEmpty;
    in.notesLabel = context.notesLabel;
    in.notesLines = context.notesLines;
    in.inputs = context.inputs;
    in.result = detail.analysis.test;
    if (IsDefaultReport(detail.report))
        return BuildReportLines(in);
    // Under other options the lines from the estimated percentage on are the options' own.
    return BuildOptionsReportLines(in, detail.analysis, detail.report);
}

JsonValue::Object Json(const AnalysisResult& result)
{
    return CaseJson(std::any_cast<const SingleCaseDetail&>(result.detail).analysis);
}

JsonValue::Object RefusedJson(const AnalysisOptions& settings)
{
    return RefusedCaseJson(settings.report.analysis);
}

std::optional<FigureData> Figure(const AnalysisValues&, const AnalysisResult& result)
{
    return SingleCaseFigure(std::any_cast<const SingleCaseDetail&>(result.detail).analysis);
}

// The published worked example: 100, 15, 20, 70.
constexpr std::array<std::string_view, 4> Example = {"100", "15", "20", "70"};

constexpr std::array<OptionName, 7> Options = {OptionName::Level,  OptionName::Interval,        OptionName::Method,
                                               OptionName::Draws,  OptionName::Seed,            OptionName::EffectSizeLines,
                                               OptionName::Sentence};

// From a controls file: the mean, SD and n of the test's column.
constexpr std::array<ControlsColumnChoice, 1> ControlsColumnChoices = {{{"task", "Column of the test's scores:"}}};
constexpr std::array<ControlsFill, 3> ControlsFills = {{
    {"mean", ControlsStatistic::Mean, "task"},
    {"sd", ControlsStatistic::Sd, "task"},
    {"n", ControlsStatistic::Count},
}};
const ControlsSources Controls{.columns = ControlsColumnChoices, .fills = ControlsFills};

}  // namespace

const Analysis& SingleCaseAnalysis()
{
    static const Analysis analysis{
        .name = "case",
        .caption = "&Single case against a control sample",
        .title = "Single case against a control sample",
        .summary = "one individual's score against a control or normative sample (the default)",
        .inputs = SingleCaseInputs,
        .takesNotes = true,
        .options = Options,
        .fields = SingleCaseFields,
        .jsonKeys = SingleCaseJsonKeys,
        .example = Example,
        .controls = &Controls,
        .compute = Compute,
        .report = Report,
        .json = Json,
        .refusedJson = RefusedJson,
        .figure = Figure,
    };
    return analysis;
}
