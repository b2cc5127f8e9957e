#include "SingleCaseAnalysis.h"

#include <utility>

#include "ConfidenceLimits.h"
#include "Report.h"
#include "distrib.h"

namespace {

AnalysisResult Compute(const AnalysisValues& v, const AnalysisOptions&)
{
    // A standard normal of this computation's own: each thread of a table has its own.
    stats::tNormal_distribution normal(0, 1);
    const SingleCaseResult r = AnalyseWithLimits(v.at(0), v.at(1), v.at(2), v.at(3), normal);
    AnalysisResult out;
    out.fields = {r.TValue, r.OneTailedP, r.TwoTailedP, r.PercentBelow};
    out.fields.push_back(r.LimitsAvailable ? std::optional<double>(r.LowerLimitPercent) : std::nullopt);
    out.fields.push_back(r.LimitsAvailable ? std::optional<double>(r.UpperLimitPercent) : std::nullopt);
    out.detail = r;
    return out;
}

std::vector<std::string> Report(const ReportContext& context, const AnalysisResult& result)
{
    ReportInput in;
    in.memoNotEmpty = context.memoNotEmpty;
    in.notesLabel = context.notesLabel;
    in.notesLines = context.notesLines;
    for (const ReportContext::Input& input : context.inputs)
        in.inputs.push_back({input.label, input.entry});
    in.result = std::any_cast<const SingleCaseResult&>(result.detail);
    return BuildReportLines(in);
}

}  // namespace

SingleCaseResult AnalyseWithLimits(double mean, double sd, double sampleSizeValue, double score,
                                   stats::tNormal_distribution& normal)
{
    // AnalyseSingleCase refuses a sample size beyond the 32-bit range before n is formed,
    // so the limits take n from its result, never from the raw value.
    SingleCaseResult result = AnalyseSingleCase(mean, sd, sampleSizeValue, score);
    // A sample of 2 skips this step and returns with LimitsAvailable still false.
    if (result.LimitsAvailable)
        ComputeConfidenceLimits(mean, sd, result.SampleSize, score, normal, result);
    return result;
}

const Analysis& SingleCaseAnalysis()
{
    static const Analysis analysis{"single case", SingleCaseInputs, SingleCaseFields, Compute, Report};
    return analysis;
}
