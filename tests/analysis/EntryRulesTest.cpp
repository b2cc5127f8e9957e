// The pure entry checks: the parser's form, the range rules, the refusal's wording and the
// description's check in input order. Safe on any thread: the last test checks rows on
// several threads at once against the same rows checked on one. No Qt.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "Analysis.h"
#include "EntryRules.h"
#include "SingleCaseAnalysis.h"

namespace {

// One text and what the parser must make of it. The name doubles as the suffix of the generated
// test's name, so it has to be unique and made of letters, digits and underscores.
struct ParseRow {
    const char* name;
    std::string text;
    ParseStatus status;
    // Rows with another status carry 0 as a filler that is never compared.
    double value;  // for Number
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseRow. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ParseRow& row, std::ostream* os)
{
    *os << row.name;
}

class ParseEntryTest : public testing::TestWithParam<ParseRow> {};

TEST_P(ParseEntryTest, Form)
{
    const ParsedEntry parsed = ParseEntry(GetParam().text);
    EXPECT_EQ(parsed.status, GetParam().status);
    if (GetParam().status == ParseStatus::Number) {
        EXPECT_EQ(parsed.value, GetParam().value);
        // -0.0 == 0.0 is true, so the comparison above cannot tell them apart. The sign bit can: a
        // lone "-" has to give minus zero, and a plain 0 would fail here.
        EXPECT_EQ(std::signbit(parsed.value), std::signbit(GetParam().value));
    }
}

// The values: decimal fractions exact in binary (0.5, 0.25, 70.5) or integers, so the
// digit-by-digit sum equals the literal.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseEntryTest,
    testing::Values(ParseRow{"integer", "20", ParseStatus::Number, 20},
                    ParseRow{"fraction", "70.5", ParseStatus::Number, 70.5},
                    ParseRow{"leading_point", ".25", ParseStatus::Number, 0.25},
                    ParseRow{"negative", "-.5", ParseStatus::Number, -0.5},
                    ParseRow{"blanks_anywhere", "1 5 ", ParseStatus::Number, 15},
                    ParseRow{"lone_minus_is_minus_zero", "-", ParseStatus::Number, -0.0},
                    ParseRow{"only_blanks_is_zero", "  ", ParseStatus::Number, 0},
                    ParseRow{"empty", "", ParseStatus::Empty, 0},
                    ParseRow{"second_point", "1.2.3", ParseStatus::NotNumeric, 0},
                    ParseRow{"minus_not_first", "1-2", ParseStatus::NotNumeric, 0},
                    ParseRow{"blank_before_minus", " -2", ParseStatus::NotNumeric, 0},
                    ParseRow{"comma", "1,5", ParseStatus::NotNumeric, 0},
                    ParseRow{"exponent", "7e1", ParseStatus::NotNumeric, 0},
                    ParseRow{"overflow", std::string(400, '9'), ParseStatus::Overflow, 0},
                    // The scan stops at the overflow before it sees the letter.
                    ParseRow{"overflow_before_letter", std::string(400, '9') + "x", ParseStatus::Overflow, 0},
                    ParseRow{"letter_before_overflow", "x" + std::string(400, '9'), ParseStatus::NotNumeric, 0}),
    [](const testing::TestParamInfo<ParseRow>& row) { return std::string(row.param.name); });

// The boundary itself is tried for each rule that has one. 5e-324 is the smallest positive double
// and must still count as positive, while zero of either sign must not. WholeAboveOne needs both
// conditions: 2.5 is above one but not whole, -3 is whole but not above one. It sets no upper
// bound that 1e20 would break; the 32-bit limit on the sample size belongs to AnalyseCase.
TEST(MeetsRule, BoundsOfEachRule)
{
    EXPECT_TRUE(MeetsRule(EntryRule::AnyNumber, -1e300));
    EXPECT_TRUE(MeetsRule(EntryRule::Positive, 5e-324));
    EXPECT_FALSE(MeetsRule(EntryRule::Positive, 0.0));
    EXPECT_FALSE(MeetsRule(EntryRule::Positive, -0.0));
    EXPECT_TRUE(MeetsRule(EntryRule::WholeAboveOne, 2));
    EXPECT_FALSE(MeetsRule(EntryRule::WholeAboveOne, 1));
    EXPECT_FALSE(MeetsRule(EntryRule::WholeAboveOne, 2.5));
    EXPECT_FALSE(MeetsRule(EntryRule::WholeAboveOne, -3));
    EXPECT_TRUE(MeetsRule(EntryRule::WholeAboveOne, 1e20));
}

