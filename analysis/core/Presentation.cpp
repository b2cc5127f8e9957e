/*
 * Builds the shared text of reports, sentences and JSON options. Numbers take two routes: report
 * wording goes through snprintf and follows the C locale, while sentence wording goes through
 * to_chars and keeps "." everywhere. InReportLocale joins the two by converting a finished
 * sentence for display in a report, so sentence pieces must reach it still in their "." form.
 */
#include "Presentation.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "NumberText.h"
#include "Settings.h"

namespace {

bool IsBlankOrControl(char ch)
{
    // Without the cast, a signed char would make UTF-8 bytes above 127 negative, and accented
    // letters at a label's ends would be trimmed as blanks.
    return static_cast<unsigned char>(ch) <= ' ' || ch == '\x7f';
}

}  // namespace

std::string FormatInputLine(std::string_view label, std::string_view entry)
{
    while (!label.empty() && IsBlankOrControl(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && IsBlankOrControl(label.back()))
        label.remove_suffix(1);
    // A label without a colon is used whole.
    const auto colon = label.rfind(':');
    const std::string_view name = colon == std::string_view::npos ? label : label.substr(0, colon);

    std::string line = " ";
    line += name;
    line += "= ";
    line += entry;
    return line;
}

void AddReportHead(std::vector<std::string>& lines, bool memoNotEmpty, std::string_view heading,
                   const std::vector<ReportSlot>& inputs)
{
    if (memoNotEmpty)
        lines.emplace_back(ReportSeparator);
    lines.emplace_back("");
    lines.emplace_back(ProgramTitle);
    lines.emplace_back("");
    lines.emplace_back(heading);
    lines.emplace_back("");
    lines.emplace_back(" INPUTS:");
    for (const ReportSlot& slot : inputs)
        lines.push_back(FormatInputLine(slot.label, slot.entry));
    lines.emplace_back("");
    lines.emplace_back("");
    // The head ends here, so the caller's next appended line is the first output.
    lines.emplace_back(" OUTPUTS:");
}

std::string LevelText(double levelPercent)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", levelPercent);
    return buffer;
}

namespace {

std::string_view KindWord(const CaseOptions& options)
{
    return options.method == EstimateMethod::Bayes ? "credible" : "confidence";
}

}  // namespace

std::string LimitName(const CaseOptions& options, bool lower)
{
    std::string name = " ";
    name += LevelText(options.levelPercent);
    name += "% ";
    // Every kind but TwoSided gets the word; `lower` alone picks the side, so the caller must pass
    // the side that matches a one-sided interval.
    if (options.interval != IntervalKind::TwoSided)
        name += "one-sided ";
    name += lower ? "lower " : "upper ";
    name += KindWord(options);
    name += " limit";
    return name;
}

std::string LimitsName(const CaseOptions& options)
{
    std::string name = " ";
    name += LevelText(options.levelPercent);
    name += "% ";
    name += KindWord(options);
    name += " limits";
    return name;
}

std::string PValueWords(double p)
{
    // The test is on the unrounded value: 0.0009996 gives "p < .001", although three decimals
    // would show 0.001. At the other end 0.9996 rounds to "1.000" and keeps its leading digit, as
    // only a "0." loses its zero.
    if (p < 0.001)
        return "p < .001";
    std::string text = PlainFixed(p, 3);
    if (text.rfind("0.", 0) == 0)
        text.erase(0, 1);
    return "p = " + text;
}

std::string PlainFixed(double x, int decimals)
{
    // From 1e15 on a double holds no decimals: the exponent form, not 300 digits.
    const std::chars_format form = std::fabs(x) >= 1e15 ? std::chars_format::scientific : std::chars_format::fixed;
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, form, decimals);
    if (error != std::errc())
        return {};
    std::string text(buffer, end);
    // A value rounded to zero drops its sign: -0.004 at two decimals is "-0.00" and becomes
    // "0.00". Requiring a '0' in the text keeps the sign of "-inf", which has no digits at all.
    if (!text.empty() && text.front() == '-' && text.find_first_of("123456789") == std::string::npos &&
        text.find('0') != std::string::npos)
        text.erase(0, 1);
    return text;
}

// Apply it once only: in a comma locale a second pass would take the decimal commas inside "[0,77;
// 2,84]" for separators and turn them into semicolons.
std::string InReportLocale(std::string sentence)
{
    const std::string half = FixedDecimals(0.5, 1);  // "0.5", "0,5": the locale's point between
    // Drops the digit on each side, so a point of more than one byte is kept whole.
    const std::string point = half.substr(1, half.size() - 2);
    if (point == ".")
        return sentence;
    // With a decimal comma the ", " between an interval's ends would read as one more
    // decimal: inside "[...]" it becomes "; ", as such locales write a list of numbers.
    const bool commaPoint = point == ",";
    std::string out;
    out.reserve(sentence.size());
    bool inInterval = false;
    for (std::size_t i = 0; i < sentence.size(); ++i) {
        const char c = sentence[i];
        inInterval = c == '[' || (inInterval && c != ']' && c != ')');
        // A digit must follow, so the full stop ending a sentence stays; none need precede, so
        // ".058" becomes ",058".
        const bool decimalPoint =
            c == '.' && i + 1 < sentence.size() && sentence[i + 1] >= '0' && sentence[i + 1] <= '9';
        if (decimalPoint)
            out += point;
        else if (commaPoint && inInterval && c == ',')
            out += ';';
        else
            out += c;
    }
    return out;
}

std::string PlainShortest(double x)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
    if (error != std::errc())
        return {};
    return std::string(buffer, end);
}

std::string IntervalWords(const CaseOptions& options, const IntervalEnds& ends, const char* unit, bool brackets)
{
    const bool bayes = options.method == EstimateMethod::Bayes;
    const std::string level = PlainShortest(options.levelPercent) + "%";
    auto number = [&](double x) { return PlainFixed(x, 2) + unit; };
    // The end that the kind names must be filled, since it is dereferenced unchecked: Lower reads
    // only `lower`, Upper only `upper`, and the default case both.
    switch (options.interval) {
    case IntervalKind::Lower:
        return level + " one-sided lower " + (bayes ? "credible" : "confidence") + " limit " + number(*ends.lower);
    case IntervalKind::Upper:
        return level + " one-sided upper " + (bayes ? "credible" : "confidence") + " limit " + number(*ends.upper);
    default: {
        const std::string name = level + (bayes ? " credible interval " : " CI ");
        if (brackets)
            return name + "[" + number(*ends.lower) + ", " + number(*ends.upper) + "]";
        return name + number(*ends.lower) + " to " + number(*ends.upper);
    }
    }
}

void AddOptionKeys(JsonValue::Object& object, const CaseOptions& o, bool method)
{
    object.emplace_back("level", o.levelPercent);
    object.emplace_back("interval", IntervalName(o.interval));
    if (!method)
        return;
    const bool bayes = o.method == EstimateMethod::Bayes;
    object.emplace_back("method", MethodName(o.method));
    // The classical method writes null rather than leaving the key out, so the set of keys is the
    // same for both methods.
    object.emplace_back("draws", bayes ? JsonValue(o.draws) : JsonValue());
    object.emplace_back("seed", bayes ? JsonValue(o.seed) : JsonValue());
}
