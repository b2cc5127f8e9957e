#include "SingleCaseAnalysis.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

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

double Setting(const AnalysisOptions& settings, std::string_view name, double fallback)
{
    const auto it = settings.find(name);
    return it == settings.end() ? fallback : it->second;
}

AnalysisResult Compute(const AnalysisValues& v, const AnalysisOptions& settings)
{
    const ReportOptions options = SingleCaseReportOptions(settings);
    const double threads = Setting(settings, ThreadsOption, 0);
    Checked<CaseAnalysis> checked = AnalyseCase(v.at(0), v.at(1), v.at(2), v.at(3), options.analysis,
                                                WholeIn(threads, 0, 1024) ? static_cast<unsigned>(threads) : 1U);
    if (!checked.ok()) {
        // The test's own refusals (a sample size beyond 32 bits, numbers too large for a
        // finite t) keep the words they have always had: it throws them here.
        AnalyseSingleCase(v.at(0), v.at(1), v.at(2), v.at(3));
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
    return RefusedCaseJson(SingleCaseReportOptions(settings).analysis);
}

}  // namespace

AnalysisOptions SingleCaseSettings(const ReportOptions& options)
{
    const CaseOptions& o = options.analysis;
    return {
        {std::string(SingleCaseOption::Level), o.levelPercent},
        {std::string(SingleCaseOption::Interval), static_cast<double>(static_cast<int>(o.interval))},
        {std::string(SingleCaseOption::Method), static_cast<double>(static_cast<int>(o.method))},
        {std::string(SingleCaseOption::Draws), static_cast<double>(o.draws)},
        {std::string(SingleCaseOption::Seed), static_cast<double>(o.seed)},
        {std::string(SingleCaseOption::EffectSizeLines), options.showEffectSize ? 1.0 : 0.0},
        {std::string(SingleCaseOption::Sentence), options.showSentence ? 1.0 : 0.0},
    };
}

ReportOptions SingleCaseReportOptions(const AnalysisOptions& settings)
{
    ReportOptions options;
    CaseOptions& o = options.analysis;
    o.levelPercent = Setting(settings, SingleCaseOption::Level, CaseOptions::DefaultLevelPercent);

    const double interval = Setting(settings, SingleCaseOption::Interval, 0);
    if (interval == 0)
        o.interval = IntervalKind::TwoSided;
    else if (interval == 1)
        o.interval = IntervalKind::Lower;
    else if (interval == 2)
        o.interval = IntervalKind::Upper;
    else
        throw std::domain_error("The interval must be two-sided, lower or upper.");

    const double method = Setting(settings, SingleCaseOption::Method, 0);
    if (method != 0 && method != 1)
        throw std::domain_error("The method must be classical or bayes.");
    o.method = method == 1 ? EstimateMethod::Bayes : EstimateMethod::Classical;

    // 2^63 and 2^32 are exact doubles; a whole number below them converts exactly.
    const double draws = Setting(settings, SingleCaseOption::Draws, static_cast<double>(CaseOptions::DefaultDraws));
    if (!WholeIn(draws, -9223372036854775808.0, 9223372036854775807.0) || draws == 9223372036854775808.0)
        throw std::domain_error("The number of draws must be a whole number.");
    o.draws = static_cast<int64_t>(draws);
    const double seed = Setting(settings, SingleCaseOption::Seed, CaseOptions::DefaultSeed);
    if (!WholeIn(seed, 0, 4294967295.0))
        throw std::domain_error("The seed must be a whole number from 0 to 4294967295.");
    o.seed = static_cast<uint32_t>(seed);

    options.showEffectSize = Setting(settings, SingleCaseOption::EffectSizeLines, 0) != 0;
    options.showSentence = Setting(settings, SingleCaseOption::Sentence, 0) != 0;
    return options;
}

SingleCaseResult AnalyseWithLimits(double mean, double sd, double sampleSizeValue, double score,
                                   stats::tNormal_distribution& normal)
{
    // AnalyseSingleCase refuses a sample size beyond the 32-bit range before n is formed,
    // so the limits take n from its result, never from the raw value.
    SingleCaseResult result = AnalyseSingleCase(mean, sd, sampleSizeValue, score);
    if (result.LimitsAvailable)
        ComputeConfidenceLimits(mean, sd, result.SampleSize, score, normal, result);
    return result;
}

const Analysis& SingleCaseAnalysis()
{
    static const Analysis analysis{"single case", SingleCaseInputs, SingleCaseFields, Compute, Report, Json,
                                   RefusedJson};
    return analysis;
}
