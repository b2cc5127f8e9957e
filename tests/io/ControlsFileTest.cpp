// The controls file: its CSV (a byte-order mark, CR LF, quotes, ignored columns, empty
// cells), its refusals by file, line, column and cell, the statistics it gives (against
// the exactly rounded values of controls_moments_reference.py), the W test per column,
// the report's lines, and the analyses run on its statistics against the same analyses on
// the exact statistics.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ControlsFile.h"
#include "ControlsMomentsReference.h"
#include "Covariates.h"
#include "Csv.h"
#include "EffectSize.h"
#include "NormalityReference.h"
#include "NumberText.h"
#include "SingleCase.h"
#include "SingleCaseAnalysis.h"
#include "RelativeCheck.h"
#include "UlpCheck.h"
#include "distrib.h"

namespace {

using controls_reference::MomentsCase;

// The results are the exactly rounded values (SampleMomentsTest); one ulp allows for a
// value within the accumulated error of a midpoint.
constexpr std::uint64_t AllowedUlps = 1;
// An analysis on the statistics read from raw scores against the same analysis on the
// exact statistics.
constexpr long double AnalysisTolerance = 1e-13L;

// Finds the set by its name, so reordering the table does no harm, while renaming the set ends the
// calling test with the exception below instead of running it on other data. The reference
// returned points into the table itself.
const MomentsCase& OffsetSet()
{
    for (const MomentsCase& c : controls_reference::MomentsCases)
        if (std::string(c.name) == "offset 1e9, spread 0.1")
            return c;
    throw std::logic_error("no offset set");
}

// One way of writing the same scores as text. The shape must never change the statistics read
// back, which is why a single reference serves all the shapes. `lineEnd` closes the header and
// each record, but the line break inside a quoted note stays a plain LF in any shape.
struct FileShape {
    const char* name;
    bool bom;
    const char* lineEnd;
    bool quoteNumbers;
    bool blanksAroundCells;
};

// The offset set as a controls file: an id and a notes column that are ignored, then
// memory, speed and age (x, y, z of the set), with x empty where i % 7 == 3 and y where
// i % 11 == 5, as the reference script leaves them out.
std::string OffsetFile(const FileShape& shape)
{
    const MomentsCase& set = OffsetSet();
    std::string text = shape.bom ? "\xEF\xBB\xBF" : "";
    // The names mix case and carry blanks, while the tests ask for "memory", "speed" and "age".
    // The quoted name holds a comma: a reader that split there would shift all the columns after
    // it.
    text += std::string("id,Memory,\"notes, free\", speed ,AGE") + shape.lineEnd;
    // An empty score is written without quotes whatever the shape, and as two blanks where cells
    // are padded, so a cell of blanks alone has to count as empty too.
    const auto cell = [&](double v, bool empty) {
        if (empty)
            return std::string(shape.blanksAroundCells ? "  " : "");
        // The reference statistics belong to the exact doubles of the set, so the text has to read
        // back as the same double; rounding here would show up as an error of the mean or sd.
        const std::string number = RoundTripNumber(v);
        std::string t = shape.quoteNumbers ? "\"" : "";
        t.append(shape.blanksAroundCells ? " " : "").append(number).append(shape.blanksAroundCells ? "\t" : "");
        return t.append(shape.quoteNumbers ? "\"" : "");
    };
    // With 200 rows, x is empty in 29 (3, 10, ... 199) and y in 18 (5, 16, ... 192). Rows 38, 115
    // and 192 lack both, so 29 + 18 - 3 = 44 rows lack at least one.
    for (std::size_t i = 0; i < set.columns[0].size(); ++i) {
        text.append("c").append(std::to_string(i)).append(",").append(cell(set.columns[0][i], i % 7 == 3));
        // Every fifth note holds doubled quotes, a comma and a line break, so that one record
        // covers two lines of text. Split at the break, it would give a false row and lose the
        // scores that follow the note.
        text.append(",").append(i % 5 == 0 ? "\"said \"\"no\"\",\nthen left\"" : "n/a");
        text.append(",").append(cell(set.columns[1][i], i % 11 == 5));
        // Age is never empty, so asking for it beside memory and speed skips no further controls.
        text.append(",").append(cell(set.columns[2][i], false)).append(shape.lineEnd);
    }
    return text;
}

// Reads controls from a string, so that most tests need no file on disk. The default name is the
// one that the expected refusals begin with.
ControlsSummary Summarise(const std::string& text, std::vector<std::string> columns,
                          std::string_view name = "controls.csv")
{
    CsvReader reader(TextSource(text));
    return SummariseControls(reader, name, columns);
}

// The columns must have been asked for in the order of the reference set, since they are matched
// by position. An ASSERT that fails here leaves only this function: the calling test goes on.
void CheckColumns(const ControlsSummary& summary, const MomentsCase& expected)
{
    ASSERT_EQ(summary.used, expected.n);
    const std::size_t k = expected.mean.size();
    ASSERT_EQ(summary.columns.size(), k);
    for (std::size_t j = 0; j < k; ++j) {
        SCOPED_TRACE(summary.columns[j].name);
        ASSERT_TRUE(summary.columns[j].mean && summary.columns[j].sd);
        EXPECT_TRUE(WithinUlps(*summary.columns[j].mean, expected.mean[j], AllowedUlps)) << "mean";
        EXPECT_TRUE(WithinUlps(*summary.columns[j].sd, expected.sd[j], AllowedUlps)) << "sd";
        for (std::size_t l = 0; l < k; ++l) {
            // The summary gives no value for a column with itself, rather than a correlation of 1.
            if (l == j) {
                EXPECT_FALSE(summary.Correlation(j, l).has_value());
                continue;
            }
            ASSERT_TRUE(summary.Correlation(j, l).has_value());
            // `r` is a k by k matrix stored row by row: with k = 3, columns 1 and 2 are at 1 * 3 +
            // 2 = 5. Both (j, l) and (l, j) are visited, so the summary has to answer in either
            // order.
            EXPECT_TRUE(WithinUlps(*summary.Correlation(j, l), expected.r[j * k + l], AllowedUlps));
        }
    }
}

TEST(ControlsFile, ReadsTheStatisticsOfTheColumnsAskedFor)
{
    const FileShape shapes[] = {
        {"LF", false, "\n", false, false},
        {"CR LF and a byte-order mark", true, "\r\n", false, false},
        {"quoted numbers", true, "\r\n", true, false},
        {"blanks around the cells", false, "\n", false, true},
    };
    for (const FileShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::string text = OffsetFile(shape);
        // Alone, memory leaves out only its own empty cells.
        ControlsSummary memory = Summarise(text, {"memory"});
        // The summary keeps the header's spelling of the name, not the one asked for.
        EXPECT_EQ(memory.columns[0].name, "Memory");
        // Those 29 empty cells of x leave 171 controls; the empty cells of y don't matter while
        // speed is not asked for.
        EXPECT_EQ(memory.skipped, 200 - controls_reference::FileWithGapsXOnly.n);
        CheckColumns(memory, controls_reference::FileWithGapsXOnly);
        // Together, the controls with both scores; asked for in any case and order.
        ControlsSummary both = Summarise(text, {"MEMORY", "Speed"});
        // A control is dropped whole when either score is missing, so 44 are skipped and both
        // columns rest on the same 156.
        EXPECT_EQ(both.skipped, 200 - controls_reference::FileWithGaps.n);
        CheckColumns(both, controls_reference::FileWithGaps);
        CheckColumns(Summarise(text, {"memory", "speed", "age"}), controls_reference::FileWithGapsThree);
    }
}

// A controls file that must be refused, with the columns asked for and everything the exception
// has to carry. `column` and `cell` stay empty where the error belongs to no single cell.
struct BadFile {
    const char* name;
    std::string text;
    std::vector<std::string> columns;
    std::string message;  // what() in full
    std::size_t line;     // 0 for an error of the whole file
    std::string column;
    std::string cell;
};

TEST(ControlsFile, RefusesByFileLineColumnAndCell)
{
    const BadFile rows[] = {
        {"a letter O for a zero", "id,memory\na,100\nb,1O1\n", {"memory"},
         "controls.csv: line 3, column memory: not a number (got 1O1)", 3, "memory", "1O1"},
        {"a decimal comma", "memory\r\n99.5\r\n\"99,5\"\r\n", {"memory"},
         "controls.csv: line 3, column memory: not a number (got 99,5)", 3, "memory", "99,5"},
        {"after a quoted field over two lines", "id,memory\n\"two\nlines\",12\nb,x\n", {"memory"},
         "controls.csv: line 4, column memory: not a number (got x)", 4, "memory", "x"},
        {"in a row skipped for an empty cell", "memory,speed\n1,\n,-\n", {"memory", "speed"},
         "controls.csv: line 3, column speed: not a number (got -)", 3, "speed", "-"},
        {"infinity", "memory\ninf\n", {"memory"}, "controls.csv: line 2, column memory: not a number (got inf)", 2,
         "memory", "inf"},
        {"not-a-number", "memory\nNaN\n", {"memory"}, "controls.csv: line 2, column memory: not a number (got NaN)", 2,
         "memory", "NaN"},
        {"hexadecimal", "memory\n0x1p3\n", {"memory"},
         "controls.csv: line 2, column memory: not a number (got 0x1p3)", 2, "memory", "0x1p3"},
        {"beyond the doubles", "memory\n1e999\n", {"memory"},
         "controls.csv: line 2, column memory: a number beyond the range of doubles (got 1e999)", 2, "memory",
         "1e999"},
        {"a column the header lacks", "memory,speed\n1,2\n", {"memory", "age"},
         "controls.csv: the header has no column age", 0, "", ""},
        {"a column named twice", "memory,Memory\n1,2\n", {"memory"},
         "controls.csv: the header names column memory twice", 0, "", ""},
        {"a column asked for twice", "memory\n1\n", {"memory", "MEMORY"},
         "controls.csv: column MEMORY is asked for twice", 0, "", ""},
        {"an empty file", "", {"memory"}, "controls.csv: the file is empty: it needs a header row naming the columns",
         0, "", ""},
        {"a quote never closed", "memory\n\"12\n", {"memory"},
         "controls.csv: a quoted field opened on line 2 is never closed", 0, "", ""},
    };
    for (const BadFile& row : rows) {
        SCOPED_TRACE(row.name);
        // A failure is recorded without leaving the loop, so the remaining rows still run. An
        // exception of another type is not caught here and ends the test.
        try {
            Summarise(row.text, row.columns);
            ADD_FAILURE() << "accepted";
        } catch (const ControlsFileError& e) {
            EXPECT_EQ(std::string(e.what()), row.message);
            EXPECT_EQ(e.Line(), row.line);
            EXPECT_EQ(e.Column(), row.column);
            EXPECT_EQ(e.Cell(), row.cell);
        }
    }
}

// The remark column holds "1O1" and empty cells; neither may cause a refusal or a skipped row,
// because nobody asked for that column. The scores cover a leading plus, blanks, and a point with
// no digit before or after it.
TEST(ControlsFile, IgnoresColumnsNotAskedForAndReadsNumbersToTheNearestDouble)
{
    const ControlsSummary summary =
        Summarise("name,memory,remark\nA,+1.5,?\nB,  -2.5e0 ,1O1\nC,.5,\nD,5.,x\nE,1e-400,\n", {"memory"});
    // +1.5, -2.5, 0.5, 5 and 0 (1e-400 lies below the least double): mean 0.9, exactly.
    EXPECT_EQ(summary.used, 5);
    // 1e-400 is taken as 0 and its row is used, unlike 1e999, which is refused for lying beyond
    // the largest double.
    EXPECT_EQ(summary.skipped, 0);
    // The sum 4.5 is exact in binary, so only the division by 5 rounds, and no ulp needs to be
    // allowed.
    EXPECT_TRUE(WithinUlps(*summary.columns[0].mean, 0.9, 0));
}

TEST(ControlsFile, TooFewControlsLeaveTheStatisticsOut)
{
    // Each column has one score, but no control has both, so both rows are skipped and nothing can
    // be computed.
    const ControlsSummary none = Summarise("memory,speed\n,1\n2,\n", {"memory", "speed"});
    EXPECT_EQ(none.used, 0);
    EXPECT_EQ(none.skipped, 2);
    EXPECT_FALSE(none.columns[0].mean.has_value());
    EXPECT_FALSE(none.columns[0].sd.has_value());
    EXPECT_FALSE(none.Correlation(0, 1).has_value());

    // One control is enough for a mean but not for an sd, which is left without a value rather
    // than set to 0.
    const ControlsSummary one = Summarise("memory,speed\n4,1\n", {"memory", "speed"});
    EXPECT_EQ(*one.columns[0].mean, 4.0);
    EXPECT_FALSE(one.columns[0].sd.has_value());
    EXPECT_EQ(one.columns[0].normality.missing, "needs 3 to 5000 controls");

    // Here the sd is a real 0, distinct from a missing one. A correlation would divide by it, so
    // none is given. The reason for a missing W test is kept per column: memory has one, while
    // speed, with the least number of scores allowed, is tested.
    const ControlsSummary constant = Summarise("memory,speed\n4,1\n4,2\n4,4\n", {"memory", "speed"});
    EXPECT_EQ(*constant.columns[0].sd, 0.0);
    EXPECT_FALSE(constant.Correlation(0, 1).has_value()) << "no correlation with a constant column";
    EXPECT_EQ(constant.columns[0].normality.missing, "the values are all equal");
    EXPECT_TRUE(constant.columns[1].normality.test.has_value());
}

// Writes one score a line with no empty cells, so the number of controls used equals the number of
// values. An empty vector leaves the header alone.
std::string OneColumnFile(const std::vector<double>& values)
{
    std::string text = "score\n";
    for (double v : values)
        text += RoundTripNumber(v) + "\n";
    return text;
}

// Scatters the values without a random generator, so each run gets the same ones. For i = 2, 15838
// % 10007 = 5831, and 5831 / 1024 = 5.6943359375; dividing by a power of two is exact. 10007 is
// prime, so no value repeats below i = 10007. The 5000 values must stay those behind
// `Uniform5000`.
std::vector<double> Uniform(std::size_t n)
{
    std::vector<double> x;
    for (std::size_t i = 0; i < n; ++i)
        x.push_back(static_cast<double>((static_cast<long long>(i) * 7919) % 10007) / 1024);
    return x;
}

TEST(ControlsFile, GivesTheWTestOfEachColumnUpTo5000Controls)
{
    // The column's W test is the one of its values (NormalityTestTest checks it against R).
    const ControlsSummary uniform = Summarise(OneColumnFile(Uniform(5000)), {"score"});
    ASSERT_TRUE(uniform.columns[0].normality.test.has_value());
    EXPECT_TRUE(Relative(uniform.columns[0].normality.test->w, normality_reference::Uniform5000.w, 1e-13L));
    EXPECT_TRUE(Relative(uniform.columns[0].normality.test->p, normality_reference::Uniform5000.p, 1e-10L));

    // The limit of 5000 is inclusive. One control more costs the column its W test but not its
    // mean.
    const ControlsSummary beyond = Summarise(OneColumnFile(Uniform(5001)), {"score"});
    EXPECT_FALSE(beyond.columns[0].normality.test.has_value());
    EXPECT_EQ(beyond.columns[0].normality.missing, "needs 3 to 5000 controls");
    EXPECT_TRUE(beyond.columns[0].mean.has_value());
}

// Looks a case up by its full name and throws when there is none, so a renamed case cannot pass
// unnoticed.
const normality_reference::NormalityCase& RCase(std::string_view name)
{
    for (const auto& c : normality_reference::NormalityCases)
        if (c.name == name)
            return c;
    throw std::logic_error("no such case");
}

TEST(ControlsFile, ReportLinesWarnWhenTheControlsAreUnlikelyToBeNormal)
{
    std::string text = "memory,speed\n";
    const auto& normal = RCase("n = 20, normal");           // R: p = 0.530
    const auto& skewed = RCase("n = 50, lognormal");        // R: p = 1.8e-5
    // Memory has scores in the first 20 rows only, speed in all 50. Asked for alone, each column
    // gets its own number of controls from the same text.
    for (std::size_t i = 0; i < 50; ++i)
        text += (i < 20 ? RoundTripNumber(normal.values[i]) : "") + "," + RoundTripNumber(skewed.values[i]) + "\n";

    const std::vector<std::string> memory = ControlsReportLines(Summarise(text, {"memory"}, "c.csv"));
    const std::vector<std::string> expected = {
        "Controls from c.csv: 20 used, 30 skipped (an empty cell in a column used)",
        "W test of normality, memory: W = 0.9593, p = 0.530",
    };
    // With p = 0.530 there is no third line: the warning is added only for a p below 0.05.
    EXPECT_EQ(memory, expected);

    const std::vector<std::string> speed = ControlsReportLines(Summarise(text, {"speed"}, "c.csv"));
    ASSERT_EQ(speed.size(), 3u);
    // A p of 1.8e-5 would show as 0.000 to three decimals, so the report gives a bound instead.
    EXPECT_EQ(speed[1], "W test of normality, speed: W = 0.8527, p < 0.001");
    EXPECT_EQ(speed[2],
              "The controls' scores on speed are unlikely to come from a normal population (p < 0.05). The "
              "analysis assumes a normal population: its probabilities, the percentage below the score and the "
              "limits on it may be inaccurate, the more so the further the score lies from the controls' mean.");

    // Two scores are too few for the W test. The last line then gives the reason in place of W and
    // p, and no warning follows.
    const std::vector<std::string> few = ControlsReportLines(Summarise("memory\n1\n2\n", {"memory"}, "c.csv"));
    EXPECT_EQ(few.back(), "W test of normality, memory: not computed (needs 3 to 5000 controls)");
}

TEST(ControlsFile, PastedScoresOneALine)
{
    // A copied header names the column; an empty line between scores is a control skipped,
    // empty lines at the end are nothing.
    const ControlsSummary withHeader =
        SummarisePastedScores(" Memory \r\n100\r\n\r\n110\r\n 95\t\r\n104.5\r\n\r\n\r\n", "pasted");
    // The first line is not a number, so it is taken as the header, with the blanks around it
    // removed.
    EXPECT_EQ(withHeader.columns[0].name, "Memory");
    EXPECT_EQ(withHeader.used, 4);
    // Only the empty line between 100 and 110 counts as a skipped control; the two at the end do
    // not.
    EXPECT_EQ(withHeader.skipped, 1);
    EXPECT_EQ(*withHeader.columns[0].mean, 102.375);  // 409.5 / 4, exact

    // Without a header, the name given; the statistics those of the same values in a file.
    const MomentsCase& small = controls_reference::MomentsCases.front();
    // The case is taken by position, so its name is checked before its values are relied on.
    ASSERT_EQ(std::string(small.name), "small integers");
    std::string lines;
    for (double v : small.columns[0])
        lines += RoundTripNumber(v) + "\r";  // lone CRs, as some spreadsheets copy
    const ControlsSummary plain = SummarisePastedScores(lines, "pasted");
    EXPECT_EQ(plain.columns[0].name, "pasted");
    EXPECT_EQ(plain.used, small.n);
    EXPECT_TRUE(WithinUlps(*plain.columns[0].mean, small.mean[0], AllowedUlps));
    EXPECT_TRUE(WithinUlps(*plain.columns[0].sd, small.sd[0], AllowedUlps));
    EXPECT_TRUE(plain.columns[0].normality.test.has_value());

    try {
        SummarisePastedScores("memory\n12\nabc\n", "pasted");
        ADD_FAILURE() << "accepted abc";
    } catch (const ControlsFileError& e) {
        EXPECT_EQ(std::string(e.what()), "pasted: line 3, column memory: not a number (got abc)");
    }
    // A header with no scores under it is no error: it gives zero controls.
    EXPECT_EQ(SummarisePastedScores("memory\n", "pasted").used, 0);
}

TEST(ControlsFile, EntryTextsKeepEveryDigitWithoutAnExponent)
{
    // The last value is a double written out in full; its expected text stops at the digits needed
    // to tell it from its neighbours. 1e20 and 1.2e-5 would take an exponent in the usual shortest
    // form.
    const std::pair<double, const char*> rows[] = {
        {102.375, "102.375"},       {1.2e-5, "0.000012"},    {6.394985014316557, "6.394985014316557"},
        {1e20, "100000000000000000000"}, {-0.5, "-0.5"},     {999999999.98294830322265625, "999999999.9829483"},
    };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(ControlsEntryText(value), text);
    // The longest: the least subnormal, which still reads back as itself.
    const double least = std::numeric_limits<double>::denorm_min();
    const std::string longest = ControlsEntryText(least);
    // The least subnormal is 5e-324 in its shortest form: "0.", then 323 zeros and a 5, which
    // makes 2 + 324 = 326 characters.
    EXPECT_EQ(longest.size(), 326u);
    double back = 0;
    // The returned error code is not needed: on failure `back` keeps its 0 and the comparison
    // below fails.
    std::from_chars(longest.data(), longest.data() + longest.size(), back);
    EXPECT_EQ(back, least);
}

// ---- the analyses on the statistics of the file ----

void ExpectSameSingleCase(const SingleCaseResult& a, const SingleCaseResult& b)
{
    // The sample size must agree exactly; the computed figures may differ by the relative
    // tolerance.
    EXPECT_EQ(a.SampleSize, b.SampleSize);
    EXPECT_TRUE(Relative(a.TValue, b.TValue, AnalysisTolerance)) << "t";
    EXPECT_TRUE(Relative(a.OneTailedP, b.OneTailedP, AnalysisTolerance)) << "one-tailed p";
    EXPECT_TRUE(Relative(a.TwoTailedP, b.TwoTailedP, AnalysisTolerance)) << "two-tailed p";
    EXPECT_TRUE(Relative(a.PercentBelow, b.PercentBelow, AnalysisTolerance)) << "percent below";
    EXPECT_TRUE(Relative(a.LowerLimitPercent, b.LowerLimitPercent, AnalysisTolerance)) << "lower limit";
    EXPECT_TRUE(Relative(a.UpperLimitPercent, b.UpperLimitPercent, AnalysisTolerance)) << "upper limit";
}

TEST(ControlsFile, TheSingleCaseOnRawScoresIsTheSingleCaseOnTheExactStatistics)
{
    const std::string text = OffsetFile({"CR LF and a byte-order mark", true, "\r\n", false, false});
    const SingleCaseControls controls = SingleCaseFromControls(Summarise(text, {"memory"}));
    const MomentsCase& exact = controls_reference::FileWithGapsXOnly;
    ASSERT_EQ(controls.n, exact.n);
    EXPECT_EQ(controls.skipped, 200 - exact.n);
    // These scores are exact in binary, so they add no rounding of their own. Near 1e9
    // neighbouring doubles lie 2^-23, about 1.2e-7, apart: a mean one step off would move score -
    // mean by that much, far more than a tolerance of 1e-13 on t lets through.
    for (const double score : {999999999.75, 1000000000.0, 1000000000.125}) {
        SCOPED_TRACE(score);
        // The two runs share the score, the default options and an equal n, so any difference can
        // come only from the mean and sd.
        const Checked<CaseAnalysis> fromFile =
            AnalyseCase(*controls.task.mean, *controls.task.sd, static_cast<double>(controls.n), score, CaseOptions{});
        const Checked<CaseAnalysis> fromExact =
            AnalyseCase(exact.mean[0], exact.sd[0], static_cast<double>(exact.n), score, CaseOptions{});
        ASSERT_TRUE(fromFile.ok() && fromExact.ok());
        ExpectSameSingleCase(fromFile.value->test, fromExact.value->test);
        EXPECT_TRUE(Relative(fromFile.value->limits.percent.lower.value(), fromExact.value->limits.percent.lower.value(),
                             AnalysisTolerance));
        EXPECT_TRUE(Relative(fromFile.value->limits.percent.upper.value(), fromExact.value->limits.percent.upper.value(),
                             AnalysisTolerance));
    }
}

TEST(ControlsFile, TwoTasksTakeTheControlsWithBothScores)
{
    const std::string text = OffsetFile({"LF", false, "\n", false, false});
    // The order of the columns decides the roles: memory becomes x and speed y.
    const TwoTaskControls two = TwoTasksFromControls(Summarise(text, {"memory", "speed"}));
    const MomentsCase& exact = controls_reference::FileWithGaps;
    EXPECT_EQ(two.n, exact.n);
    EXPECT_EQ(two.skipped, 200 - exact.n);
    EXPECT_TRUE(WithinUlps(*two.x.mean, exact.mean[0], AllowedUlps));
    EXPECT_TRUE(WithinUlps(*two.x.sd, exact.sd[0], AllowedUlps));
    EXPECT_TRUE(WithinUlps(*two.y.mean, exact.mean[1], AllowedUlps));
    EXPECT_TRUE(WithinUlps(*two.y.sd, exact.sd[1], AllowedUlps));
    ASSERT_TRUE(two.r.has_value());
    // In the 2 by 2 matrix, index 1 is row 0, column 1: x with y.
    EXPECT_TRUE(WithinUlps(*two.r, exact.r[1], AllowedUlps));
}

// Fills in the entries for one fixed case, so that two calls differ only in the statistics passed.
// There are values for two covariates, so `mean` may hold at most two, and `sd` and `rWithTest`
// need at least as many entries as `mean`. The pairs number the covariates from 1.
CovariateEntries EntriesOf(double testMean, double testSd, std::int64_t n, const std::vector<double>& mean,
                           const std::vector<double>& sd, const std::vector<double>& rWithTest,
                           const std::vector<CovariatePairCorrelation>& pairs)
{
    CovariateEntries e;
    e.testMean = testMean;
    e.testSd = testSd;
    e.sampleSizeValue = static_cast<double>(n);
    e.score = -300000000.25;
    const double values[] = {1000000000.0625, 50.5};
    for (std::size_t j = 0; j < mean.size(); ++j)
        e.covariates.push_back({mean[j], sd[j], values[j], rWithTest[j]});
    e.correlations = pairs;
    return e;
}

TEST(ControlsFile, CovariatesOnRawScoresAreTheAnalysisOnTheExactStatistics)
{
    // speed the task; memory and age the covariates.
    const std::string text = OffsetFile({"CR LF and a byte-order mark", true, "\r\n", false, false});
    // The first column asked for is the task; the others become covariates in the order given.
    const CovariateControls c = CovariatesFromControls(Summarise(text, {"speed", "memory", "age"}));
    ASSERT_EQ(c.covariates.size(), 2u);
    ASSERT_EQ(c.pairs.size(), 1u);
    // The pair counts covariates from 1, not columns of the file: 1 is memory and 2 is age.
    EXPECT_EQ(c.pairs[0].first, 1);
    EXPECT_EQ(c.pairs[0].second, 2);
    std::vector<double> mean, sd, r;
    for (std::size_t j = 0; j < 2; ++j) {
        mean.push_back(*c.covariates[j].mean);
        sd.push_back(*c.covariates[j].sd);
        r.push_back(*c.rWithTask[j]);
    }
    const auto fromFile = AnalyseWithCovariates(
        EntriesOf(*c.task.mean, *c.task.sd, c.n, mean, sd, r, {{1, 2, *c.pairs[0].r}}));

    // The reference's columns are memory (x), speed (y), age (z).
    const MomentsCase& e = controls_reference::FileWithGapsThree;
    // The covariates take indices 0 and 2, skipping the task at 1. In the 3 by 3 matrix, r[3] is
    // speed with memory, r[5] speed with age and r[2] memory with age.
    const auto fromExact = AnalyseWithCovariates(EntriesOf(e.mean[1], e.sd[1], e.n, {e.mean[0], e.mean[2]},
                                                           {e.sd[0], e.sd[2]}, {e.r[1 * 3 + 0], e.r[1 * 3 + 2]},
                                                           {{1, 2, e.r[0 * 3 + 2]}}));
    // The analysis returns a variant; checking the alternative first gives a plain failure here,
    // where std::get would throw.
    ASSERT_TRUE(std::holds_alternative<CovariateResult>(fromFile));
    ASSERT_TRUE(std::holds_alternative<CovariateResult>(fromExact));
    const CovariateResult& a = std::get<CovariateResult>(fromFile);
    const CovariateResult& b = std::get<CovariateResult>(fromExact);
    EXPECT_EQ(a.n, b.n);
    for (const auto& [name, x, y] : std::vector<std::tuple<const char*, double, double>>{
             {"predicted", a.predicted, b.predicted},
             {"s_yx", a.s_yx, b.s_yx},
             {"t", a.t, b.t},
             {"one-tailed p", a.one_tailed, b.one_tailed},
             {"percent below", a.percent_below, b.percent_below},
             {"effect size", a.effect_size, b.effect_size},
             {"lower limit", *a.lower_pct, *b.lower_pct},
             {"upper limit", *a.upper_pct, *b.upper_pct}})
        EXPECT_TRUE(Relative(x, y, AnalysisTolerance)) << name;
}

TEST(ControlsFile, ReadsAFileOnDiskAndNamesOneItCannotOpen)
{
    // mkdtemp writes the folder's unique name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/controls-test-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/controls.csv";
    {
        // Binary mode keeps each CR LF as written, and the inner scope closes the file, flushing
        // it, before it is read.
        std::ofstream out(path, std::ios::binary);
        out << OffsetFile({"CR LF and a byte-order mark", true, "\r\n", false, false});
    }
    const std::vector<std::string> columns = {"memory"};
    const ControlsSummary summary = ReadControlsFile(path, columns);
    EXPECT_EQ(summary.file, path);
    CheckColumns(summary, controls_reference::FileWithGapsXOnly);
    // Removing the file sets up the refusal below, on a path that was readable a moment ago, and
    // also empties the folder, which rmdir requires.
    std::remove(path.c_str());
    try {
        ReadControlsFile(path, columns);
        ADD_FAILURE() << "read a file that is gone";
    } catch (const ControlsFileError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": cannot open: No such file or directory");
    }
    ::rmdir(folder);
}

}  // namespace
