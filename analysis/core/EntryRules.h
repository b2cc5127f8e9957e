#pragma once
// The checks of an analysis's entries as pure functions: an entry's text parsed to a
// number, and the number held against its input's rule. Each returns a value or a refusal
// that says which input, which rule and what was given; nothing is shown, nothing global
// is written, and any thread may call them. The windows turn a refusal into their boxes,
// the command line and tables into one plain line ("sd: must be greater than 0 (got -15)").
// No Qt.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// What the parser made of an entry.
enum class ParseStatus {
    Number,      // digits with at most one ".", an optional leading "-", blanks anywhere
    Empty,       // no text at all
    NotNumeric,  // a character the form does not allow (a second ".", "-" not first, a letter)
    Overflow,    // so many digits that the value exceeds the range of a double
};

struct ParsedEntry {
    ParseStatus status = ParseStatus::Empty;
    double value = 0;  // meaningful for Number only
};

// Parses an entry by a fixed scan (not strtod, so the user's locale never changes what is
// accepted): blanks are skipped anywhere; "-" only as the very first character; digits; at
// most one "."; the scan stops at the first refused character. The value is the double
// nearest the decimal typed ("0.24" is the double nearest 0.24, one rounding, by
// from_chars); one nearer to 0 than to the smallest double reads as 0. A lone "-" reads
// as -0.
ParsedEntry ParseEntry(std::string_view text);

// The range rule an accepted number must meet.
enum class EntryRule {
    AnyNumber,     // every number the parser accepts
    Positive,      // greater than 0
    WholeAboveOne, // a whole number greater than 1
    SampleSize,    // a whole number from 2 to 2147483647 (a sample size, n - 1 its degrees
                   // of freedom, both 32-bit)
    Correlation,   // strictly between -1 and 1
    Alpha,         // a significance level: above 0 and at most 0.5
    Probability,   // strictly between 0 and 1
    Effect,        // a distance in SDs from -1000 to 1000 (the noncentrality it makes with
                   // any sample size stays within the distribution library's range)
};

bool MeetsRule(EntryRule rule, double x);

// A whole number from low to high (a not-a-number or an infinity is none).
bool WholeIn(double x, double low, double high);

// The rule in words, as a refusal states it: "must be greater than 0".
std::string_view RuleText(EntryRule rule);

// Why an entry was refused: the input (its short name, e.g. "sd"), the rule it broke in
// words, and the text it was given.
struct Refusal {
    std::string input;
    std::string rule;
    std::string given;
    // "sd: must be greater than 0 (got -15)"; an empty entry reads "(got nothing)".
    std::string Text() const;
};

// Parses `text` and checks it against `rule`: the number, or the refusal of input `name`.
// Used by the command line and the tables, where blanks before the number are not part of
// it: " -5" reads as -5, as " 5" reads as 5 and "- 5" as -5. The refusal repeats `text`
// as given.
std::variant<double, Refusal> CheckEntry(std::string_view name, EntryRule rule, std::string_view text);

// The same check of a number a caller passes directly (a computation called without the
// entries' layer): the refusal of input `name` when `value` breaks `rule` or is not a
// finite number (no entry reads as one), in the same words as an entry's, the value as
// GivenText writes it.
std::optional<Refusal> CheckValue(std::string_view name, EntryRule rule, double value);

// A number as a refusal repeats it when no text was typed: the shortest digits that read
// back to it ("0.51", "1e-300"), a whole number below 2^53 in full ("3000000000"), "nan",
// "inf" and "-inf" for those.
std::string GivenText(double value);
