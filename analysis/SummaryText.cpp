/*
 * Puts one analysed case into a single English sentence, and supplies the number formatting behind
 * it. SummarySentence appends the entries, the t test, the effect size and the percentage in turn,
 * taking p values from PValueWords and limits from IntervalWords. All numbers go through
 * std::to_chars, which ignores the locale, so the sentence is built with decimal points;
 * InReportLocale is a separate step that converts finished text.
 */
#include "SummaryText.h"

#include <charconv>
#include <cmath>

#include "NumberText.h"

namespace {

std::string LevelWords(const CaseOptions& options)
{
    return PlainShortest(options.levelPercent) + "%";
}

// "95% CI [-3.08, -0.88]", "95% one-sided lower confidence limit -2.89", "95% credible
// interval [...]"; `unit` follows each number ("%" for the percentage).
std::string IntervalWords(const CaseOptions& options, const IntervalEnds& ends, const char* unit, bool brackets)
{
    const bool bayes = options.method == EstimateMethod::Bayes;
    const std::string level = LevelWords(options);
    auto number = [&](double x) { return PlainFixed(x, 2) + unit; };
    // Only the ends that the interval kind keeps are dereferenced, since a one-sided interval
    // leaves the other optional empty. Callers must check limitsAvailable first.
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

}  // namespace

std::string PValueWords(double p)
{
    // Tested before rounding, so 0.0004 does not print as .000. From there 0.0312 gives "0.031"
    // and loses its zero: "p = .031". A value that rounds to 1.000 has no leading "0." and stays
    // whole.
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
    // A small negative rounds to "-0.00" at two decimals; its sign is dropped when no digit from 1
    // to 9 remains. Requiring a '0' leaves "-inf" alone.
    if (!text.empty() && text.front() == '-' && text.find_first_of("123456789") == std::string::npos &&
        text.find('0') != std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string InReportLocale(std::string sentence)
{
    const std::string half = FixedDecimals(0.5, 1);  // "0.5", "0,5": the locale's point between
    // Cutting the first and last characters leaves whatever stands between the digits, even a
    // point of several bytes.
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
        // Carries the bracket state from one character to the next: '[' opens it, ']' or ')'
        // closes it. With a decimal comma "[-3.08, -0.88]" becomes "[-3,08; -0,88]".
        inInterval = c == '[' || (inInterval && c != ']' && c != ')');
        // A full stop counts as a decimal point only when a digit follows, so ".001" is converted
        // and the sentence's last stop is kept.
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
    // Without a precision, to_chars writes the fewest digits that read back as the same double: 95
    // gives "95", 99.9 gives "99.9".
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
    if (error != std::errc())
        return {};
    return std::string(buffer, end);
}

std::string SummarySentence(const CaseAnalysis& a)
{
    const SingleCaseResult& t = a.test;
    std::string s = "The individual's score (" + PlainShortest(a.score) + ") ";
    if (a.score < a.mean)
        s += "is below the control sample";
    else if (a.score > a.mean)
        s += "is above the control sample";
    else
        s += "equals the mean of the control sample";
    s += " (M = " + PlainShortest(a.mean) + ", SD = " + PlainShortest(a.sd) + ", n = " + std::to_string(t.SampleSize) +
         "); ";
    s += "t(" + std::to_string(t.DegreesOfFreedom) + ") = " + PlainFixed(t.TValue, 2) + ", " +
         PValueWords(t.OneTailedP) + ", one-tailed; ";
    s += "effect size z = " + PlainFixed(a.effectSize, 2);
    // A sample of two has no limits: the interval is left out here, and the reason is given once,
    // after the percentage.
    if (a.limitsAvailable)
        s += ", " + IntervalWords(a.options, a.limits.effect, "", true);
    s += "; an estimated " + PlainFixed(a.percentBelow, 2) + "% of the control population would score lower";
    const bool bayes = a.options.method == EstimateMethod::Bayes;
    if (a.limitsAvailable)
        s += std::string(" (") + (bayes ? "posterior mean; " : "") + IntervalWords(a.options, a.limits.percent, "%", false) +
             ")";
    else
        s += std::string(" (") + (bayes ? "posterior mean; " : "") + "no limits: they need 3 or more controls)";
    s += ".";
    return s;
}
