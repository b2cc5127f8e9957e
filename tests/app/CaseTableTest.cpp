// The command line's window-free part: CSV in and out, the checks of each row, the table
// with every kind of row at full precision, exit statuses, one case, progress. No Qt.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseTable.h"
#include "ConfidenceLimits.h"
#include "SingleCase.h"
#include "distrib.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The analysis called directly, as the worksheet's Compute calls it.
SingleCaseResult Direct(double mean, double sd, double n, double score)
{
    SingleCaseResult r = AnalyseSingleCase(mean, sd, n, score);
    stats::tNormal_distribution normal(0, 1);
    if (r.LimitsAvailable)
        ComputeConfidenceLimits(mean, sd, r.SampleSize, score, normal, r);
    return r;
}

double ReadBack(const std::string& text)
{
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    EXPECT_EQ(static_cast<std::size_t>(end - text.c_str()), text.size()) << "not a whole number: " << text;
    return x;
}

// ---- CSV ----

struct CsvRow {
    const char* name;
    std::string text;
    Records records;
};

// Parameters print as their names in the test log.
void PrintTo(const CsvRow& row, std::ostream* os)
{
    *os << row.name;
}

class ReadCsvTest : public testing::TestWithParam<CsvRow> {};

TEST_P(ReadCsvTest, Records)
{
    const CsvReadResult r = ReadCsv(GetParam().text);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.records, GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, ReadCsvTest,
    testing::Values(
        CsvRow{"LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        CsvRow{"CR_LF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        CsvRow{"lone_CR", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
        CsvRow{"no_final_break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        CsvRow{"quoted_comma", "a,b\n\"Smith, J.\",2\n", {{"a", "b"}, {"Smith, J.", "2"}}},
        CsvRow{"doubled_quote", "a\n\"say \"\"hi\"\"\"\n", {{"a"}, {"say \"hi\""}}},
        CsvRow{"line_break_in_quotes", "a,b\r\n\"one\r\ntwo\",2\r\n", {{"a", "b"}, {"one\r\ntwo", "2"}}},
        CsvRow{"empty_fields", "a,b,c\n,,\n\"\",x,\n", {{"a", "b", "c"}, {"", "", ""}, {"", "x", ""}}},
        CsvRow{"empty_lines_skipped", "a\n\n1\r\n\r\n2\n", {{"a"}, {"1"}, {"2"}}},
        CsvRow{"byte_order_mark", "\xEF\xBB\xBFmean,sd\n1,2\n", {{"mean", "sd"}, {"1", "2"}}},
        CsvRow{"blanks_kept", " a , b \n", {{" a ", " b "}}},
        CsvRow{"quote_inside_unquoted_field", "a\n5\"x\n", {{"a"}, {"5\"x"}}}),
    [](const testing::TestParamInfo<CsvRow>& row) { return std::string(row.param.name); });

TEST(ReadCsv, UnterminatedQuoteIsAnError)
{
    const CsvReadResult r = ReadCsv("a,b\n1,2\n\"open,3\n4,5\n");
    EXPECT_NE(r.error.find("line 3"), std::string::npos) << r.error;
    EXPECT_TRUE(r.records.empty());
}

TEST(CsvField, QuotesWhatNeedsItAndReadsBack)
{
    EXPECT_EQ(CsvField("plain"), "plain");
    EXPECT_EQ(CsvField("Smith, J."), "\"Smith, J.\"");
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    for (const std::string field : {"a,b", "q\"q", "two\r\nlines", "lf\nonly", " lead", "trail ", "", "x"}) {
        const CsvReadResult r = ReadCsv("h,next\n" + CsvField(field) + ",end\n");
        ASSERT_EQ(r.records.size(), 2U) << field;
        EXPECT_EQ(r.records[1], (std::vector<std::string>{field, "end"}));
    }
}

TEST(RoundTripNumber, ReadsBackToTheSameDoubleWithAFullStop)
{
    const double values[] = {0, 20, -1.9518001458970662, 0.1, 1.0 / 3, 3.293011224400333e-300, 1e300, -2.5e-7,
                             100 - 1e-13, 5e-324};
    for (const double x : values)
        EXPECT_EQ(ReadBack(RoundTripNumber(x)), x) << RoundTripNumber(x);
    // The C locale reads them back above; a comma locale must not change the text.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(RoundTripNumber(0.5), "0.5");
        EXPECT_EQ(RoundTripNumber(-1.25), "-1.25");
        std::setlocale(LC_ALL, "C");
    }
}

// ---- reading a table ----

TEST(ReadCaseTable, ColumnsInAnyOrderAndCaseOthersIgnored)
{
    const CaseTableInput in = ReadCaseTable("Score, N ,extra,SD,MEAN,Label\n70,20,x,15,100,a\n1,2\n");
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.rows.size(), 2U);
    const CaseRow& a = in.rows[0];
    EXPECT_EQ((std::vector<std::string>{a.label, a.mean, a.sd, a.n, a.score}),
              (std::vector<std::string>{"a", "100", "15", "20", "70"}));
    // A short row: the missing cells are empty.
    const CaseRow& b = in.rows[1];
    EXPECT_EQ((std::vector<std::string>{b.label, b.mean, b.sd, b.n, b.score}),
              (std::vector<std::string>{"", "", "", "2", "1"}));
}

