#include "ComputeSteps.h"

#include <iterator>
#include <stdexcept>
#include <span>
#include <utility>

#include "Metrics_Papers.h"
#include "OutcomeLines.h"
#include "SingleCaseAnalysis.h"

EntryCheck CheckComputeEntries(const std::vector<SlotEntry>& shown, Dialogs& dialogs)
{
    const std::span<const AnalysisInput> inputs = SingleCaseAnalysis().inputs;
    EntryCheck check;
    double* const roles[] = {&check.values.mean, &check.values.sd, &check.values.sampleSizeValue,
                             &check.values.score};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const SlotEntry& s = shown[i];
        const double value = ReadNumericEntry(s.entry, s.label, dialogs);
        // The range check runs only on an entry the parser accepted; slots beyond the
        // analysis's inputs have no rule and carry no number.
        bool accepted = !InputErrorFlag;
        if (accepted && i < inputs.size())
            accepted = CheckEntryRule(inputs[i].rule, s.label, value, dialogs);
        if (!accepted) {
            check.refusedSlot = static_cast<int>(i) + 1;
            return check;
        }
        if (i < std::size(roles))
            *roles[i] = value;
    }
    return check;
}

SingleCaseResult AnalyseComputeValues(const ComputeValues& values, stats::tNormal_distribution& normal)
{
    return AnalyseWithLimits(values.mean, values.sd, values.sampleSizeValue, values.score, normal);
}

ReportInput ComputeReportInput(bool memoNotEmpty, std::string_view notesLabel,
                               std::vector<std::string> notesLines, const std::vector<SlotEntry>& shown,
                               const SingleCaseResult& result)
{
    ReportInput in;
    in.memoNotEmpty = memoNotEmpty;
    in.notesLabel = std::string(notesLabel);
    in.notesLines = std::move(notesLines);
    for (const SlotEntry& s : shown)
        in.inputs.push_back({s.label, s.entry});
    in.result = result;
    return in;
}

std::vector<std::string> BuildOptionsReportLines(const ReportInput& in, const CaseAnalysis& analysis,
                                                 const ReportOptions& options)
{
    ReportInput head = in;
    head.result = analysis.test;
    std::vector<std::string> lines = BuildReportLines(head);
    // The outcome begins at the line of the estimated percentage, the first line of the
    // report that the options change.
    constexpr std::string_view OutcomeStart = " Estimated percentage of normal population";
    auto start = lines.begin();
    while (start != lines.end() && std::string_view(*start).substr(0, OutcomeStart.size()) != OutcomeStart)
        ++start;
    if (start == lines.end())
        throw std::logic_error("The report has no line of the estimated percentage.");
    lines.erase(start, lines.end());
    const std::vector<std::string> outcome = OutcomeReportLines(analysis, options);
    lines.insert(lines.end(), outcome.begin(), outcome.end());
    return lines;
}
