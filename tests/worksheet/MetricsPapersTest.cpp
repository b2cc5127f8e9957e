// Entry checks: key filter, length rule, parser and the two range checks, with the exact
// message texts (lines joined by a single carriage return).
#include "Metrics_Papers.h"

#include <clocale>
#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "ui/RecordingDialogs.h"

using Kind = RecordingDialogs::Kind;

namespace {

// The three labels are passed in as the field name and come back inside the expected message. The
// empty-entry test writes the sample size label out again as a literal, so a change to Size has to
// be made there too.
const std::string Mean = "Mean of the control or normative sample:";
const std::string SD = "Standard deviation for the normative sample:";
const std::string Size = "Sample size of the normative sample:";

const std::string NumericOnlyKeyText = "INPUT ERROR\r\rEnter numeric data only.";

// ---- key filter -----------------------------------------------------------------------

struct KeyRow {
    const char* name;
    char typed;
    // Holds the character that ends up in the field, which may differ from the one typed: ','
    // gives '.'. An empty optional means the key is refused.
    std::optional<char> inserted;  // the character table of the key filter
};

// '/' and ':' sit directly below '0' and above '9' in ASCII, so they catch a digit range that is
// off by one at either end. '\xe4' is negative where char is signed.
const KeyRow keyRows[] = {
    {"comma becomes full stop", ',', '.'},
    {"full stop", '.', '.'},
    {"minus", '-', '-'},
    {"digit 0", '0', '0'},
    {"digit 9", '9', '9'},
    {"backspace", '\b', '\b'},
    {"tab", '\t', '\t'},
    {"carriage return", '\r', '\r'},
    {"letter", 'a', std::nullopt},
    {"plus", '+', std::nullopt},
    {"space", ' ', std::nullopt},
    {"escape", '\x1b', std::nullopt},
    {"line feed", '\n', std::nullopt},
    {"exponent letter", 'E', std::nullopt},
    {"slash, next to the digits", '/', std::nullopt},
    {"colon, next to the digits", ':', std::nullopt},
    {"high 8-bit code", '\xe4', std::nullopt},
};

// A character as a test log shows it: quoted when printable, else its code.
std::string Shown(char c)
{
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7f)
        return std::string{'\'', c, '\''};
    static const char hex[] = "0123456789abcdef";
    return std::string{'0', 'x', hex[code >> 4], hex[code & 0xf]};
}

// What gtest prints for a row (a failing row's "GetParam() = ..."): the key and its fate.
void PrintTo(const KeyRow& row, std::ostream* os)
{
    *os << "key " << Shown(row.typed);
    if (row.inserted)
        *os << " inserts " << Shown(*row.inserted);
    else
        *os << " refused";
}

class KeyFilter : public testing::TestWithParam<KeyRow> {};

