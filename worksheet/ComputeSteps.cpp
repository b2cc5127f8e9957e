#include "ComputeSteps.h"

#include <utility>

#include "ConfidenceLimits.h"
#include "Metrics_Papers.h"

namespace {

// Roles of the slots in this program.
constexpr int MeanSlot = 1;
constexpr int SdSlot = 2;
constexpr int SampleSizeSlot = 3;
constexpr int ScoreSlot = 4;

}  // namespace

EntryCheck CheckComputeEntries(const std::vector<SlotEntry>& shown, Dialogs& dialogs)
{
    EntryCheck check;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int slot = static_cast<int>(i) + 1;
        const SlotEntry& s = shown[i];
        const double value = ReadNumericEntry(s.entry, s.label, dialogs);
        // The range checks run only on an entry the parser accepted.
        bool accepted = !InputErrorFlag;
        if (accepted && slot == SdSlot)
            accepted = CheckStandardDeviation(s.label, value, dialogs);
        else if (accepted && slot == SampleSizeSlot)
            accepted = CheckSampleSize(s.label, value, dialogs);
        if (!accepted) {
            check.refusedSlot = slot;
            return check;
        }
        switch (slot) {
        case MeanSlot: check.values.mean = value; break;
        case SdSlot: check.values.sd = value; break;
        case SampleSizeSlot: check.values.sampleSizeValue = value; break;
        case ScoreSlot: check.values.score = value; break;
        default: break;  // slots beyond the four of this program carry no number
        }
    }
    return check;
}

SingleCaseResult AnalyseComputeValues(const ComputeValues& values, stats::tNormal_distribution& normal)
{
    // AnalyseSingleCase refuses a sample size beyond the 32-bit range before n is formed,
    // so the limits take n from its result, never from the raw value.
    SingleCaseResult result = AnalyseSingleCase(values.mean, values.sd, values.sampleSizeValue, values.score);
    if (result.LimitsAvailable)
        ComputeConfidenceLimits(values.mean, values.sd, result.SampleSize, values.score, normal, result);
    return result;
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