TEST(ReadCaseTable, LabelIsOptionalHeaderAloneIsAnEmptyTable)
{
    const CaseTableInput noLabel = ReadCaseTable("mean,sd,n,score\n100,15,20,70\n");
    ASSERT_EQ(noLabel.error, "");
    ASSERT_EQ(noLabel.rows.size(), 1U);
    EXPECT_EQ(noLabel.rows[0].label, "");
    const CaseTableInput headerOnly = ReadCaseTable("mean,sd,n,score\r\n");
    EXPECT_EQ(headerOnly.error, "");
    EXPECT_TRUE(headerOnly.rows.empty());
}

struct BadTable {
    const char* name;
    std::string text;
    const char* errorPart;  // a part of the message naming the fault
};

void PrintTo(const BadTable& row, std::ostream* os)
{
    *os << row.name;
}

class BadTableTest : public testing::TestWithParam<BadTable> {};

TEST_P(BadTableTest, RefusedWithAReason)
{
    const CaseTableInput in = ReadCaseTable(GetParam().text);
    EXPECT_NE(in.error.find(GetParam().errorPart), std::string::npos) << in.error;
    EXPECT_TRUE(in.rows.empty());
    const TableRun run = RunCaseTable(GetParam().text, 1);
    EXPECT_EQ(run.status, CaseExit::Failed);
    EXPECT_EQ(run.csv, "");
    EXPECT_EQ(run.error, in.error);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BadTableTest,
    testing::Values(BadTable{"empty_file", "", "empty"},
                    BadTable{"only_blank_lines", "\r\n\n", "empty"},
                    BadTable{"missing_n", "mean,sd,score\n1,2,3\n", "column(s) n "},
                    BadTable{"missing_two", "label,sd,n\n", "mean, score"},
                    BadTable{"no_header_names", "100,15,20,70\n", "mean, sd, n, score"},
                    BadTable{"column_twice", "mean,sd,n,score,SD\n", "\"sd\" appears twice"},
                    BadTable{"unterminated_quote", "mean,sd,n,score\n\"1,2,3,4\n", "never closed"}),
    [](const testing::TestParamInfo<BadTable>& row) { return std::string(row.param.name); });

// ---- the rows' checks ----

struct RowCheck {
    const char* name;
    CaseRow row;
    const char* error;  // "" when accepted
};

void PrintTo(const RowCheck& row, std::ostream* os)
{
    *os << row.name;
}

class CheckCaseRowTest : public testing::TestWithParam<RowCheck> {};

TEST_P(CheckCaseRowTest, SameChecksAsTheWorksheet)
{
    std::setlocale(LC_ALL, "C");
    const CaseOutcome o = CheckCaseRow(GetParam().row);
    EXPECT_EQ(o.error, GetParam().error);
    EXPECT_EQ(o.accepted, std::string(GetParam().error).empty());
}

