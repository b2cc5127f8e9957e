// The front ends without windows, derived from the single-case analysis's description: the
// checks of each row worded by column and rule, the table with every kind of row at full
// precision, the same output on any number of threads, one case. No Qt.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "CaseTable.h"
#include "CsvPieces.h"
#include "ConfidenceLimits.h"
#include "EffectSize.h"
#include "JsonText.h"
#include "SingleCaseAnalysis.h"
#include "SingleCase.h"
#include "TableRowKeys.h"
#include "distrib.h"

namespace {

const Analysis& Single = SingleCaseAnalysis();

CaseRow Row(const char* label, std::string mean, std::string sd, std::string n, std::string score)
{
    return {label, {std::move(mean), std::move(sd), std::move(n), std::move(score)}};
}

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

// ---- reading a table ----

// The rows of a table as a stream reads them: the header's columns found, each record
// made a row (a table the tests give whole and well formed).
struct TableRows {
    std::vector<CaseRow> rows;
    std::string error;  // what the header lacks or doubles
};

TableRows ReadRows(std::string_view text)
{
    TableRows in;
    CsvReader reader(TextSource(text));
    std::vector<std::string> record;
    if (!reader.Next(record))
        return in;
    const TableHeaderColumns found = FindTableColumns(Single, record);
    in.error = found.error;
    while (found.error.empty() && reader.Next(record))
        in.rows.push_back(RowFromRecord(record, found.column));
    EXPECT_EQ(reader.Error(), "");
    return in;
}

TEST(ReadRows, ColumnsInAnyOrderAndCaseOthersIgnored)
{
    const TableRows in = ReadRows("Score, N ,extra,SD,MEAN,Label\n70,20,x,15,100,a\n1,2\n");
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.rows.size(), 2U);
    const CaseRow& a = in.rows[0];
    EXPECT_EQ(a.label, "a");
    EXPECT_EQ(a.cells, (std::vector<std::string>{"100", "15", "20", "70"}));
    // A short row: the missing cells are empty.
    const CaseRow& b = in.rows[1];
    EXPECT_EQ(b.label, "");
    EXPECT_EQ(b.cells, (std::vector<std::string>{"", "", "2", "1"}));
}

TEST(ReadRows, LabelIsOptionalHeaderAloneIsAnEmptyTable)
{
    const TableRows noLabel = ReadRows("mean,sd,n,score\n100,15,20,70\n");
    ASSERT_EQ(noLabel.error, "");
    ASSERT_EQ(noLabel.rows.size(), 1U);
    EXPECT_EQ(noLabel.rows[0].label, "");
    const TableRows headerOnly = ReadRows("mean,sd,n,score\r\n");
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
    const TableRun run = RunCaseTable(Single, GetParam().text, 1);
    EXPECT_NE(run.error.find(GetParam().errorPart), std::string::npos) << run.error;
    EXPECT_FALSE(run.read);
    EXPECT_EQ(run.csv, "");
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BadTableTest,
    testing::Values(BadTable{"empty_file", "", "empty"},
                    BadTable{"only_blank_lines", "\r\n\n", "empty"},
                    BadTable{"missing_n", "mean,sd,score\n1,2,3\n", "column(s) n "},
                    BadTable{"missing_two", "label,sd,n\n", "mean, score"},
                    BadTable{"no_header_names", "100,15,20,70\n", "mean, sd, n, score"},
                    BadTable{"column_twice", "mean,sd,n,score,SD\n", "\"sd\" appears twice"},
                    BadTable{"unterminated_quote", "mean,sd,n,score\n\"1,2,3,4\n", "never closed"},
                    // Not a comma-separated UTF-8 header at all: told what was found.
                    BadTable{"semicolons", "mean;sd;n;score\n100;15;20;70\n",
                             "the header row is separated by semicolons (\"mean;sd;n;score\"), not commas"},
                    BadTable{"tabs", "mean\tsd\tn\tscore\n", "separated by tabs, not commas"},
                    BadTable{"sep_line", "sep=,\nmean,sd,n,score\n100,15,20,70\n",
                             "the first line is \"sep=,\", a spreadsheet's note of the separator"},
                    BadTable{"sep_semicolon", "SEP=;\nmean;sd;n;score\n", "the first line is \"SEP=;\""},
                    BadTable{"utf16", std::string("\xFF\xFEm\0e\0a\0n\0,\0s\0d\0\n\0", 18), "UTF-16"}),
    [](const testing::TestParamInfo<BadTable>& row) { return std::string(row.param.name); });

