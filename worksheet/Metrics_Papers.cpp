// Entry checks of the worksheet. The parser follows a fixed scan (not strtod): the
// accepted form is narrow on purpose, and the user's locale must not change what it
// accepts.
#include "Metrics_Papers.h"

#include <cmath>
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

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

}  // namespace

std::optional<char> CheckNumericKey(char key, Dialogs& dialogs)
{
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
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if (!IsContinuationByte(utf8[i]) || i == 0)
            ++count;
    return count;
}

bool InputTooLong(std::string_view utf8)
{
    return InputLength(utf8) > MaxInputLength;
}

std::string LimitInputLength(std::string_view utf8, Dialogs& dialogs)
{
    dialogs.Beep();
    dialogs.Warning(std::string(InputMessages::MaximumLength));
    // Cut before the start of the seventh character.
    std::size_t characters = 0;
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
    if (text.empty()) {
        InputErrorFlag = true;
        dialogs.Warning(JoinLines({InputMessages::InputError, "", BracketLine(caption), "",
                                   InputMessages::NotEntered}));
        return 0;
    }
    InputErrorFlag = false;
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
        if (refused) {
            InputErrorFlag = true;
            dialogs.Warning(JoinLines({InputMessages::InputError, BracketLine(caption, text), "",
                                       InputMessages::NumericOnly}));
            return 0;
        }
        if (std::isinf(value)) {
            // Only a pasted entry can hold this many digits; the typed length is six.
            InputErrorFlag = true;
            throw std::overflow_error("Floating point overflow");
        }
    }
    return negative ? -value : value;
}

std::string FormatThreeDecimals(double x)
{
    return FixedDecimals(x, 3);
}

bool CheckStandardDeviation(std::string_view caption, double x, Dialogs& dialogs)
{
    if (x > 0)
        return true;
    dialogs.Warning(JoinLines({InputMessages::InputError,
                               BracketLine(caption, FormatThreeDecimals(x)),
                               InputMessages::PositiveSD}));
    return false;
}

bool CheckSampleSize(std::string_view caption, double x, Dialogs& dialogs)
{
    const double w = std::trunc(x);
    if (x - w == 0 && w > 1)
        return true;
    dialogs.Warning(JoinLines({InputMessages::InputError,
                               BracketLine(caption, FormatThreeDecimals(x)),
                               InputMessages::SampleSizeRule}));
    return false;
}
