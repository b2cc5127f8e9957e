// Entry checks of the worksheet: the key filter and length rule, and the boxes of the pure
// checks (EntryRules.h) that Compute runs.
#include "Metrics_Papers.h"

#include <stdexcept>

#include "NumberText.h"

bool InputErrorFlag = false;

namespace {

constexpr char CR = '\r';

// "(  caption  )" or "(  caption  detail  )".
std::string BracketLine(std::string_view caption, std::optional<std::string_view> detail = {})
{
    std::string line = "(  ";
    line += caption;
    line += "  ";
    if (detail) {
        line += *detail;
        line += "  ";
    }
    line += ")";
    return line;
}

// The separator goes before each line but the first, so an empty item makes a blank line: "A", "",
// "B" gives A, two carriage returns, B. The flag is used instead of testing for empty text, so
// that an empty first line would still be followed by its separator.
std::string JoinLines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    bool first = true;
    for (std::string_view line : lines) {
        if (!first)
            text += CR;
        text += line;
        first = false;
    }
    return text;
}

// In UTF-8 the bytes after the first of a character have 10 as their top bits. For "é", bytes C3
// A9, the second masks to 80 and is a continuation; the first masks to C0 and is not.
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

// The last line of a range check's box.
std::string_view RuleMessage(EntryRule rule)
{
    switch (rule) {
    case EntryRule::AnyNumber:  // never refused
    case EntryRule::Positive:
        return InputMessages::PositiveSD;
    case EntryRule::WholeAboveOne:
    case EntryRule::SampleSize:
        return InputMessages::SampleSizeRule;
    case EntryRule::Correlation:
        return InputMessages::CorrelationRule;
    case EntryRule::Alpha:
        return InputMessages::AlphaRule;
    case EntryRule::Probability:
        return InputMessages::ProbabilityRule;
    case EntryRule::Effect:
        return InputMessages::EffectRule;
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return InputMessages::PositiveSD;
}

}  // namespace

std::optional<char> CheckNumericKey(char key, Dialogs& dialogs)
{
    // Done before the switch, so that a comma is accepted as a decimal point instead of being
    // refused.
    if (key == ',')
        key = '.';
    switch (key) {
    case 8:   // Backspace
    case 9:   // Tab
    case 13:  // carriage return
    case '-':
    case '.':
        return key;
    default:
        if (key >= '0' && key <= '9')
            return key;
    }
    dialogs.Beep();
    dialogs.Warning(JoinLines({InputMessages::InputError, "", InputMessages::NumericOnly}));
    return std::nullopt;
}

std::size_t InputLength(std::string_view utf8)
{
    std::size_t count = 0;
    // The first byte counts even if it is a continuation byte, so a text that is not empty never
    // has length 0.
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if (!IsContinuationByte(utf8[i]) || i == 0)
            ++count;
    return count;
}

bool InputTooLong(std::string_view utf8)
{
    return InputLength(utf8) > MaxInputLength;
}

// Does not test the length itself: the beep and the box come whatever the text, so call it only
// when InputTooLong is true.
std::string LimitInputLength(std::string_view utf8, Dialogs& dialogs)
{
    dialogs.Beep();
    dialogs.Warning(std::string(InputMessages::MaximumLength));
    // Cut before the start of the seventh character.
    std::size_t characters = 0;
    // For "1234567" the count reaches 6 at index 6, where the next character starts, and the first
    // six bytes are returned. Cutting only at a starting byte keeps the bytes of a longer
    // character together.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (i == 0 || !IsContinuationByte(utf8[i])) {
            if (characters == MaxInputLength)
                return std::string(utf8.substr(0, i));
            ++characters;
        }
    }
    return std::string(utf8);
}

double ReadNumericEntry(std::string_view text, std::string_view caption, Dialogs& dialogs)
{
    const ParsedEntry parsed = ParseEntry(text);
    // Set before the switch, so it is already true when a box is shown or the overflow is thrown.
    InputErrorFlag = parsed.status != ParseStatus::Number;
    switch (parsed.status) {
    case ParseStatus::Number:
        return parsed.value;
    case ParseStatus::Empty:
        dialogs.Warning(JoinLines({InputMessages::InputError, "", BracketLine(caption), "",
                                   InputMessages::NotEntered}));
        return 0;
    case ParseStatus::NotNumeric:
        dialogs.Warning(JoinLines({InputMessages::InputError, BracketLine(caption, text), "",
                                   InputMessages::NumericOnly}));
        return 0;
    case ParseStatus::Overflow:
        break;
    }
    // Only a pasted entry can hold this many digits; the typed length is six.
    throw std::overflow_error("Floating point overflow");
}

std::string FormatThreeDecimals(double x)
{
    return FixedDecimals(x, 3);
}

bool CheckEntryRule(EntryRule rule, std::string_view caption, double x, Dialogs& dialogs)
{
    if (MeetsRule(rule, x))
        return true;
    // The number is shown rounded, so a value refused by a small margin can look like the limit: a
    // correlation of 1.0001 appears as 1.000.
    dialogs.Warning(
        JoinLines({InputMessages::InputError, BracketLine(caption, FormatThreeDecimals(x)), RuleMessage(rule)}));
    return false;
}