// A row of more cells than its header no longer has its cells under their names (an
// unquoted decimal comma shifts every cell after it): refused, saying so, never computed
// on its first cells; a row of fewer cells is read with the missing ones empty.
TEST(RowFromRecord, ARowWiderThanItsHeaderIsRefused)
{
    std::setlocale(LC_ALL, "C");
    const std::string text = "label,mean,sd,n,score\na,100,5,15,20,70\nb,100,15,20,70,\nc,100,15,20,70\n";
    CsvReadResult csv = ReadCsv(text);
    ASSERT_EQ(csv.records.size(), 4U);
    const TableHeaderColumns found = FindTableColumns(Single, csv.records.front());
    ASSERT_EQ(found.error, "");
    struct {
        std::vector<CaseRow> rows;
    } in;
    for (std::size_t r = 1; r < csv.records.size(); ++r)
        in.rows.push_back(RowFromRecord(csv.records[r], found.column, found.cells));
    ASSERT_EQ(in.rows.size(), 3U);
    EXPECT_EQ(in.rows[0].refusal, "the row has 6 cells, the header 5 (a comma in a number or a text that is not quoted?)");
    EXPECT_EQ(in.rows[1].refusal, "the row has 6 cells, the header 5 (a comma in a number or a text that is not quoted?)");
    EXPECT_EQ(in.rows[2].refusal, "");
    EXPECT_EQ(RunCaseRow(Single, in.rows[0]).error, in.rows[0].refusal);
    EXPECT_TRUE(RunCaseRow(Single, in.rows[2]).Computed());
    for (const unsigned threads : {1U, 3U}) {
        const TableRun run = RunCaseTable(Single, text, threads);
        ASSERT_TRUE(run.read);
        EXPECT_TRUE(run.anyRefused);
        const std::vector<std::string> lines = SplitAt(run.csv, '\n');
        ASSERT_EQ(lines.size(), 5U);
        EXPECT_EQ(lines[1], "a,100,5,15,20,,,,,,,,,,\"the row has 6 cells, the header 5 (a comma in a number or a text "
                            "that is not quoted?)\"");
        EXPECT_TRUE(lines[3].ends_with(",")) << lines[3];  // computed: error empty
    }
}

// Each row's hook (TableSettings::eachRow) is called once a row, in input order, with the
// row as read and its outcome (the accepted values of a computed row), after the row's
// text: on one thread or several, over many blocks.
TEST(StreamCaseTable, EachRowSeesEveryRowInInputOrderAfterItsText)
{
    std::setlocale(LC_ALL, "C");
    std::string text = "label,mean,sd,n,score\n";
    constexpr std::size_t Rows = 3000;
    for (std::size_t i = 0; i < Rows; ++i)
        text += "r" + std::to_string(i) + ",100," + (i % 7 == 3 ? "-15" : "15") + ",20," + std::to_string(40 + i % 90) +
                "\n";
    for (const unsigned threads : {1U, 4U}) {
        std::vector<std::size_t> indices;
        std::string written;
        bool textFirst = true;
        TableSettings settings;
        settings.eachRow = [&](std::size_t index, const CaseRow& row, const CaseOutcome& outcome) {
            indices.push_back(index);
            EXPECT_EQ(row.label, "r" + std::to_string(index));
            EXPECT_EQ(outcome.Computed(), index % 7 != 3) << index;
            if (outcome.Computed()) {
                ASSERT_EQ(outcome.values.size(), 4U);
                EXPECT_EQ(outcome.values[3], 40.0 + static_cast<double>(index % 90)) << index;
            }
            // The row's own line was written before its hook ran.
            textFirst = textFirst && written.find("\n" + row.label + ",") != std::string::npos;
        };
        CsvReader reader(TextSource(text));
        const TableStream run = StreamCaseTable(
            Single, reader,
            [&written](std::string_view piece) {
                written += piece;
                return true;
            },
            threads, {}, settings);
        EXPECT_TRUE(run.error.empty()) << run.error;
        ASSERT_EQ(indices.size(), Rows) << threads;
        for (std::size_t i = 0; i < Rows; ++i)
            ASSERT_EQ(indices[i], i) << threads;
        EXPECT_TRUE(textFirst) << threads;
    }
}

