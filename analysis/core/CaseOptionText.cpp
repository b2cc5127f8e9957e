/*
 * Turns option texts into typed fields of CaseOptions, and applies the same limits to options that
 * were filled in directly. Both routes build their refusals with one helper and share the rule
 * texts for level and draws. A field is assigned after its text has passed, and the method held at
 * that moment decides whether draws and seed are read at all.
 */
#include "CaseOptionText.h"

#include <cmath>
#include <string>

namespace {

constexpr std::string_view LevelRule = "must be from 50 to 99.9";
constexpr std::string_view DrawsRule = "must be a whole number from 1 to 100000000";

Refusal Refuse(std::string_view name, std::string_view rule, std::string_view text)
{
    return {std::string(name), std::string(rule), std::string(text)};
}

// The number an entry reads as, or nothing when it is not one.
std::optional<double> Number(std::string_view text)
{
    const ParsedEntry parsed = ParseEntry(text);
    if (parsed.status != ParseStatus::Number)
        return std::nullopt;
    return parsed.value;
}

}  // namespace

std::optional<Refusal> ReadCaseOption(std::string_view name, std::string_view text, CaseOptions& options)
{
    if (name == "level") {
        const std::optional<double> x = Number(text);
        // The range is tested as a negated "inside", because a NaN fails both comparisons and is
        // refused this way; a test for "outside" would let it through.
        if (!x || !(*x >= CaseOptions::MinLevelPercent && *x <= CaseOptions::MaxLevelPercent))
            return Refuse(name, LevelRule, text);
        options.levelPercent = *x;
        return std::nullopt;
    }
    if (name == "interval") {
        const std::optional<IntervalKind> kind = IntervalFromName(text);
        if (!kind)
            return Refuse(name, "must be two-sided, lower or upper", text);
        options.interval = *kind;
        return std::nullopt;
    }
    if (name == "method") {
        const std::optional<EstimateMethod> method = MethodFromName(text);
        if (!method)
            return Refuse(name, "must be classical or bayes", text);
        options.method = *method;
        return std::nullopt;
    }
    // The draws and the seed belong to the Bayesian estimate: with the classical method
    // they would change nothing, so they are refused rather than silently ignored.
    if ((name == "draws" || name == "seed") && options.method != EstimateMethod::Bayes)
        return Refuse(name, "is used by the Bayesian estimate only: give --method bayes as well", text);
    if (name == "draws") {
        const std::optional<double> x = Number(text);
        // The check runs on the double, before the cast, so a value it turns down is never
        // converted to an integer.
        if (!x || !WholeIn(*x, 1, static_cast<double>(CaseOptions::MaxDraws)))
            return Refuse(name, DrawsRule, text);
        options.draws = static_cast<int64_t>(*x);
        return std::nullopt;
    }
    if (name == "seed") {
        const std::optional<double> x = Number(text);
        // 4294967295 is the largest uint32_t, so an accepted seed fits the cast below; converting
        // a larger double would be undefined.
        if (!x || !WholeIn(*x, 0, 4294967295.0))
            return Refuse(name, "must be a whole number from 0 to 4294967295", text);
        options.seed = static_cast<uint32_t>(*x);
        return std::nullopt;
    }
    return Refuse(name, "is not an option", text);
}

std::optional<Refusal> CheckCaseOptionValues(const CaseOptions& options)
{
    const auto refuse = [](std::string_view name, std::string_view rule, double value) {
        return Refuse(name, rule, GivenText(value));
    };
    if (!(options.levelPercent >= CaseOptions::MinLevelPercent && options.levelPercent <= CaseOptions::MaxLevelPercent))
        return refuse("level", LevelRule, options.levelPercent);
    // Draws count under the Bayesian method alone: 0 draws with the classical method pass. The
    // seed needs no check, since its type holds no value outside 0 to 4294967295.
    if (options.method == EstimateMethod::Bayes && !(options.draws >= 1 && options.draws <= CaseOptions::MaxDraws))
        return refuse("draws", DrawsRule, static_cast<double>(options.draws));
    return std::nullopt;
}
