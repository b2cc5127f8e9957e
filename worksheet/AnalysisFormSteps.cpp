/*
 * Takes the typed texts of an analysis window to a finished report without touching any widget.
 * The texts become fields paired by position with the inputs of the analysis, then the fields are
 * read and checked one at a time up to the first refusal. Accepted values go through the check
 * across inputs, the computation and the report, where a refusal comes back as a message instead
 * of lines. Fields, values and inputs share one index throughout, so an input left out still holds
 * its place.
 */
#include "AnalysisFormSteps.h"

#include <exception>
#include <stdexcept>

#include "Metrics_Papers.h"

namespace {

constexpr char CR = '\r';

}  // namespace

FieldCheck CheckFormFields(const std::vector<FormField>& fields, Dialogs& dialogs)
{
    FieldCheck check;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FormField& f = fields[i];
        // The empty place keeps later values at the index of their input. Only a text with no
        // characters counts as left out: one holding just spaces goes on to ReadNumericEntry,
        // which reports it as not entered.
        if (f.optional && f.slot.entry.empty()) {
            check.values.emplace_back();
            continue;
        }
        const double value = ReadNumericEntry(f.slot.entry, f.slot.label, dialogs);
        // The flag must be tested straight after the read, as the next read overwrites it. The
        // short circuit also keeps a refused entry to one box, because the 0 returned with it
        // never reaches the rule.
        if (InputErrorFlag || !CheckEntryRule(f.rule, f.slot.label, value, dialogs)) {
            check.refused = static_cast<int>(i);
            check.values.clear();
            return check;
        }
        check.values.emplace_back(value);
    }
    return check;
}

std::vector<FormField> FormFields(const Analysis& instance, const std::vector<std::string>& entries)
{
    if (entries.size() != instance.inputs.size())
        throw std::logic_error("A window gave the wrong number of entries.");
    std::vector<FormField> fields;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AnalysisInput& input = instance.inputs[i];
        fields.push_back({{std::string(input.label), entries[i]}, input.rule, input.optional});
    }
    return fields;
}

std::string RefusalBoxText(const AnalysisRefusal& refusal)
{
    std::string text(InputMessages::InputError);
    text += CR;
    text += CR;
    text += refusal.message;
    return text;
}

std::variant<std::vector<std::string>, AnalysisRefusal> AnalysisFormReport(const Analysis& instance, bool memoNotEmpty,
                                                                           const std::vector<FormField>& fields,
                                                                           const AnalysisValues& values,
                                                                           const AnalysisOptions& options,
                                                                           std::optional<FigureData>* figure)
{
    if (values.size() != instance.inputs.size() || fields.size() != values.size())
        throw std::logic_error("A window gave the wrong number of values.");
    // Runs before the computation, so that values which are acceptable singly but not together
    // never reach it.
    if (instance.crossCheck)
        if (const std::optional<Refusal> refusal = instance.crossCheck(instance, values))
            return AnalysisRefusal{refusal->Text()};
    AnalysisResult result;
    // Only std::domain_error counts as a refusal of the case; any other exception leaves this
    // function.
    try {
        result = instance.compute(values, options);
    } catch (const std::domain_error& refusal) {
        return AnalysisRefusal{refusal.what()};
    }
    ReportContext context;
    context.memoNotEmpty = memoNotEmpty;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (values[i])
            context.inputs.push_back({fields[i].slot.label, fields[i].slot.entry});
    std::vector<std::string> lines = instance.report(context, result);
    if (figure != nullptr)
        *figure = WindowFigure(instance, values, result);
    return lines;
}

std::optional<FigureData> WindowFigure(const Analysis& instance, const AnalysisValues& values,
                                       const AnalysisResult& result)
{
    try {
        return ResultFigure(instance, values, result);
    } catch (const std::exception&) {
        return std::nullopt;  // the report goes without its figure
    }
}