// A slow input: the rows read so far are written, and the writer told to send them (the
// progress), while the input still waits; the input goes on only once the first row was
// seen. Without that the run would wait for the input and the input for the run: the
// source gives up after 10 s and the test fails.
TEST(StreamCaseTable, RowsOfASlowInputAreWrittenWhileItWaits)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool firstSent = false;  // the first row was written and the writer told to send it
    bool sawFirstInTime = false;
    std::string written;
    int call = 0;
    CsvReader reader([&](char* buffer, std::size_t) -> long {
        std::string piece;
        if (call == 0) {
            piece = "label,mean,sd,n,score\nfirst,100,15,20,70\n";
        } else if (call == 1) {
            std::unique_lock lock(mutex);
            sawFirstInTime = changed.wait_for(lock, std::chrono::seconds(10), [&] { return firstSent; });
            piece = "second,100,15,20,70\n";
        }
        ++call;
        std::memcpy(buffer, piece.data(), piece.size());
        return static_cast<long>(piece.size());
    });
    const TableStream run = StreamCaseTable(
        Single, reader,
        [&](std::string_view s) {
            const std::lock_guard lock(mutex);
            written += s;
            return true;
        },
        4,
        [&](std::size_t done, std::size_t) {
            const std::lock_guard lock(mutex);
            if (done >= 1 && written.find("\nfirst,") != std::string::npos)
                firstSent = true;
            changed.notify_all();
        });
    EXPECT_TRUE(sawFirstInTime);
    EXPECT_EQ(run.rows, 2U);
    EXPECT_NE(written.find("\nsecond,"), std::string::npos);
}

// ---- the rows' checks ----

struct RowCheck {
    const char* name;
    CaseRow row;
    std::string error;  // "" when accepted
};

void PrintTo(const RowCheck& row, std::ostream* os)
{
    *os << row.name;
}

class RunCaseRowTest : public testing::TestWithParam<RowCheck> {};

TEST_P(RunCaseRowTest, RefusalNamesTheColumnAndTheRule)
{
    std::setlocale(LC_ALL, "C");
    const CaseOutcome o = RunCaseRow(Single, GetParam().row);
    EXPECT_EQ(o.error, GetParam().error);
    EXPECT_EQ(o.Computed(), GetParam().error.empty());
}

