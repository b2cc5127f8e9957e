#include "PowerAnalysis.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "Power.h"
#include "PowerFigure.h"
#include "PowerReport.h"

namespace {

constexpr std::array<std::string_view, 2> AlternativeValues = {"one-sided", "two-sided"};

constexpr std::array<AnalysisInput, 4> Inputs = {{
    {"alpha", "Significance level of the one-tailed test (alpha):", EntryRule::Alpha, "0.05", false, "txtAlpha"},
    {"effect", "Individual's distance from the control mean in SDs (negative for a deficit):", EntryRule::Effect,
     {}, false, "txtEffect"},
    {"n", "Number of controls:", EntryRule::SampleSize, {}, true, "txtControls"},
    {"target_power", "Target power:", EntryRule::Probability, {}, true, "txtTargetPower", {}, "0.8"},
}};

// The published worked example: alpha 0.05, a deficit of 2 SDs, 20 controls, power 0.8.
constexpr std::array<std::string_view, 4> Example = {"0.05", "-2", "20", "0.8"};

struct PowerDetail {
    PowerQuestion question;
    std::optional<PowerResult> power;
    std::optional<ControlsResult> controls;
};

std::optional<double> Count(const std::optional<int32_t>& n)
{
    if (!n)
        return std::nullopt;
    return static_cast<double>(*n);
}

// The inputs' rules ran before, and the values passed on meet them: no refusal is expected here.
template <typename T>
const T& Accepted(const std::variant<T, Refusal>& outcome)
{
    if (const auto* refusal = std::get_if<Refusal>(&outcome))
        throw std::domain_error(refusal->Text());
    return std::get<T>(outcome);
}

// The two-tailed test's powers at n: the tail in the direction of the effect at alpha / 2
// (a deficit's, by symmetry) plus the other tail, whose power is that of a deficit test
// for an effect of the opposite sign.
struct TwoTailed {
    double alpha;  // the whole level; alpha / 2 in each tail
    double size;   // |effect|
    double Random(int32_t n) const { return PowerRandomCase(alpha / 2, n, -size) + PowerRandomCase(alpha / 2, n, size); }
    double Fixed(int32_t n) const { return PowerFixedScore(alpha / 2, n, -size) + PowerFixedScore(alpha / 2, n, size); }
    double Ceiling() const { return PowerCeiling(alpha / 2, -size) + PowerCeiling(alpha / 2, size); }
};

// The smallest n at or below `upper` whose two-tailed power still reaches the target: the
// other tail only adds power, so the n of the one tail at alpha / 2 is an upper bound.
template <class Power>
std::optional<int32_t> LowerTo(const std::optional<int32_t>& upper, double target, const Power& power,
                               std::optional<double>& reached)
{
    if (!upper)
        return std::nullopt;
    int32_t n = *upper;
    while (n > 2 && power(n - 1) >= target)
        --n;
    reached = power(n);
    return n;
}

AnalysisResult Compute(const AnalysisValues& v, const AnalysisOptions& settings)
{
    if (v.size() != Inputs.size())
        throw std::logic_error("The power analysis was given the wrong number of values.");
    const double alpha = v[0].value();
    const double effect = v[1].value();
    PowerDetail detail;
    detail.question = {effect, alpha, settings.Choice(PowerAlternative) == "two-sided"};
    const bool twoSided = detail.question.twoSided;
    // Each tail's power as that of a deficit: the effect's size below the mean.
    const double deficit = -std::fabs(effect);
    const double tailAlpha = twoSided ? alpha / 2 : alpha;
    const TwoTailed both{alpha, std::fabs(effect)};

    AnalysisResult out;
    out.fields.assign(PowerFields.size(), std::nullopt);
    if (v[2]) {
        PowerResult p = Accepted(ComputePower({tailAlpha, *v[2], deficit}));
        p.alpha = alpha;
        if (twoSided) {
            p.power_random_case = both.Random(p.n);
            p.power_fixed_score = both.Fixed(p.n);
            p.ceiling = both.Ceiling();
        }
        out.fields[0] = p.power_random_case;
        out.fields[1] = p.power_fixed_score;
        out.fields[2] = p.ceiling;
        detail.power = p;
    }
    if (v[3]) {
        ControlsResult c = Accepted(ControlsForPower({tailAlpha, deficit, *v[3]}));
        c.alpha = alpha;
        if (twoSided) {
            c.ceiling = both.Ceiling();
            c.n_random_case = LowerTo(c.n_random_case, c.target, [&](int32_t n) { return both.Random(n); },
                                      c.power_random_case);
            c.n_fixed_score = LowerTo(c.n_fixed_score, c.target, [&](int32_t n) { return both.Fixed(n); },
                                      c.power_fixed_score);
            if (c.fixed_peak_n)
                c.fixed_peak_power = both.Fixed(*c.fixed_peak_n);
        }
        out.fields[3] = Count(c.n_random_case);
        out.fields[4] = Count(c.n_fixed_score);
        detail.controls = c;
    }
    out.detail = detail;
    return out;
}

std::vector<std::string> Report(const ReportContext& context, const AnalysisResult& result)
{
    const PowerDetail& d = std::any_cast<const PowerDetail&>(result.detail);
    return PowerReportLines(context.memoNotEmpty, context.inputs, d.question, d.power ? &*d.power : nullptr,
                            d.controls ? &*d.controls : nullptr);
}

// The asked fields by name (a sample size written as a whole number), then the test.
JsonValue::Object Json(const AnalysisResult& result)
{
    const PowerDetail& d = std::any_cast<const PowerDetail&>(result.detail);
    JsonValue::Object object;
    for (std::size_t i = 0; i < PowerFields.size(); ++i) {
        const bool count = i >= 3;
        if (count ? !d.controls : !d.power)
            continue;
        const std::optional<double>& x = result.fields.at(i);
        object.emplace_back(std::string(PowerFields[i]), count && x ? JsonValue(static_cast<int64_t>(*x)) : JsonValue(x));
    }
    object.emplace_back("alternative", d.question.twoSided ? "two-sided" : "one-sided");
    return object;
}

std::optional<FigureData> Figure(const AnalysisValues&, const AnalysisResult& result)
{
    const PowerDetail& d = std::any_cast<const PowerDetail&>(result.detail);
    return PowerCurveFigure(d.question.alpha, d.question.effect, d.power ? &*d.power : nullptr,
                            d.controls ? &*d.controls : nullptr, d.question.twoSided);
}

JsonValue::Object RefusedJson(const AnalysisOptions& settings)
{
    JsonValue::Object object;
    for (const std::string_view field : PowerFields)
        object.emplace_back(std::string(field), nullptr);
    object.emplace_back("alternative", settings.Choice(PowerAlternative));
    return object;
}

std::optional<Refusal> CrossCheck(const Analysis&, const AnalysisValues& v)
{
    if (!v.at(2) && !v.at(3))
        return Refusal{"n", "must be given, or target_power, or both", ""};
    return std::nullopt;
}

}  // namespace

const AnalysisChoice PowerAlternative{
    "alternative", AlternativeValues,
    "one-sided (default): the one-tailed test in the direction of the effect, of a deficit for a negative effect "
    "and of an excess for a positive one; two-sided: the two-tailed test, alpha / 2 in each tail",
    "&Test:"};

namespace {
const std::array<AnalysisChoice, 1> Choices = {PowerAlternative};
}  // namespace

const Analysis& PowerAnalysis()
{
    static const Analysis analysis{
        .name = "power",
        .caption = "&Power and number of controls...",
        .title = "Power and number of controls",
        .summary = "the power of the test with n controls, and the controls needed for a target power",
        .inputs = Inputs,
        .choices = Choices,
        .fields = PowerFields,
        .jsonKeys = PowerJsonKeys,
        .example = Example,
        .crossCheck = CrossCheck,
        .crossCheckHelp = "n, target_power or both must be given",
        .compute = Compute,
        .report = Report,
        .json = Json,
        .refusedJson = RefusedJson,
        .figure = Figure,
    };
    return analysis;
}