TEST(MeetsRule, BoundsOfTheCorrelationAlphaAndProbabilityRules)
{
    // Correlation and Probability are open at both ends, so -1, 1 and 0, 1 fail. Alpha is open at
    // 0 but includes 0.5: 0.5 passes and 0.5000001 does not.
    struct Row {
        EntryRule rule;
        double x;
        bool meets;
    };
    const Row rows[] = {
        {EntryRule::Correlation, -1, false},   {EntryRule::Correlation, 1, false},
        {EntryRule::Correlation, -0.999, true}, {EntryRule::Correlation, 0.999, true},
        {EntryRule::Correlation, 0, true},     {EntryRule::Alpha, 0, false},
        {EntryRule::Alpha, 0.5, true},         {EntryRule::Alpha, 0.5000001, false},
        {EntryRule::Alpha, 1e-300, true},      {EntryRule::Alpha, -0.05, false},
        {EntryRule::Probability, 0, false},    {EntryRule::Probability, 1, false},
        {EntryRule::Probability, 0.8, true},   {EntryRule::Probability, 1e-300, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MeetsRule(row.rule, row.x), row.meets) << static_cast<int>(row.rule) << " at " << row.x;
    // std::get throws if the variant holds a number, so an entry accepted by mistake fails the
    // test as well. The refusal repeats the text as typed.
    EXPECT_EQ(std::get<Refusal>(CheckEntry("alpha", EntryRule::Alpha, "0.6")).Text(),
              "alpha: must be above 0 and at most 0.5 (got 0.6)");
    EXPECT_EQ(std::get<Refusal>(CheckEntry("r", EntryRule::Correlation, "-1")).Text(),
              "r: must lie strictly between -1 and 1 (got -1)");
}

TEST(CheckEntry, ValueOrRefusalNamingInputRuleAndText)
{
    // An accepted entry comes back as the parsed double and a refused one as a Refusal, never
    // both, because the result is a variant.
    EXPECT_EQ(std::get<double>(CheckEntry("sd", EntryRule::Positive, "15")), 15.0);
    const Refusal r = std::get<Refusal>(CheckEntry("sd", EntryRule::Positive, "-15"));
    EXPECT_EQ(r.input, "sd");
    EXPECT_EQ(r.rule, "must be greater than 0");
    EXPECT_EQ(r.given, "-15");
    EXPECT_EQ(r.Text(), "sd: must be greater than 0 (got -15)");
    // An empty entry is refused before its rule is looked at, and the message says "nothing" where
    // the typed text would stand.
    EXPECT_EQ(std::get<Refusal>(CheckEntry("n", EntryRule::WholeAboveOne, "")).Text(), "n: must be given (got nothing)");
    // The parser refuses before any range rule is looked at.
    EXPECT_EQ(std::get<Refusal>(CheckEntry("n", EntryRule::WholeAboveOne, "2,5")).rule,
              "must be a number: digits, at most one \".\", a leading \"-\"");
}

// Every entry reads as the double nearest the decimal typed. The references are the
// compiler's own conversion of the same decimal as a literal (correctly rounded by the
// language's rules, another route than the parser's), and for the sweep glibc's strtod in
// the C locale (its own correctly rounded conversion). A sum of digit / 10^k rounds at each
// step and left 0.24 one unit in the last place off, and about a fifth of all two-decimal
// entries with it.
TEST(ParseEntry, ReadsTheNearestDoubleToTheDecimalTyped)
{
    struct Row {
        const char* name;
        std::string text;
        double nearest;
    };
    const std::string zeros308(308, '0');
    const std::vector<Row> rows = {
        {"0.24", "0.24", 0.24},
        {"0.417", "0.417", 0.417},
        {"-70.13", "-70.13", -70.13},
        {"with blanks", "1 234.56", 1234.56},
        {"leading point", ".3", 0.3},
        {"1 and 308 zeros", "1" + zeros308, 1e308},
        {"largest double, 309 digits",
         "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540"
         "458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133"
         "942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368",
         1.7976931348623157e308},
        {"more digits than a double holds", "3.14159265358979323846264338327950288", 3.14159265358979323846264338327950288},
        {"a halfway case decided by a distant digit", "9007199254740993.0000000000000000001", 9007199254740994.0},
        {"smallest normal", "0." + std::string(307, '0') + "22250738585072014", 2.2250738585072014e-308},
        {"subnormal", "0." + std::string(320, '0') + "1", 1e-321},
        {"smallest subnormal", "0." + std::string(323, '0') + "5", 5e-324},
        {"below half the smallest reads as 0", "0." + std::string(323, '0') + "2", 0.0},
    };
    for (const Row& row : rows) {
        const ParsedEntry parsed = ParseEntry(row.text);
        EXPECT_EQ(parsed.status, ParseStatus::Number) << row.name;
        EXPECT_EQ(parsed.value, row.nearest) << row.name;
    }
    EXPECT_EQ(ParseEntry("1" + zeros308 + "0").status, ParseStatus::Overflow);

    // Every two-decimal entry from 0.00 to 99.99, and three decimals from 0.000 to 9.999.
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    int wrong = 0;
    for (int decimals : {2, 3}) {
        const int scale = decimals == 2 ? 100 : 1000;
        for (int i = 0; i < 10000; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "%d.%0*d", i / scale, decimals, i % scale);
            const double expected = strtod_l(text, nullptr, c);
            const ParsedEntry parsed = ParseEntry(text);
            if (parsed.value != expected && ++wrong <= 5)
                ADD_FAILURE() << text << ": " << parsed.value << " instead of " << expected;
        }
    }
    freelocale(c);
    EXPECT_EQ(wrong, 0);
}