// The worksheet's rules (empty and non-numeric entries refused by the parser, SD > 0, n a
// whole number > 1, the first refusal in input order wins), each worded as "<column>:
// <rule> (got <cell>)". The last row passes the checks and is refused by the analysis.
INSTANTIATE_TEST_SUITE_P(
    Rows, RunCaseRowTest,
    testing::Values(
        RowCheck{"accepted", Row("a", "100", "15", "20", "70"), ""},
        RowCheck{"negative_and_spaced_values", Row("a", "-5", " 1.5", "1 000", "-.5"), ""},
        RowCheck{"no_length_rule", Row("a", "100.000001", "15", "20", "70"), ""},
        RowCheck{"empty_mean", Row("a", "", "15", "20", "70"), "mean: must be given (got nothing)"},
        RowCheck{"mean_with_a_comma", Row("a", "1,5", "15", "20", "70"),
                 "mean: must be a number: digits, at most one \".\", a leading \"-\" (got 1,5)"},
        RowCheck{"exponent_score", Row("a", "100", "15", "20", "7e1"),
                 "score: must be a number: digits, at most one \".\", a leading \"-\" (got 7e1)"},
        RowCheck{"sd_zero", Row("a", "100", "0", "20", "70"), "sd: must be greater than 0 (got 0)"},
        RowCheck{"sd_negative_hides_bad_n", Row("a", "100", "-1.5", "1", "70"),
                 "sd: must be greater than 0 (got -1.5)"},
        RowCheck{"n_one", Row("a", "100", "15", "1", "70"), "n: must be a whole number from 2 to 2147483647 (got 1)"},
        RowCheck{"n_fraction", Row("a", "100", "15", "2.5", "70"),
                 "n: must be a whole number from 2 to 2147483647 (got 2.5)"},
        RowCheck{"empty_score", Row("a", "100", "15", "20", ""), "score: must be given (got nothing)"},
        RowCheck{"overflowing_digits", Row("a", std::string(400, '9'), "15", "20", "70"),
                 "mean: must be within the range of a double (got " + std::string(400, '9') + ")"},
        RowCheck{"n_beyond_32_bits", Row("a", "100", "15", "3000000000", "70"),
                 "n: must be a whole number from 2 to 2147483647 (got 3000000000)"},
        // Each entry a double, their difference beyond the double's range: t is no number.
        RowCheck{"refused_by_the_analysis", Row("a", std::string(308, '9'), "1", "20", "-" + std::string(308, '9')),
                 "The numbers entered are too large to analyse: t = (score - mean) / (SD sqrt((n + 1) / n)) is beyond "
                 "the largest double (1.7976931348623157e308) for score -1e+308 with mean 1e+308 and SD 1 at n = 20."}),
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
    const TableRun run = RunCaseTable(Single, EveryKind, 2);
    EXPECT_TRUE(run.read);
    EXPECT_TRUE(run.anyRefused);
    std::vector<std::string> lines = SplitAt(run.csv, '\n');
    ASSERT_EQ(lines.back(), "");  // every line ends with LF
    lines.pop_back();
    ASSERT_EQ(lines.size(), 10U) << run.csv;
    EXPECT_EQ(lines[0], "label,mean,sd,n,score,t,one_tailed,two_tailed,percent_below,lower_pct,upper_pct,effect_size,effect_lower,effect_upper,error");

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
        ASSERT_EQ(cells.size(), 14U) << lines[c.line];
        const SingleCaseResult r = Direct(c.mean, c.sd, c.n, c.score);
        const double expected[] = {c.mean,       c.sd,         c.n,          c.score,
                                   r.TValue,     r.OneTailedP, r.TwoTailedP, r.PercentBelow};
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(ReadBack(cells[k]), expected[k]) << "line " << c.line << " column " << k + 1;
        EXPECT_EQ(ReadBack(cells[10]), EffectSize(c.mean, c.sd, c.score)) << "line " << c.line;
        if (r.LimitsAvailable) {
            EXPECT_EQ(ReadBack(cells[8]), r.LowerLimitPercent) << "line " << c.line;
            EXPECT_EQ(ReadBack(cells[9]), r.UpperLimitPercent) << "line " << c.line;
            const EffectLimits l = ClassicalEffectLimits(c.mean, c.sd, r.SampleSize, c.score, 95, IntervalKind::TwoSided);
            EXPECT_EQ(ReadBack(cells[11]), *l.effect.lower) << "line " << c.line;
            EXPECT_EQ(ReadBack(cells[12]), *l.effect.upper) << "line " << c.line;
        } else {
            for (const std::size_t k : {8, 9, 11, 12})
                EXPECT_EQ(cells[k], "") << "line " << c.line << " column " << k + 1;
        }
        EXPECT_EQ(cells[13], "") << "line " << c.line;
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
    EXPECT_EQ(lines[4], "sd 0,100,0,20,70,,,,,,,,,,sd: must be greater than 0 (got 0)");
    EXPECT_EQ(lines[5], "n 2.5,100,15,2.5,70,,,,,,,,,,n: must be a whole number from 2 to 2147483647 (got 2.5)");
    EXPECT_EQ(lines[6], "empty score,100,15,20,,,,,,,,,,,score: must be given (got nothing)");
    EXPECT_EQ(lines[7], "letters,abc,15,20,70,,,,,,,,,,\"mean: must be a number: digits, at most one \"\".\"\", a "
                        "leading \"\"-\"\" (got abc)\"");
    // Passed the checks, refused by the analysis: its message, the row not computed.
    EXPECT_EQ(lines[8], "huge n,100,15,3000000000,70,,,,,,,,,,n: must be a whole number from 2 to 2147483647 (got 3000000000)");
}

TEST(RunCaseTable, ExitStatusAndSameOutputOnAnyNumberOfThreads)
{
    const std::string good = "mean,sd,n,score\n100,15,20,70\n100,15,2,70\n50,10,5,65\n10,2,5,10.5\n";
    const TableRun one = RunCaseTable(Single, good, 1);
    EXPECT_TRUE(one.read);
    EXPECT_FALSE(one.anyRefused);
    for (const unsigned threads : {2U, 3U, 8U}) {
        EXPECT_EQ(RunCaseTable(Single, good, threads).csv, one.csv) << threads << " threads";
        EXPECT_EQ(RunCaseTable(Single, EveryKind, threads).csv, RunCaseTable(Single, EveryKind, 1).csv) << threads << " threads";
    }
    const TableRun empty = RunCaseTable(Single, "mean,sd,n,score\n", 2);
    EXPECT_TRUE(empty.read);
    EXPECT_FALSE(empty.anyRefused);
    EXPECT_EQ(empty.csv, "label,mean,sd,n,score,t,one_tailed,two_tailed,percent_below,lower_pct,upper_pct,effect_size,effect_lower,effect_upper,error\n");
    EXPECT_TRUE(RunCaseTable(Single, good + "100,0,20,70\n", 2).anyRefused);
}