// The texts are the worksheet's boxes (see the entry checks), their lines joined by a
// blank and the empty ones left out.
INSTANTIATE_TEST_SUITE_P(
    Rows, CheckCaseRowTest,
    testing::Values(
        RowCheck{"accepted", {"a", "100", "15", "20", "70"}, ""},
        RowCheck{"negative_and_spaced_values", {"a", "-5", " 1.5", "1 000", "-.5"}, ""},
        RowCheck{"no_length_rule", {"a", "100.000001", "15", "20", "70"}, ""},
        RowCheck{"empty_mean",
                 {"a", "", "15", "20", "70"},
                 "INPUT ERROR (  Mean of the control or normative sample:  ) Data have not been entered in this field."},
        RowCheck{"mean_with_a_comma",
                 {"a", "1,5", "15", "20", "70"},
                 "INPUT ERROR (  Mean of the control or normative sample:  1,5  ) Enter numeric data only."},
        RowCheck{"exponent_score",
                 {"a", "100", "15", "20", "7e1"},
                 "INPUT ERROR (  Individual's test score:  7e1  ) Enter numeric data only."},
        RowCheck{"sd_zero",
                 {"a", "100", "0", "20", "70"},
                 "INPUT ERROR (  Standard deviation for the normative sample:  0.000  ) Standard deviations must "
                 "have a positive value."},
        RowCheck{"sd_negative_hides_bad_n",
                 {"a", "100", "-1.5", "1", "70"},
                 "INPUT ERROR (  Standard deviation for the normative sample:  -1.500  ) Standard deviations must "
                 "have a positive value."},
        RowCheck{"n_one",
                 {"a", "100", "15", "1", "70"},
                 "INPUT ERROR (  Sample size of the normative sample:  1.000  ) The value for sample size must be "
                 "an integer greater than 1."},
        RowCheck{"n_fraction",
                 {"a", "100", "15", "2.5", "70"},
                 "INPUT ERROR (  Sample size of the normative sample:  2.500  ) The value for sample size must be "
                 "an integer greater than 1."},
        RowCheck{"empty_score",
                 {"a", "100", "15", "20", ""},
                 "INPUT ERROR (  Individual's test score:  ) Data have not been entered in this field."},
        RowCheck{"overflowing_digits", {"a", std::string(400, '9'), "15", "20", "70"}, "Floating point overflow"}),
    [](const testing::TestParamInfo<RowCheck>& row) { return std::string(row.param.name); });

// ---- the whole table ----

// Every kind of row: computed with and without limits, each check's refusal, a label with
// a comma and quotes, an error of the analysis after the checks, CR LF lines.
const std::string EveryKind =
    "label,mean,sd,n,score\r\n"
    "\"Smith, J. \"\"JS\"\"\",100,15,20,70\r\n"
    "two controls,100,15,2,70\r\n"
    "negative,-5,15,20,-5\r\n"
    "sd 0,100,0,20,70\r\n"
    "n 2.5,100,15,2.5,70\r\n"
    "empty score,100,15,20,\r\n"
    "letters,abc,15,20,70\r\n"
    "huge n,100,15,3000000000,70\r\n"
    "mirror,100,15,20,130\r\n";

