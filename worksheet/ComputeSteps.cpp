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
        if (accepted && i < inputs.size()) {
            // The worksheet's own rule for a sample size is a whole number above 1: one
            // beyond 32 bits (pasted) passes here and the analysis refuses it after the
            // data file has been written, as it always has.
            const EntryRule rule = inputs[i].rule == EntryRule::SampleSize ? EntryRule::WholeAboveOne : inputs[i].rule;
            accepted = CheckEntryRule(rule, s.label, value, dialogs);
        }
        if (!accepted) {
            check.refusedSlot = static_cast<int>(i) + 1;
            return check;
        }
        if (i < std::size(roles))
            *roles[i] = value;
    }
    return check;
}