TEST(RunCaseTable, ProgressCountsEveryRow)
{
    std::vector<std::size_t> seen;
    RunCaseTable(Single, EveryKind, 2, [&seen](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 9U);
        seen.push_back(done);
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 9U);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// ---- a table streamed ----

// A reader over `text` handing out `piece` bytes a call.
CsvReader PieceReader(const std::string& text, std::size_t piece, CsvLimits limits = {})
{
    return CsvReader(Pieces(text, piece), limits);
}

TEST(StreamCaseTable, SameTableAsTheWholeTextInAnyPiecesOnAnyThreads)
{
    std::setlocale(LC_ALL, "C");
    const TableRun whole = RunCaseTable(Single, EveryKind, 1);
    for (const unsigned threads : {1U, 2U, 8U}) {
        for (const std::size_t piece : {1UL, 13UL, 4096UL}) {
            CsvReader reader = PieceReader(EveryKind, piece);
            std::string out;
            const TableStream run = StreamCaseTable(
                Single, reader, [&out](std::string_view s) { out += s; return true; }, threads);
            EXPECT_TRUE(run.read);
            EXPECT_TRUE(run.anyRefused);
            EXPECT_FALSE(run.stopped);
            EXPECT_EQ(run.rows, 9U);
            EXPECT_EQ(run.error, "");
            EXPECT_EQ(out, whole.csv) << threads << " threads, pieces of " << piece;
        }
    }
}

TEST(StreamCaseTable, AWriterThatStopsEndsTheRun)
{
    // Twice the bytes the run holds in flight; the output goes after the header and two rows,
    // as a pipe closed by head.
    std::string table = "mean,sd,n,score\n";
    while (table.size() < 2 * TableBytesInFlight)
        table += "100,15,20,70\n";
    CsvReader reader = PieceReader(table, 4096);
    int pieces = 0;
    const TableStream run = StreamCaseTable(Single, reader, [&pieces](std::string_view) { return ++pieces < 3; }, 2);
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(pieces, 3);
    EXPECT_LT(reader.BytesRead(), table.size());  // the rest was never read
}

TEST(StreamCaseTable, BadInputAfterSomeRowsNamesItsLine)
{
    CsvLimits limits;
    limits.maxRecordBytes = 64;
    limits.textOnly = true;
    const std::string table = "mean,sd,n,score\n100,15,20,70\n100,0,20,70\n" + std::string(100, '9') + "\n1,2,3,4\n";
    CsvReader reader = PieceReader(table, 7, limits);
    std::vector<std::string> lines;
    const TableStream run = StreamCaseTable(
        Single, reader, [&lines](std::string_view s) { lines.emplace_back(s); return true; }, 2);
    EXPECT_TRUE(run.read);
    EXPECT_EQ(run.error, "line 4 is longer than 64 bytes");
    ASSERT_EQ(lines.size(), 3U);  // the header and the two rows before the bad line
    EXPECT_TRUE(run.anyRefused);

    // Nothing but bad input: no header written, the reader's reason.
    CsvReader zeros = PieceReader(std::string(1000, '\0'), 100, limits);
    lines.clear();
    const TableStream none = StreamCaseTable(
        Single, zeros, [&lines](std::string_view s) { lines.emplace_back(s); return true; }, 2);
    EXPECT_FALSE(none.read);
    EXPECT_EQ(none.error, "line 1 holds a NUL byte: the input is not text");
    EXPECT_TRUE(lines.empty());
}

// The table a run with every row in memory makes: each row checked and computed in turn
// under `options`, its text as TableRowText gives it, between TableStart and TableEnd.
std::string WholeRunTable(const std::string& text, TableFormat format, const AnalysisOptions& options)
{
    const TableRows in = ReadRows(text);
    EXPECT_EQ(in.error, "");
    std::string out = TableStart(Single, format);
    for (std::size_t i = 0; i < in.rows.size(); ++i)
        out += TableRowText(Single, format, i, in.rows[i], RunCaseRow(Single, in.rows[i], options), options);
    return out + TableEnd(format);
}

AnalysisOptions AtLevel(double level, IntervalKind interval = IntervalKind::TwoSided)
{
    ReportOptions report;
    report.analysis.levelPercent = level;
    report.analysis.interval = interval;
    return AnalysisOptions{report};
}

// The options reach every streamed row: at level 90 the streamed table, in either format,
// in any pieces and on any number of threads, is the table of the rows computed one by one
// under the same options; and its limits are the 90% ones, not the default 95% ones.
TEST(StreamCaseTable, OptionsReachEveryRowInBothFormats)
{
    std::setlocale(LC_ALL, "C");
    const AnalysisOptions level90 = AtLevel(90);
    for (const TableFormat format : {TableFormat::Csv, TableFormat::Json}) {
        const std::string whole = WholeRunTable(EveryKind, format, level90);
        ASSERT_NE(whole, WholeRunTable(EveryKind, format, AtLevel(95)));
        for (const unsigned threads : {1U, 2U, 8U}) {
            for (const std::size_t piece : {1UL, 13UL, 4096UL}) {
                CsvReader reader = PieceReader(EveryKind, piece);
                std::string out;
                const TableStream run = StreamCaseTable(
                    Single, reader, [&out](std::string_view s) { out += s; return true; }, threads, {},
                    TableSettings{level90, format});
                EXPECT_TRUE(run.read);
                EXPECT_TRUE(run.anyRefused);
                EXPECT_FALSE(run.stopped);
                EXPECT_EQ(run.rows, 9U);
                EXPECT_EQ(run.error, "");
                EXPECT_EQ(out, whole) << (format == TableFormat::Json ? "JSON, " : "CSV, ") << threads
                                      << " threads, pieces of " << piece;
            }
        }
        // The table in memory is the streamed one.
        const TableRun run = RunCaseTable(Single, EveryKind, 2, {}, TableSettings{level90, format});
        EXPECT_TRUE(run.read);
        EXPECT_EQ(run.csv, whole);
    }

    // The limits of the first computed row against the limits computed directly at 90%.
    const std::vector<std::string> lines = SplitAt(WholeRunTable(EveryKind, TableFormat::Csv, level90), '\n');
    const std::string smith = lines.at(1).substr(lines.at(1).find(",100,") + 1);
    const std::vector<std::string> cells = SplitAt(smith, ',');
    ASSERT_EQ(cells.size(), 14U) << smith;
    const EffectLimits at90 = ClassicalEffectLimits(100, 15, 20, 70, 90, IntervalKind::TwoSided);
    const EffectLimits at95 = ClassicalEffectLimits(100, 15, 20, 70, 95, IntervalKind::TwoSided);
    EXPECT_EQ(ReadBack(cells[11]), *at90.effect.lower);
    EXPECT_EQ(ReadBack(cells[12]), *at90.effect.upper);
    EXPECT_NE(*at90.effect.lower, *at95.effect.lower);
    // A narrower interval: the 90% limits on the percentage lie inside the 95% ones.
    const double lower = ReadBack(cells[8]);
    const double upper = ReadBack(cells[9]);
    EXPECT_GT(lower, *at95.percent.lower);
    EXPECT_LT(upper, *at95.percent.upper);
    EXPECT_LT(lower, upper);
}

// A JSON table streamed: "[" first, then one piece a row as the rows complete, each exactly
// the object TableJsonObject makes of that row (after ",\n" from the second on), then the
// closing "\n]\n"; the pieces together are one array of one object a row.
TEST(StreamCaseTable, JsonArrayWrittenElementByElement)
{
    std::setlocale(LC_ALL, "C");
    const AnalysisOptions options = AtLevel(90, IntervalKind::Lower);
    const TableRows in = ReadRows(EveryKind);
    ASSERT_EQ(in.rows.size(), 9U);
    CsvReader reader = PieceReader(EveryKind, 7);
    std::vector<std::string> pieces;
    const TableStream run = StreamCaseTable(
        Single, reader, [&pieces](std::string_view s) { pieces.emplace_back(s); return true; }, 3, {},
        TableSettings{options, TableFormat::Json});
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.rows, 9U);
    ASSERT_EQ(pieces.size(), 11U);
    EXPECT_EQ(pieces.front(), "[");
    EXPECT_EQ(pieces.back(), "\n]\n");
    for (std::size_t i = 0; i < in.rows.size(); ++i) {
        const JsonValue::Object object =
            TableJsonObject(Single, in.rows[i], RunCaseRow(Single, in.rows[i], options), options);
        EXPECT_EQ(pieces[i + 1], (i == 0 ? "\n" : ",\n") + JsonText(object)) << "row " << i;
        // Every object, computed or refused, has the same keys in the same order.
        std::vector<std::string> keys;
        for (const auto& [key, value] : object)
            keys.push_back(key);
        EXPECT_EQ(keys, TableRowKeys) << "row " << i;
    }

    // Bad input after two rows: those rows, and the array left unclosed.
    CsvLimits limits;
    limits.textOnly = true;
    CsvReader bad = PieceReader("mean,sd,n,score\n100,15,20,70\n100,15,2,70\n1,2" + std::string(1, '\0') + ",3\n", 5, limits);
    pieces.clear();
    const TableStream cut = StreamCaseTable(
        Single, bad, [&pieces](std::string_view s) { pieces.emplace_back(s); return true; }, 2, {},
        TableSettings{options, TableFormat::Json});
    EXPECT_NE(cut.error, "");
    EXPECT_EQ(cut.rows, 2U);
    ASSERT_EQ(pieces.size(), 3U);
    EXPECT_EQ(pieces.front(), "[");
    EXPECT_TRUE(pieces.back().starts_with(",\n{")) << pieces.back();

    // A header alone: an empty array.
    CsvReader empty = PieceReader("mean,sd,n,score\n", 3);
    std::string text;
    StreamCaseTable(Single, empty, [&text](std::string_view s) { text += s; return true; }, 2, {},
                    TableSettings{options, TableFormat::Json});
    EXPECT_EQ(text, "[\n]\n");
}