// The command line and the tables take blanks before a number as no part of it, so a "-"
// after them leads it: " -5", " 5" and "- 5" all read. The worksheet's own scan keeps its
// rule (a "-" after a blank is refused). The refusal repeats the entry as given.
TEST(CheckEntry, BlanksBeforeTheSignAreNotPartOfTheNumber)
{
    for (const auto& [text, value] : std::vector<std::pair<std::string, double>>{
             {" -5", -5}, {" 5", 5}, {"- 5", -5}, {"  -0.24 ", -0.24}, {"   ", 0}}) {
        const auto checked = CheckEntry("score", EntryRule::AnyNumber, text);
        ASSERT_TRUE(std::holds_alternative<double>(checked)) << '"' << text << '"';
        EXPECT_EQ(std::get<double>(checked), value) << '"' << text << '"';
    }
    EXPECT_EQ(ParseEntry(" -5").status, ParseStatus::NotNumeric);
    EXPECT_EQ(std::get<Refusal>(CheckEntry("score", EntryRule::AnyNumber, " 5-")).given, " 5-");
}

// A positive entry too small for a double reads as 0: its refusal says so instead of
// telling a positive number that it must be greater than 0. A subnormal SD is accepted
// (it is greater than 0).
TEST(CheckEntry, APositiveEntryThatReadsAsZeroIsToldWhy)
{
    const std::string tiny = "0." + std::string(400, '0') + "17";
    const Refusal r = std::get<Refusal>(CheckEntry("sd", EntryRule::Positive, tiny));
    EXPECT_EQ(r.rule, "must be greater than 0, and a number this close to 0 reads as 0 (the smallest above 0 is "
                      "4.9406564584124654e-324)");
    EXPECT_EQ(std::get<double>(CheckEntry("sd", EntryRule::Positive, "0." + std::string(320, '0') + "1")), 1e-321);
    EXPECT_EQ(std::get<Refusal>(CheckEntry("sd", EntryRule::Positive, "0.000")).rule, "must be greater than 0");
}

TEST(CheckEntries, FirstRefusalInInputOrder)
{
    // The texts are matched to the inputs by position: mean, sd, n, score. Reordering the inputs
    // in the analysis would change which rule each text meets.
    const Analysis& single = SingleCaseAnalysis();
    const std::vector<std::string> good{"100", "15", "20", "70"};
    EXPECT_EQ(std::get<AnalysisValues>(CheckEntries(single, good)), (AnalysisValues{100, 15, 20, 70}));
    // A bad SD and a bad n: the SD, which comes first, is named.
    const std::vector<std::string> bad{"100", "0", "1", ""};
    // Three entries are bad: the SD 0, the n 1 and the empty score. Only the first in input order
    // is reported, so one wrong entry can hide later ones until it is corrected.
    EXPECT_EQ(std::get<Refusal>(CheckEntries(single, bad)).input, "sd");
}

TEST(CheckEntries, SameAnswersOnSeveralThreadsAtOnce)
{
    const Analysis& single = SingleCaseAnalysis();
    const std::vector<std::vector<std::string>> rows{
        {"100", "15", "20", "70"}, {"", "15", "20", "70"}, {"100", "-1", "20", "70"},
        {"100", "15", "2.5", "70"}, {"1-2", "15", "20", "70"}, {"100", "15", "20", std::string(400, '9')}};
    std::vector<std::string> expected;
    for (const auto& row : rows) {
        const auto checked = CheckEntries(single, row);
        expected.push_back(std::holds_alternative<Refusal>(checked) ? std::get<Refusal>(checked).Text() : "ok");
    }
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int pass = 0; pass < 200; ++pass)
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const auto checked = CheckEntries(single, rows[i]);
                    const std::string got =
                        std::holds_alternative<Refusal>(checked) ? std::get<Refusal>(checked).Text() : "ok";
                    mismatches[static_cast<std::size_t>(t)] += got != expected[i];
                }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    EXPECT_EQ(expected[0], "ok");
    EXPECT_EQ(expected[3], "n: must be a whole number from 2 to 2147483647 (got 2.5)");
}

TEST(TableColumns, LabelInputsFieldsError)
{
    // The order is part of the check: the label, the four inputs in entry order, the nine results,
    // and the error last, 15 columns in all.
    const std::vector<std::string> expected{"label",         "mean",        "sd",           "n",
                                            "score",         "t",           "one_tailed",   "two_tailed",
                                            "percent_below", "lower_pct",   "upper_pct",    "effect_size",
                                            "effect_lower",  "effect_upper", "error"};
    EXPECT_EQ(TableColumns(SingleCaseAnalysis()), expected);
}

}  // namespace