TEST_P(KeyFilter, InsertsOrRefusesWithBeepThenWarning)
{
    const KeyRow& row = GetParam();
    RecordingDialogs dialogs;
    // Comparing the whole optional checks refusal and replacement at once: 'a' must give no value,
    // ',' must give '.'.
    EXPECT_EQ(CheckNumericKey(row.typed, dialogs), row.inserted);
    if (row.inserted) {
        EXPECT_TRUE(dialogs.events.empty());
    } else {
        // An ASSERT, because the next line indexes events[1]: with fewer than two events it would
        // read past the end. The beep is event 0, the warning event 1.
        ASSERT_EQ(dialogs.Kinds(), (std::vector<Kind>{Kind::Beep, Kind::Warning}));
        EXPECT_EQ(dialogs.events[1].text, NumericOnlyKeyText);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyFilter, testing::ValuesIn(keyRows),
                         [](const testing::TestParamInfo<KeyRow>& row) {
                             std::string n = row.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "digit 0" becomes "digit_0". Names must also stay unique
                             // after this, so two rows may not differ in punctuation alone. The
                             // cast is needed because isalnum is undefined for negative char
                             // values.
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// ---- length rule ----------------------------------------------------------------------

TEST(LengthRule, CutsToTheFirstSixCharactersAfterBeepAndWarning)
{
    // The last two rows show that characters are counted, not bytes: seven two-byte characters (14
    // bytes) are cut to 12 bytes, while six of them, also 12 bytes, are within the limit.
    struct Row {
        std::string text;
        bool tooLong;
        std::string cut;  // the first six characters, counted by eye
    } rows[] = {
        {"123456", false, ""},
        {"1234567", true, "123456"},
        {"7123456", true, "712345"},  // seventh typed at the front: the old last one goes
        {"1 000 000", true, "1 000 "},
        // Six two-byte characters plus one: UTF-8 must not be split.
        {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4", true,
         "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"},
        {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(InputTooLong(row.text), row.tooLong);
        // Rows within the limit leave cut empty as a filler, so they must not reach the comparison
        // with LimitInputLength.
        if (!row.tooLong)
            continue;
        RecordingDialogs dialogs;
        EXPECT_EQ(LimitInputLength(row.text, dialogs), row.cut);
        ASSERT_EQ(dialogs.Kinds(), (std::vector<Kind>{Kind::Beep, Kind::Warning}));
        EXPECT_EQ(dialogs.events[1].text, "Maximum length of input is 6 characters.");
    }
}

// ---- parser ---------------------------------------------------------------------------

struct ParseRow {
    const char* text;
    double value;  // the decimal number the text writes, blanks dropped
};

// Accepted entries, from the parser's rules: blanks are skipped anywhere, a leading
// minus, one point; an entry without digits reads as 0.
const ParseRow acceptedRows[] = {
    {"1 000", 1000},  {".5", 0.5},   {"5.", 5},     {"-0.25", -0.25}, {"15.50", 15.5},
    {"   ", 0},       {"-", 0},      {".", 0},      {"-.", 0},        {"999999", 999999},
    {"1 5", 15},      {"-1 2.5", -12.5}, {"100 ", 100},
};

TEST(ReadNumericEntry, AcceptsDecimalNumbersAndClearsTheFlag)
{
    for (const ParseRow& row : acceptedRows) {
        SCOPED_TRACE(row.text);
        RecordingDialogs dialogs;
        // Starting from true makes the check below prove that an accepted entry resets the flag,
        // not just that nobody set it.
        InputErrorFlag = true;  // left over from an earlier refusal
        const double value = ReadNumericEntry(row.text, Mean, dialogs);
        EXPECT_FALSE(InputErrorFlag);
        EXPECT_DOUBLE_EQ(value, row.value);
        EXPECT_TRUE(dialogs.events.empty());
    }
}

TEST(ReadNumericEntry, RefusesWithTheEntryRepeatedUnaltered)
{
    // " -5" and "1 - 2" show that a minus counts only as the very first character, even though
    // blanks are otherwise skipped. The tab is refused here although the key filter lets it
    // through.
    const char* refused[] = {
        "1-2", "1.2.3", "1,5", "1E5", "1e5", " -5", "+5", "abc", "5a", "\t5", "1 - 2",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        RecordingDialogs dialogs;
        InputErrorFlag = false;
        // The returned number is ignored on purpose: after a refusal the flag carries the result.
        ReadNumericEntry(text, SD, dialogs);
        EXPECT_TRUE(InputErrorFlag);
        ASSERT_EQ(dialogs.Kinds(), std::vector<Kind>{Kind::Warning});  // no beep here
        // The entry follows the label after two blanks and keeps its own, so " -5" appears with
        // three blanks before the minus.
        EXPECT_EQ(dialogs.events[0].text,
                  "INPUT ERROR\r(  " + SD + "  " + text + "  )\r\rEnter numeric data only.");
    }
}

TEST(ReadNumericEntry, EmptyEntryNamesTheFieldAlone)
{
    RecordingDialogs dialogs;
    InputErrorFlag = false;
    // An empty string is an error, unlike the entry of three blanks above, which reads as 0.
    ReadNumericEntry("", Size, dialogs);
    EXPECT_TRUE(InputErrorFlag);
    ASSERT_EQ(dialogs.Kinds(), std::vector<Kind>{Kind::Warning});
    EXPECT_EQ(dialogs.events[0].text,
              "INPUT ERROR\r\r(  Sample size of the normative sample:  )\r\r"
              "Data have not been entered in this field.");
}

// The flag goes true, false, true over three calls. A caller reading several fields must therefore
// test it after each one, since a later good entry wipes out an earlier refusal.
TEST(ReadNumericEntry, FlagDescribesTheLastEntryAlone)
{
    RecordingDialogs dialogs;
    ReadNumericEntry("x", Mean, dialogs);
    ASSERT_TRUE(InputErrorFlag);
    ReadNumericEntry("12", SD, dialogs);
    EXPECT_FALSE(InputErrorFlag);
    ReadNumericEntry("", Size, dialogs);
    EXPECT_TRUE(InputErrorFlag);
}

TEST(ReadNumericEntry, TooManyDigitsRaisesOverflowInsteadOfInfinity)
{
    // 400 nines exceed DBL_MAX (about 1.8e308); only a pasted entry can be this long.
    RecordingDialogs dialogs;
    EXPECT_THROW(ReadNumericEntry(std::string(400, '9'), Mean, dialogs), std::overflow_error);
    EXPECT_TRUE(InputErrorFlag);
    // 300 digits still fit: 1e299 within a relative 1e-12 (the scan rounds at each step).
    const double big = ReadNumericEntry("1" + std::string(299, '0'), Mean, dialogs);
    // The ratio is compared because neighbouring doubles near 1e299 lie about 1e283 apart, which
    // makes a small absolute tolerance meaningless.
    EXPECT_NEAR(big / 1e299, 1.0, 1e-12);
}

// ---- range checks ---------------------------------------------------------------------

struct RangeRow {
    double x;
    bool accepted;
    const char* shown;  // "%3.3f" of x by the printf rules, written out by hand
};

TEST(CheckEntryRule, StandardDeviationPositiveOnly)
{
    const RangeRow rows[] = {
        // Values that round to zero show no sign: -0.0 is what a lone "-" reads as.
        {0, false, "0.000"}, {-1.5, false, "-1.500"}, {-0.0001, false, "0.000"}, {-0.0, false, "0.000"},
        {-0.0006, false, "-0.001"},
        {0.001, true, ""},   {15, true, ""},
    };
    for (const RangeRow& row : rows) {
        SCOPED_TRACE(row.x);
        RecordingDialogs dialogs;
        EXPECT_EQ(CheckEntryRule(EntryRule::Positive, SD, row.x, dialogs), row.accepted);
        if (row.accepted) {
            EXPECT_TRUE(dialogs.events.empty());
            continue;
        }
        ASSERT_EQ(dialogs.Kinds(), std::vector<Kind>{Kind::Warning});
        EXPECT_EQ(dialogs.events[0].text,
                  "INPUT ERROR\r(  " + SD + "  " + row.shown +
                      "  )\rStandard deviations must have a positive value.");
    }
}

TEST(CheckEntryRule, SampleSizeWholeNumbersAboveOne)
{
    const RangeRow rows[] = {
        {1, false, "1.000"},  {0, false, "0.000"}, {-3, false, "-3.000"}, {-0.0, false, "0.000"},
        {2.5, false, "2.500"}, {1.9999, false, "2.000"},
        {2, true, ""},        {999999, true, ""},  {3, true, ""},
    };
    for (const RangeRow& row : rows) {
        SCOPED_TRACE(row.x);
        RecordingDialogs dialogs;
        EXPECT_EQ(CheckEntryRule(EntryRule::WholeAboveOne, Size, row.x, dialogs), row.accepted);
        if (row.accepted) {
            EXPECT_TRUE(dialogs.events.empty());
            continue;
        }
        ASSERT_EQ(dialogs.Kinds(), std::vector<Kind>{Kind::Warning});
        EXPECT_EQ(dialogs.events[0].text,
                  "INPUT ERROR\r(  " + Size + "  " + row.shown +
                      "  )\rThe value for sample size must be an integer greater than 1.");
    }
}

TEST(CheckEntryRule, SampleSizeRefusesNonFiniteValues)
{
    RecordingDialogs dialogs;
    EXPECT_FALSE(CheckEntryRule(EntryRule::WholeAboveOne, Size, INFINITY, dialogs));
    EXPECT_FALSE(CheckEntryRule(EntryRule::WholeAboveOne, Size, NAN, dialogs));
    EXPECT_EQ(dialogs.Texts(Kind::Warning).size(), 2u);
}

TEST(FormatThreeDecimals, UsesTheLocaleSeparator)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not generated (scripts/setup.sh generates it)";
    // A German locale writes the decimal comma (its LC_NUMERIC decimal_point).
    EXPECT_EQ(FormatThreeDecimals(2.5), "2,500");
    EXPECT_EQ(FormatThreeDecimals(-4), "-4,000");
    // The locale belongs to the whole process, so it is put back for the tests that expect a full
    // stop, such as "2.500" in the range checks. The checks above are EXPECTs, so a failure there
    // still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(FormatThreeDecimals(2.5), "2.500");
}

}  // namespace
