#pragma once
// The pieces every analysis's report, sentence and JSON object are made of, so that the
// same option reads the same in every analysis: the separator between reports, an input
// line, the report's head; the level's text and the wording of a limit; the sentence's
// numbers, p-value and intervals; the options' JSON keys. Report numbers use the C
// library's current locale (as the viewer's do); sentence numbers always ".". No Qt.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CaseOptions.h"
#include "JsonText.h"

// The line between one report and the next: 36 hyphens.
inline constexpr std::string_view ReportSeparator = "------------------------------------";

// One input as a report lists it: its caption and its entry text as the user gave it.
struct ReportSlot {
    std::string label;  // the label's caption, e.g. "Individual's test score:"
    std::string entry;  // the entry text as it stands
};

// " " + the label's name (its trimmed text before the last colon) + "= " + the entry,
// the entry unchanged.
std::string FormatInputLine(std::string_view label, std::string_view entry);

// The head of a report: the separator when the viewer already holds a line, the program's
// title, the analysis's heading, " INPUTS:" with one line an input, then " OUTPUTS:".
void AddReportHead(std::vector<std::string>& lines, bool memoNotEmpty, std::string_view heading,
                   const std::vector<ReportSlot>& inputs);

// ---- the options in the report ----

// The level as the report writes it: "95", "99.9", "95.0004" (15 significant digits give
// back the decimal the user chose; the locale's decimal separator).
std::string LevelText(double levelPercent);

// " 95% lower confidence limit", " 90% one-sided upper confidence limit", " 95% lower
// credible limit" (the Bayesian method): the level, the kind of interval and the method.
std::string LimitName(const CaseOptions& options, bool lower);

// " 95% confidence limits" (or credible limits): a two-sided pair on one line.
std::string LimitsName(const CaseOptions& options);

// ---- the sentence ----

// Locale-free: a real with a fixed number of decimals (no sign on a value written as zero),
// the shortest text that reads back as the same double, and a p-value as journals print it
// ("p = .044", or "p < .001" below .001).
std::string PlainFixed(double x, int decimals);
std::string PlainShortest(double x);
// A sentence as a text report shows it: every decimal point (a "." before a digit, as in
// "1.74" and "p = .058") written as the user's locale writes it, so that the sentence
// agrees with the report's other numbers ("t = 1,738" and "t(9) = 1,74" in a comma locale),
// and with a decimal comma an interval's ends parted by "; " ("[0,77; 2,84]"). The JSON's
// "summary" keeps the sentence as it is.
std::string InReportLocale(std::string sentence);
std::string PValueWords(double p);

// The two ends of an interval; a one-sided interval leaves the other end empty.
struct IntervalEnds {
    std::optional<double> lower;
    std::optional<double> upper;
};

// An interval in a sentence, two decimals, `unit` after each number: "95% CI [-3.08,
// -0.88]" (brackets) or "95% CI 0.10% to 18.84%"; "95% one-sided lower confidence limit
// -2.89"; "95% credible interval [...]" for the Bayesian method.
std::string IntervalWords(const CaseOptions& options, const IntervalEnds& ends, const char* unit, bool brackets);

// ---- JSON ----

// The options' keys of an analysis's JSON object: level and interval, and with `method`
// also method, draws and seed (these two null for the classical method).
void AddOptionKeys(JsonValue::Object& object, const CaseOptions& options, bool method);