TEST(RunCaseTable, EveryKindOfRowAtFullPrecision)
{
    std::setlocale(LC_ALL, "C");
    const TableRun run = RunCaseTable(EveryKind, 2);
    EXPECT_EQ(run.status, CaseExit::RowRefused);
    std::vector<std::string> lines = SplitAt(run.csv, '\n');
    ASSERT_EQ(lines.back(), "");  // every line ends with LF
    lines.pop_back();
    ASSERT_EQ(lines.size(), 10U) << run.csv;
    EXPECT_EQ(lines[0], "label,mean,sd,n,score,t,one_tailed,two_tailed,percent_below,lower_pct,upper_pct,error");

    // Computed rows: the inputs as read and the analysis's numbers, each reading back to
    // exactly the double the analysis gives.
    struct Computed {
        std::size_t line;
        const char* label;
        double mean, sd, n, score;
    };
    for (const Computed& c : {Computed{1, "\"Smith, J. \"\"JS\"\"\"", 100, 15, 20, 70},
                              Computed{2, "two controls", 100, 15, 2, 70}, Computed{3, "negative", -5, 15, 20, -5},
                              Computed{9, "mirror", 100, 15, 20, 130}}) {
        const std::vector<std::string> cells = SplitAt(lines[c.line].substr(std::strlen(c.label) + 1), ',');
        ASSERT_TRUE(lines[c.line].starts_with(std::string(c.label) + ",")) << lines[c.line];
        ASSERT_EQ(cells.size(), 11U) << lines[c.line];
        const SingleCaseResult r = Direct(c.mean, c.sd, c.n, c.score);
        const double expected[] = {c.mean, c.sd, c.n, c.score, r.TValue, r.OneTailedP, r.TwoTailedP, r.PercentBelow};
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(ReadBack(cells[k]), expected[k]) << "line " << c.line << " column " << k + 1;
        if (r.LimitsAvailable) {
            EXPECT_EQ(ReadBack(cells[8]), r.LowerLimitPercent) << "line " << c.line;
            EXPECT_EQ(ReadBack(cells[9]), r.UpperLimitPercent) << "line " << c.line;
        } else {
            EXPECT_EQ(cells[8], "");
            EXPECT_EQ(cells[9], "");
        }
        EXPECT_EQ(cells[10], "") << "line " << c.line;
    }
    // The published values of 100 / 15 / 20 / 70: t -1.952, p 0.033 and 0.066, 3.29% below,
    // limits 0.29% and 11.07%.
    const std::vector<std::string> smith = SplitAt(lines[1].substr(lines[1].find("100,")), ',');
    EXPECT_NEAR(ReadBack(smith[4]), -1.9518, 5e-5);
    EXPECT_NEAR(ReadBack(smith[5]), 0.0329, 5e-5);
    EXPECT_NEAR(ReadBack(smith[7]), 3.293, 5e-4);
    EXPECT_NEAR(ReadBack(smith[8]), 0.29, 5e-3);
    EXPECT_NEAR(ReadBack(smith[9]), 11.07, 5e-3);

    // Refused rows: cells as read, results empty, the reason.
    EXPECT_EQ(lines[4], "sd 0,100,0,20,70,,,,,,,INPUT ERROR (  Standard deviation for the normative sample:  0.000  ) "
                        "Standard deviations must have a positive value.");
    EXPECT_EQ(lines[5], "n 2.5,100,15,2.5,70,,,,,,,INPUT ERROR (  Sample size of the normative sample:  2.500  ) "
                        "The value for sample size must be an integer greater than 1.");
    EXPECT_EQ(lines[6], "empty score,100,15,20,,,,,,,,INPUT ERROR (  Individual's test score:  ) "
                        "Data have not been entered in this field.");
    EXPECT_EQ(lines[7], "letters,abc,15,20,70,,,,,,,INPUT ERROR (  Mean of the control or normative sample:  abc  ) "
                        "Enter numeric data only.");
    // Passed the checks, refused by the analysis: its message, the row not computed.
    EXPECT_EQ(lines[8], "huge n,100,15,3000000000,70,,,,,,,The sample size is too large to analyse.");
}

TEST(RunCaseTable, ExitStatusAndSameOutputOnAnyNumberOfThreads)
{
    const std::string good = "mean,sd,n,score\n100,15,20,70\n100,15,2,70\n50,10,5,65\n10,2,5,10.5\n";
    const TableRun one = RunCaseTable(good, 1);
    EXPECT_EQ(one.status, CaseExit::Done);
    for (const unsigned threads : {2U, 3U, 8U}) {
        EXPECT_EQ(RunCaseTable(good, threads).csv, one.csv) << threads << " threads";
        EXPECT_EQ(RunCaseTable(EveryKind, threads).csv, RunCaseTable(EveryKind, 1).csv) << threads << " threads";
    }
    EXPECT_EQ(RunCaseTable("mean,sd,n,score\n", 2).status, CaseExit::Done);
    EXPECT_EQ(RunCaseTable("mean,sd,n,score\n", 2).csv, std::string(TableHeader) + "\n");
    EXPECT_EQ(RunCaseTable(good + "100,0,20,70\n", 2).status, CaseExit::RowRefused);
}

