#include "AnalysisFormSteps.h"

#include <stdexcept>

#include "CovariatesReport.h"
#include "PowerReport.h"
#include "Metrics_Papers.h"

namespace {

constexpr char CR = '\r';

std::vector<ReportInput::Slot> ReportSlots(const std::vector<FormField>& fields)
{
    std::vector<ReportInput::Slot> slots;
    for (const FormField& f : fields)
        slots.push_back({f.slot.label, f.slot.entry});
    return slots;
}

}  // namespace

FieldCheck CheckFormFields(const std::vector<FormField>& fields, Dialogs& dialogs)
{
    FieldCheck check;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FormField& f = fields[i];
        const double value = ReadNumericEntry(f.slot.entry, f.slot.label, dialogs);
        if (InputErrorFlag || !CheckEntryRule(f.rule, f.slot.label, value, dialogs)) {
            check.refused = static_cast<int>(i);
            check.values.clear();
            return check;
        }
        check.values.push_back(value);
    }
    return check;
}

std::string RefusalBoxText(const AnalysisRefusal& refusal)
{
    std::string text(InputMessages::InputError);
    text += CR;
    text += CR;
    text += refusal.message;
    return text;
}

std::variant<std::vector<std::string>, AnalysisRefusal> CovariateFormReport(
    bool memoNotEmpty, const std::vector<FormField>& fields, const std::vector<double>& values, int covariates,
    const CaseOptions& options)
{
    if (static_cast<int>(values.size()) != CovariateInputCount(covariates))
        throw std::logic_error("The covariates window gave the wrong number of values.");
    auto outcome = AnalyseWithCovariates(CovariateEntriesFromValues(values, covariates, options));
    if (auto* refusal = std::get_if<AnalysisRefusal>(&outcome))
        return *refusal;
    return CovariateReportLines(memoNotEmpty, ReportSlots(fields), std::get<CovariateResult>(outcome));
}

std::variant<std::vector<std::string>, AnalysisRefusal> PowerFormReport(bool memoNotEmpty,
                                                                        const std::vector<FormField>& fields,
                                                                        const std::vector<double>& values)
{
    if (values.size() != PowerFieldCount)
        throw std::logic_error("The power window gave the wrong number of values.");
    auto power = ComputePower({values[0], values[2], values[1]});
    if (auto* refusal = std::get_if<AnalysisRefusal>(&power))
        return *refusal;
    auto controls = ControlsForPower({values[0], values[1], values[3]});
    if (auto* refusal = std::get_if<AnalysisRefusal>(&controls))
        return *refusal;
    return PowerReportLines(memoNotEmpty, ReportSlots(fields), std::get<PowerResult>(power),
                            std::get<ControlsResult>(controls));
}
