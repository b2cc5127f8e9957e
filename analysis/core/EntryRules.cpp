#include "EntryRules.h"

#include <cmath>

namespace {

// Beyond 1000 SDs every power is 0 or 1; with n up to 2^31 - 1 the noncentrality
// 1000 sqrt(n) stays below the library's bound 2147483647.
constexpr double EffectLimit = 1000;

}  // namespace

ParsedEntry ParseEntry(std::string_view text)
{
    if (text.empty())
        return {ParseStatus::Empty, 0};
    double value = 0;
    bool integerPart = true;
    bool negative = false;
    int k = 0;  // position of the next fraction digit
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool refused = false;
        if (c == ' ') {
            continue;
        } else if (c == '-') {
            refused = i != 0;
            negative = true;
        } else if (c == '.') {
            refused = !integerPart;
            integerPart = false;
            k = 1;
        } else if (c >= '0' && c <= '9') {
            const double d = c - '0';
            if (integerPart) {
                value = value * 10 + d;
            } else {
                value += d / std::pow(10.0, k);
                ++k;
            }
        } else {
            refused = true;
        }
        if (refused)
            return {ParseStatus::NotNumeric, 0};
        if (std::isinf(value))
            return {ParseStatus::Overflow, 0};  // only a pasted entry holds this many digits
    }
    return {ParseStatus::Number, negative ? -value : value};
}

bool MeetsRule(EntryRule rule, double x)
{
    switch (rule) {
    case EntryRule::AnyNumber:
        return true;
    case EntryRule::Positive:
        return x > 0;
    case EntryRule::WholeAboveOne: {
        const double w = std::trunc(x);
        return x - w == 0 && w > 1;
    }
    case EntryRule::SampleSize:
        return WholeIn(x, 2, 2147483647.0);
    case EntryRule::Correlation:
        return x > -1 && x < 1;
    case EntryRule::Alpha:
        return x > 0 && x <= 0.5;
    case EntryRule::Probability:
        return x > 0 && x < 1;
    case EntryRule::Effect:
        return x >= -EffectLimit && x <= EffectLimit;
    }
    return false;
}

bool WholeIn(double x, double low, double high)
{
    return x >= low && x <= high && x == std::floor(x);
}

std::string_view RuleText(EntryRule rule)
{
    switch (rule) {
    case EntryRule::AnyNumber:
        return "must be a number";
    case EntryRule::Positive:
        return "must be greater than 0";
    case EntryRule::WholeAboveOne:
        return "must be a whole number greater than 1";
    case EntryRule::SampleSize:
        return "must be a whole number from 2 to 2147483647";
    case EntryRule::Correlation:
        return "must lie strictly between -1 and 1";
    case EntryRule::Alpha:
        return "must be above 0 and at most 0.5";
    case EntryRule::Probability:
        return "must lie strictly between 0 and 1";
    case EntryRule::Effect:
        return "must lie from -1000 to 1000";
    }
    return "must be a number";
}

std::string Refusal::Text() const
{
    return input + ": " + rule + " (got " + (given.empty() ? std::string("nothing") : given) + ")";
}

std::variant<double, Refusal> CheckEntry(std::string_view name, EntryRule rule, std::string_view text)
{
    const ParsedEntry parsed = ParseEntry(text);
    const auto refuse = [&](std::string_view why) {
        return Refusal{std::string(name), std::string(why), std::string(text)};
    };
    switch (parsed.status) {
    case ParseStatus::Empty:
        return refuse("must be given");
    case ParseStatus::NotNumeric:
        return refuse("must be a number: digits, at most one \".\", a leading \"-\"");
    case ParseStatus::Overflow:
        return refuse("must be within the range of a double");
    case ParseStatus::Number:
        break;
    }
    if (!MeetsRule(rule, parsed.value))
        return refuse(RuleText(rule));
    return parsed.value;
}
