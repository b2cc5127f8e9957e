#include "EntryRules.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The largest double has 309 digits before the point; a whole part of fewer never overflows.
constexpr std::size_t MaxFiniteWholeDigits = 309;

// Whether the whole number written by `digits` (no leading zero) rounds beyond the largest
// double.
bool WholeDigitsOverflow(const std::string& digits)
{
    double value = 0;
    return std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed).ec ==
           std::errc::result_out_of_range;
}

}  // namespace

namespace {

// Beyond 1000 SDs every power is 0 or 1; with n up to 2^31 - 1 the noncentrality
// 1000 sqrt(n) stays below the library's bound 2147483647.
constexpr double EffectLimit = 1000;

}  // namespace

ParsedEntry ParseEntry(std::string_view text)
{
    if (text.empty())
        return {ParseStatus::Empty, 0};
    // 1. The scan: which characters stand where. The digits are gathered, not summed, so
    //    the value is rounded once, at the end, to the double nearest the typed decimal
    //    (a sum of d / 10^k rounds at every digit and leaves "0.24" one unit off).
    std::string integerDigits;
    std::string fractionDigits;
    bool integerPart = true;
    bool negative = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ')
            continue;
        if (c == '-' && i == 0) {
            negative = true;
        } else if (c == '.' && integerPart) {
            integerPart = false;
        } else if (c >= '0' && c <= '9') {
            if (!integerPart)
                fractionDigits += c;
            else if (c != '0' || !integerDigits.empty())
                integerDigits += c;  // leading zeros dropped
            // The scan stops where the whole part alone exceeds the largest double, as a
            // running value would turn infinite there; what follows is not looked at.
            if (integerPart && integerDigits.size() >= MaxFiniteWholeDigits && WholeDigitsOverflow(integerDigits))
                return {ParseStatus::Overflow, 0};  // only a pasted entry holds this many digits
        } else {
            return {ParseStatus::NotNumeric, 0};  // "-" not first, a second ".", any other character
        }
    }
    // 2. The conversion: from_chars is correctly rounded and ignores the locale. No digit at
    //    all ("", "-", ".", "-.") reads as zero.
    if (integerDigits.empty())
        integerDigits.push_back('0');  // it is empty here
    std::string decimal = integerDigits;
    if (!fractionDigits.empty()) {
        decimal += '.';
        decimal += fractionDigits;
    }
    double value = 0;
    const std::from_chars_result r =
        std::from_chars(decimal.data(), decimal.data() + decimal.size(), value, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the largest double, or nearer to 0 than to the smallest one (which reads as
        // 0, the nearest double).
        if (integerDigits != "0")
            return {ParseStatus::Overflow, 0};  // only a pasted entry holds this many digits
        value = 0;
    } else if (r.ec != std::errc() || r.ptr != decimal.data() + decimal.size()) {
        return {ParseStatus::NotNumeric, 0};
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
    // A command-line value or a table's cell may stand after blanks (", -5" in a row): they
    // are not part of the number, so a "-" after them leads it as it would at the start,
    // and " -5" reads as " 5" and "- 5" do. (The worksheet's own scan, ParseEntry alone,
    // keeps its rule that a "-" after a blank is refused.) Only blanks read as 0.
    const std::size_t firstNonBlank = text.find_first_not_of(' ');
    const std::string_view number = firstNonBlank == std::string_view::npos ? text : text.substr(firstNonBlank);
    const ParsedEntry parsed = ParseEntry(number);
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
    if (!MeetsRule(rule, parsed.value)) {
        // Digits other than 0 that read as 0: a decimal nearer 0 than half the smallest
        // double. Said so, since "0.<400 zeros>17" is greater than 0 as typed.
        if (parsed.value == 0 && number.find_first_of("123456789") != std::string_view::npos &&
            !MeetsRule(rule, 0) && MeetsRule(rule, std::numeric_limits<double>::denorm_min()))
            return refuse(std::string(RuleText(rule)) +
                          ", and a number this close to 0 reads as 0 (the smallest above 0 is "
                          "4.9406564584124654e-324)");
        return refuse(RuleText(rule));
    }
    return parsed.value;
}

std::optional<Refusal> CheckValue(std::string_view name, EntryRule rule, double value)
{
    if (std::isfinite(value) && MeetsRule(rule, value))
        return std::nullopt;
    return Refusal{std::string(name), std::string(RuleText(rule)), GivenText(value)};
}

std::string GivenText(double value)
{
    constexpr double Exact = 9007199254740992.0;  // 2^53: every whole number below is a double
    char buffer[64];
    const bool whole = std::fabs(value) < Exact && value == std::floor(value);
    const auto [end, error] = whole ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                    : std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}
