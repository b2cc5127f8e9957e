#include "PowerAnalysis.h"

#include <array>
#include <stdexcept>
#include <string>

#include "PowerReport.h"
#include "Power.h"

namespace {

constexpr AnalysisInput Alpha{"alpha", "Significance level of the one-tailed test (alpha):", EntryRule::Alpha};
constexpr AnalysisInput Effect{"effect",
                               "Individual's distance from the control mean in SDs (negative for a deficit):",
                               EntryRule::AnyNumber};
constexpr AnalysisInput Controls{"n", "Number of controls:", EntryRule::WholeAboveOne};
constexpr AnalysisInput Target{"target-power", "Target power:", EntryRule::Probability};

constexpr std::array<AnalysisInput, 3> AtSizeInputs = {Alpha, Effect, Controls};
constexpr std::array<AnalysisInput, 3> ForTargetInputs = {Alpha, Effect, Target};
constexpr std::array<AnalysisInput, 4> BothInputs = {Alpha, Effect, Controls, Target};

constexpr std::array<std::string_view, 3> AtSizeFields = {"power_random_case", "power_fixed_score", "ceiling"};
constexpr std::array<std::string_view, 2> ForTargetFields = {"n_random_case", "n_fixed_score"};
constexpr std::array<std::string_view, 5> BothFields = {"power_random_case", "power_fixed_score", "ceiling",
                                                        "n_random_case", "n_fixed_score"};

struct PowerDetail {
    std::optional<PowerResult> power;
    std::optional<ControlsResult> controls;
};

std::optional<double> Count(const std::optional<int32_t>& n)
{
    if (!n)
        return std::nullopt;
    return static_cast<double>(*n);
}

template <typename T>
const T& Accepted(const std::variant<T, AnalysisRefusal>& outcome)
{
    if (const auto* refusal = std::get_if<AnalysisRefusal>(&outcome))
        throw std::domain_error(refusal->message);
    return std::get<T>(outcome);
}

// values: alpha, effect, then n and the target as asked.
AnalysisResult Compute(bool atSize, bool forTarget, const AnalysisValues& v)
{
    const std::size_t expected = 2 + (atSize ? 1 : 0) + (forTarget ? 1 : 0);
    if (v.size() != expected)
        throw std::logic_error("The power analysis was given the wrong number of values.");
    AnalysisResult out;
    PowerDetail detail;
    std::size_t next = 2;
    if (atSize) {
        const auto outcome = ComputePower({v[0], v[next++], v[1]});
        const PowerResult& p = Accepted(outcome);
        out.fields.insert(out.fields.end(), {p.power_random_case, p.power_fixed_score, p.ceiling});
        detail.power = p;
    }
    if (forTarget) {
        const auto outcome = ControlsForPower({v[0], v[1], v[next++]});
        const ControlsResult& c = Accepted(outcome);
        out.fields.insert(out.fields.end(), {Count(c.n_random_case), Count(c.n_fixed_score)});
        detail.controls = c;
    }
    out.detail = detail;
    return out;
}

std::vector<std::string> Report(const ReportContext& context, const AnalysisResult& result)
{
    const PowerDetail& d = std::any_cast<const PowerDetail&>(result.detail);
    const std::vector<ReportSlot>& slots = context.inputs;
    if (d.power && d.controls)
        return PowerReportLines(context.memoNotEmpty, slots, *d.power, *d.controls);
    if (d.power)
        return PowerAtSizeReportLines(context.memoNotEmpty, slots, *d.power);
    return ControlsReportLines(context.memoNotEmpty, slots, *d.controls);
}

// The fields by name; a sample size is written as a whole number.
JsonValue::Object Json(std::span<const std::string_view> fields, const AnalysisResult& result)
{
    JsonValue::Object object;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::optional<double>& x = result.fields.at(i);
        const bool count = fields[i].starts_with("n_");
        object.emplace_back(std::string(fields[i]),
                            count && x ? JsonValue(static_cast<int64_t>(*x)) : JsonValue(x));
    }
    return object;
}

JsonValue::Object RefusedJson(std::span<const std::string_view> fields)
{
    JsonValue::Object object;
    for (const std::string_view field : fields)
        object.emplace_back(std::string(field), nullptr);
    return object;
}

Analysis Describe(bool atSize, bool forTarget, std::span<const AnalysisInput> inputs,
                  std::span<const std::string_view> fields)
{
    return Analysis{
        "power and number of controls",
        inputs,
        fields,
        [atSize, forTarget](const AnalysisValues& v, const AnalysisOptions&) { return Compute(atSize, forTarget, v); },
        Report,
        [fields](const AnalysisResult& r) { return Json(fields, r); },
        [fields](const AnalysisOptions&) { return RefusedJson(fields); },
    };
}

}  // namespace

const Analysis& PowerAnalysis(bool atSize, bool forTarget)
{
    static const Analysis atSizeOnly = Describe(true, false, AtSizeInputs, AtSizeFields);
    static const Analysis forTargetOnly = Describe(false, true, ForTargetInputs, ForTargetFields);
    static const Analysis both = Describe(true, true, BothInputs, BothFields);
    if (atSize && forTarget)
        return both;
    if (atSize)
        return atSizeOnly;
    if (forTarget)
        return forTargetOnly;
    throw std::invalid_argument("The power analysis needs a sample size, a target power or both.");
}
