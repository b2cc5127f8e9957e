#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "NumberText.h"
#include "Report.h"
#include "Settings.h"

namespace {

using Lines = std::vector<std::string>;

ReportInput Entries(const char* n, bool memoNotEmpty = false)
{
    ReportInput in;
    in.memoNotEmpty = memoNotEmpty;
    in.notesLabel = "User's Notes:";
    in.inputs = {{"Mean of the control or normative sample:", "100"},
                 {"Standard deviation for the normative sample:", "15"},
                 {"Sample size of the normative sample:", n},
                 {"Individual's test score:", "70"}};
    in.result = AnalyseSingleCase(100, 15, std::stod(n), 70);
    return in;
}

// The lines every report starts with, from the title to the references.
Lines Heading()
{
    Lines l = {"", std::string(ProgramTitle), "",
               " THIS PROGRAM IMPLEMENTS STATISTICAL METHODS DEVELOPED IN THE FOLLOWING PAPERS:", ""};
    l.insert(l.end(), CitationLines.begin(), CitationLines.begin() + 3);
    l.push_back("");
    l.insert(l.end(), CitationLines.begin() + 3, CitationLines.end());
    l.insert(l.end(), {"", ""});
    return l;
}

TEST(BuildReportLines, FirstReportForASampleOfTwo)
{
    Lines expected = Heading();
    const Lines rest = {
        " INPUTS:",
        " Mean of the control or normative sample= 100",
        " Standard deviation for the normative sample= 15",
        " Sample size of the normative sample= 2",
        " Individual's test score= 70",
        "",
        "",
        " OUTPUTS:",
        " Significance test (Morvane & Tisdry[1998]) on difference between individual's score and control",
        " sample: t = -1.633",
        " One-tailed probability = 0.175",
        " Two-tailed probability = 0.350",
        "",
        " Estimated percentage of normal population falling below individual's score = 17.49%",
        " 95% lower confidence limit on the percentage = ---",
        " 95% upper confidence limit on the percentage = ---",
        " (NOTE: Confidence limits can only be generated when there are 3 or more controls)",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    const Lines got = BuildReportLines(Entries("2"));
    ASSERT_EQ(got.size(), 30u);
    EXPECT_EQ(got, expected);
}

TEST(BuildReportLines, LimitLinesAndSeparatorOfALaterReport)
{
    ReportInput in = Entries("20", true);
    in.result.LowerLimitPercent = 0.2912;   // limits of 100/15/20/70, as the limits search gives them
    in.result.UpperLimitPercent = 11.0702;
    const Lines got = BuildReportLines(in);
    ASSERT_EQ(got.size(), 31u);
    EXPECT_EQ(got.front(), std::string(36, '-'));
    EXPECT_EQ(got[1], "");
    EXPECT_EQ(got[2], ProgramTitle);
    const Lines tail(got.end() - 9, got.end());
    const Lines expected = {
        " sample: t = -1.952",
        " One-tailed probability = 0.033",
        " Two-tailed probability = 0.066",
        "",
        " Estimated percentage of normal population falling below individual's score = 3.29%",
        " 95% lower confidence limit on the percentage = 0.29%",
        " 95% upper confidence limit on the percentage = 11.07%",
        "",
    };
    EXPECT_EQ(Lines(tail.begin() + 1, tail.end()), expected);
}

TEST(BuildReportLines, NotesBlock)
{
    const struct { Lines notes; Lines expected; } cases[] = {
        {{}, {" INPUTS:"}},
        {{"Case A"}, {" User's Notes: Case A", " ", " INPUTS:"}},
        {{"Case A", "retest"}, {" User's Notes: Case A", "               retest", " ", " INPUTS:"}},
        // The notes box shows an empty last line when the text ends with a line break;
        // that break ends the line before it and starts no line of the report.
        {{"Case A", ""}, {" User's Notes: Case A", " ", " INPUTS:"}},
        {{"Case A", "", "retest", ""}, {" User's Notes: Case A", std::string(15, ' '), "               retest", " ", " INPUTS:"}},
        // Two breaks at the end: the first ends "Case A", the second an empty line.
        {{"Case A", "", ""}, {" User's Notes: Case A", std::string(15, ' '), " ", " INPUTS:"}},
    };
    const std::size_t notesStart = Heading().size();
    for (const auto& c : cases) {
        ReportInput in = Entries("20");
        in.notesLines = c.notes;
        const Lines got = BuildReportLines(in);
        EXPECT_EQ(Lines(got.begin() + notesStart, got.begin() + notesStart + c.expected.size()), c.expected);
    }
}

// A value that rounds to zero at the printed precision prints without a minus sign.
TEST(BuildReportLines, ValuesThatRoundToZeroPrintUnsigned)
{
    ReportInput in = Entries("20");
    in.inputs[3].entry = "99.999";
    // t = (99.999 - 100) / (15 sqrt(21 / 20)) = -6.5e-5: three decimals give zero.
    in.result = AnalyseSingleCase(100, 15, 20, 99.999);
    ASSERT_LT(in.result.TValue, 0);
    ASSERT_GT(in.result.TValue, -0.0005);
    in.result.LowerLimitPercent = -0.004;  // not produced by the limits search; the format's rule
    in.result.UpperLimitPercent = -0.0;
    const Lines got = BuildReportLines(in);
    const std::size_t outputs = Heading().size() + 9;
    EXPECT_EQ(got[outputs], " sample: t = 0.000");
    EXPECT_EQ(got[outputs + 5], " 95% lower confidence limit on the percentage = 0.00%");
    EXPECT_EQ(got[outputs + 6], " 95% upper confidence limit on the percentage = 0.00%");
}

// The one place where the report and the messages write a real: printf's fixed notation,
// a value written as zero unsigned. Expected texts follow from rounding to nearest at the
// given decimals (the binary values next to a tie are kept away from it).
TEST(FixedDecimals, WritesZeroWithoutASign)
{
    const struct { double x; int decimals; const char* text; } rows[] = {
        {-0.0, 3, "0.000"},          // what a lone "-" reads as
        {0.0, 3, "0.000"},
        {-0.0004, 3, "0.000"},       // rounds to zero from below
        {0.0004, 3, "0.000"},
        {-6.5e-5, 3, "0.000"},       // t of 100, 15, 20, 99.999
        {-0.0006, 3, "-0.001"},      // the first value that keeps its sign
        {-0.004, 2, "0.00"},
        {-0.006, 2, "-0.01"},
        {-1.9524, 3, "-1.952"},
        {-10, 3, "-10.000"},         // zeros among other digits keep the sign
        {-0.1, 1, "-0.1"},
        {1234567.891, 2, "1234567.89"},  // no grouping
        {-INFINITY, 3, "-inf"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FixedDecimals(row.x, row.decimals), row.text) << "x = " << row.x << ", " << row.decimals;
}

TEST(FormatInputLine, NameBeforeTheLastColonEntryUnchanged)
{
    const struct { const char* label; const char* entry; const char* line; } cases[] = {
        {"Mean of the control or normative sample:", "100", " Mean of the control or normative sample= 100"},
        {"Individual's test score:", " .5 ", " Individual's test score=  .5 "},   // entry not trimmed
        {"  Input 6 :\t", "", " Input 6 = "},                                      // label trimmed, blank kept
        {"Ratio: a:b", "1", " Ratio: a= 1"},                                        // last colon
        {"Input 5", "7", " Input 5= 7"},                                            // no colon: whole label
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatInputLine(c.label, c.entry), c.line);
}

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            FAIL() << "de_DE.UTF-8 is not generated (scripts/setup.sh makes it)";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(CommaLocale, NumbersUseTheDecimalComma)
{
    ReportInput in = Entries("20");
    in.result.LowerLimitPercent = 0.2912;
    in.result.UpperLimitPercent = 11.0702;
    in.inputs[0].entry = "100.5";   // entries are quoted as they stand, never reformatted
    const Lines got = BuildReportLines(in);
    const std::string text = [&] { std::string s; for (auto& l : got) s += l + "\n"; return s; }();
    EXPECT_NE(text.find(" Mean of the control or normative sample= 100.5\n"), std::string::npos);
    EXPECT_NE(text.find(" sample: t = -1,952\n"), std::string::npos);
    EXPECT_NE(text.find(" One-tailed probability = 0,033\n"), std::string::npos);
    EXPECT_NE(text.find("individual's score = 3,29%\n"), std::string::npos);
    EXPECT_NE(text.find(" 95% upper confidence limit on the percentage = 11,07%\n"), std::string::npos);
    EXPECT_EQ(FixedDecimals(-0.0004, 3), "0,000");
    EXPECT_EQ(FixedDecimals(-1.5, 3), "-1,500");
    // No thousands grouping, even for large numbers.
    in.result.TValue = 12345.678;
    EXPECT_EQ(BuildReportLines(in)[Heading().size() + 9], " sample: t = 12345,678");
}

}  // namespace