TEST(ComputeCases, ProgressCountsEveryRow)
{
    std::vector<CaseOutcome> outcomes;
    for (const CaseRow& row : ReadCaseTable(EveryKind).rows)
        outcomes.push_back(CheckCaseRow(row));
    std::vector<std::size_t> seen;
    ComputeCases(outcomes, 2, [&seen](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 9U);
        seen.push_back(done);
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 9U);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// ---- one case ----

TEST(RunOneCase, ReportOfTheViewer)
{
    std::setlocale(LC_ALL, "C");
    const OneCaseOutcome o = RunOneCase({"100", "15", "20", "70", std::nullopt});
    EXPECT_EQ(o.status, CaseExit::Done);
    EXPECT_EQ(o.message, "");
    ASSERT_EQ(o.reportLines.size(), 30U);
    EXPECT_EQ(o.reportLines[0], "");  // an empty viewer: no separator line
    EXPECT_EQ(o.reportLines[16], " Sample size of the normative sample= 20");
    EXPECT_EQ(o.reportLines[22], " sample: t = -1.952");
    EXPECT_EQ(o.reportLines[23], " One-tailed probability = 0.033");
    EXPECT_EQ(o.reportLines[24], " Two-tailed probability = 0.066");
    EXPECT_EQ(o.reportLines[26], " Estimated percentage of normal population falling below individual's score = 3.29%");
    EXPECT_EQ(o.reportLines[27], " 95% lower confidence limit on the percentage = 0.29%");
    EXPECT_EQ(o.reportLines[28], " 95% upper confidence limit on the percentage = 11.07%");
    EXPECT_EQ(ReportText({"a", "", "b"}), "a\n\nb\n");
}

TEST(RunOneCase, RefusalsAndErrorsGiveTheMessageAndStatus2)
{
    std::setlocale(LC_ALL, "C");
    const OneCaseOutcome missing = RunOneCase({"100", "15", "", "70", std::nullopt});
    EXPECT_EQ(missing.status, CaseExit::Failed);
    EXPECT_TRUE(missing.reportLines.empty());
    EXPECT_EQ(missing.message,
              "INPUT ERROR\n\n(  Sample size of the normative sample:  )\n\nData have not been entered in this field.");
    const OneCaseOutcome sd = RunOneCase({"100", "-2", "20", "70", std::nullopt});
    EXPECT_EQ(sd.status, CaseExit::Failed);
    EXPECT_EQ(sd.message, "INPUT ERROR\n(  Standard deviation for the normative sample:  -2.000  )\n"
                          "Standard deviations must have a positive value.");
    const OneCaseOutcome huge = RunOneCase({"100", "15", "3000000000", "70", std::nullopt});
    EXPECT_EQ(huge.status, CaseExit::Failed);
    EXPECT_EQ(huge.message, "The sample size is too large to analyse.");
}

TEST(NoteLines, BreaksSeparateLinesAFinalBreakAddsNone)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(NoteLines(""), Lines{});
    EXPECT_EQ(NoteLines("Case A"), Lines{"Case A"});
    EXPECT_EQ(NoteLines("Case A\nretest"), (Lines{"Case A", "retest"}));
    EXPECT_EQ(NoteLines("Case A\r\nretest\r\n"), (Lines{"Case A", "retest"}));
    EXPECT_EQ(NoteLines("a\n\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(NoteLines("\n"), Lines{""});
}

// ---- progress ----

std::string Printed(bool terminal, std::chrono::steady_clock::duration delay)
{
    std::FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    ProgressLine line(f, terminal, delay);
    line.Update(5, 10);
    line.Update(10, 10);
    line.Finish();
    std::rewind(f);
    std::string text;
    for (int ch; (ch = std::fgetc(f)) != EOF;)
        text += static_cast<char>(ch);
    std::fclose(f);
    return text;
}

TEST(ProgressLine, OnlyOnATerminalAndOnlyAfterTheDelay)
{
    EXPECT_EQ(Printed(true, std::chrono::seconds(0)), "\rcaseband: 5 of 10 rows\rcaseband: 10 of 10 rows\n");
    EXPECT_EQ(Printed(false, std::chrono::seconds(0)), "");
    EXPECT_EQ(Printed(true, std::chrono::hours(1)), "");
}

}  // namespace