TEST(TableLine, TextCellsNeverRunInASpreadsheetNumbersStayNumbers)
{
    std::setlocale(LC_ALL, "C");
    const TableRun run = RunCaseTable(Single,
                                      "label,mean,sd,n,score\n"
                                      "=1+1,100,15,20,70\n"
                                      "@x,-5,-5,20,-5\n"
                                      "+y,=A1,15,-abc,\t5\n",
                                      1);
    const std::vector<std::string> lines = SplitAt(run.csv, '\n');
    ASSERT_GE(lines.size(), 4U);
    EXPECT_TRUE(lines[1].starts_with("\"'=1+1\",100,15,20,70,-1.95")) << lines[1];
    // A refused row: its numbers as read, text behind "'", quoted.
    // The nine result columns empty, then the reason.
    EXPECT_EQ(lines[2], "\"'@x\",-5,-5,20,-5,,,,,,,,,,sd: must be greater than 0 (got -5)");
    EXPECT_TRUE(lines[3].starts_with("\"'+y\",\"'=A1\",15,\"'-abc\",\"'\t5\",,,,,,,,,,")) << lines[3];
}

// ---- one case ----

TEST(RunOneCase, ReportOfTheViewer)
{
    std::setlocale(LC_ALL, "C");
    const std::vector<std::string> entries{"100", "15", "20", "70"};
    const OneCaseOutcome o = RunOneCase(Single, entries);
    EXPECT_TRUE(o.Computed());
    EXPECT_EQ(o.refusal, "");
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

TEST(RunOneCase, NotesAndInputsAsGiven)
{
    std::setlocale(LC_ALL, "C");
    const std::vector<std::string> entries{"100", " 15", "20", "-5"};
    const OneCaseOutcome o = RunOneCase(Single, entries, "Case A\nretest");
    ASSERT_TRUE(o.Computed()) << o.refusal;
    // Two note lines and the blank line after them come before the inputs.
    ASSERT_EQ(o.reportLines.size(), 33U);
    EXPECT_EQ(o.reportLines[13], " User's Notes: Case A");
    EXPECT_EQ(o.reportLines[14], "               retest");
    EXPECT_EQ(o.reportLines[17], " Mean of the control or normative sample= 100");
    EXPECT_EQ(o.reportLines[18], " Standard deviation for the normative sample=  15");
    EXPECT_EQ(o.reportLines[20], " Individual's test score= -5");
}

TEST(RunOneCase, RefusalsAndErrorsGiveTheReason)
{
    std::setlocale(LC_ALL, "C");
    // A missing entry (fewer entries than inputs) is an empty one.
    const std::vector<std::string> missingN{"100", "15"};
    const OneCaseOutcome missing = RunOneCase(Single, missingN);
    EXPECT_FALSE(missing.Computed());
    EXPECT_TRUE(missing.reportLines.empty());
    EXPECT_EQ(missing.refusal, "n: must be given (got nothing)");
    const std::vector<std::string> negativeSd{"100", "-2", "20", "70"};
    EXPECT_EQ(RunOneCase(Single, negativeSd).refusal, "sd: must be greater than 0 (got -2)");
    const std::vector<std::string> hugeN{"100", "15", "3000000000", "70"};
    EXPECT_EQ(RunOneCase(Single, hugeN).refusal, "n: must be a whole number from 2 to 2147483647 (got 3000000000)");
}

TEST(NotesFromText, BreaksSeparateLinesAFinalBreakAddsNone)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(NotesFromText(""), Lines{});
    EXPECT_EQ(NotesFromText("Case A"), Lines{"Case A"});
    EXPECT_EQ(NotesFromText("Case A\nretest"), (Lines{"Case A", "retest"}));
    EXPECT_EQ(NotesFromText("Case A\r\nretest\r\n"), (Lines{"Case A", "retest"}));
    EXPECT_EQ(NotesFromText("a\n\nb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(NotesFromText("\n"), Lines{""});
}

}  // namespace

namespace {

// What the memory or the distribution library says is internal text ("std::bad_alloc",
// "Floating point division by zero", "Parameter 2 must be less than 2147483647"): a row's
// error and a case's refusal say it in the user's terms. An analysis's own refusal keeps
// its words. The analysis here is the single case's description with a computation that
// throws each kind.
TEST(RunOneCase, InternalErrorsAreToldInTheUsersTerms)
{
    struct Row {
        const char* name;
        std::function<void()> thrower;
        std::string refusal;
    };
    const std::vector<Row> rows = {
        {"out of memory", [] { throw std::bad_alloc(); }, "There was not enough memory to analyse these numbers."},
        {"division by zero", [] { throw stats::EMathError(stats::tMathFault::DivisionByZero); },
         "The numbers entered are too extreme to compute: the arithmetic overflowed or divided by zero."},
        {"a parameter beyond its bound", [] { throw stats::EArgumentError(1302, "Parameter 2 must be less than 2147483647"); },
         "The numbers entered lie beyond the range the distributions can be computed over."},
        {"the analysis's own refusal", [] { throw std::domain_error("The sample size is too large to analyse."); },
         "The sample size is too large to analyse."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Analysis throwing = Single;
        throwing.compute = [&row](const AnalysisValues&, const AnalysisOptions&) -> AnalysisResult {
            row.thrower();
            return {};
        };
        const std::vector<std::string> entries{"100", "15", "20", "70"};
        const OneCaseOutcome outcome = RunOneCase(throwing, entries);
        EXPECT_FALSE(outcome.Computed());
        EXPECT_EQ(outcome.refusal, row.refusal);
    }
}

}  // namespace

namespace {

// The entries read as the doubles nearest the decimals typed, through the one-case front
// end: the sentence quotes "M = 0.24" and "SD = 0.417" (a digit-by-digit sum gave
// 0.24000000000000002 and 0.41700000000000004), and t is the one of the literals (the
// compiler's own correctly rounded reading of the same decimals).
TEST(RunOneCase, EntriesReadAsTheNearestDoubles)
{
    AnalysisOptions options;
    options.report.showSentence = true;
    const std::vector<std::string> entries{"0.24", "0.417", "10", "1.1"};
    const OneCaseOutcome outcome = RunOneCase(Single, entries, std::nullopt, options);
    ASSERT_TRUE(outcome.Computed()) << outcome.refusal;
    bool quoted = false;
    for (const std::string& line : outcome.reportLines)
        quoted = quoted || line.find("(M = 0.24, SD = 0.417, n = 10)") != std::string::npos;
    EXPECT_TRUE(quoted);
    EXPECT_EQ(outcome.result.fields.at(0), AnalyseSingleCase(0.24, 0.417, 10, 1.1).TValue);
}

}  // namespace
