// The shared input and output: CSV in and out, the texts of numbers a table writes, a
// terminal's progress line. No Qt.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Csv.h"
#include "NumberText.h"
#include "ProgressLine.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

// Parses with strtod, which takes its decimal sign from the current C locale, and compares the
// stop position with the length. In the C locale "0,5" would stop after 1 of 3 characters and
// fail. The check is non-fatal, so the parsed prefix is still returned.
double ReadBack(const std::string& text)
{
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    EXPECT_EQ(static_cast<std::size_t>(end - text.c_str()), text.size()) << "not a whole number: " << text;
    return x;
}

// ---- CSV ----

struct CsvRow {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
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

// A line of bare commas is a record of empty fields, while a line with nothing on it gives no
// record.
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
    // The two complete records before the open quote are not handed out either.
    EXPECT_TRUE(r.records.empty());
}

TEST(CsvField, QuotesWhatNeedsItAndReadsBack)
{
    EXPECT_EQ(CsvField("plain"), "plain");
    EXPECT_EQ(CsvField("Smith, J."), "\"Smith, J.\"");
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    for (const std::string field : {"a,b", "q\"q", "two\r\nlines", "lf\nonly", " lead", "trail ", "", "x"}) {
        // The second field keeps the line from being empty when the field is "", since an empty
        // line would be skipped. It also puts a comma after "trail ", so a lost blank would show.
        const CsvReadResult r = ReadCsv("h,next\n" + CsvField(field) + ",end\n");
        ASSERT_EQ(r.records.size(), 2U) << field;
        EXPECT_EQ(r.records[1], (std::vector<std::string>{field, "end"}));
    }
}

TEST(CsvRecord, FieldsQuotedAsNeededEndedByLf)
{
    EXPECT_EQ(CsvRecord({"a", "b c", "", "x,y", "say \"hi\""}), "a,b c,,\"x,y\",\"say \"\"hi\"\"\"\n");
    // No fields still give a line break, which ReadCsv would skip as an empty line.
    EXPECT_EQ(CsvRecord({}), "\n");
    // What it writes reads back as the same fields.
    const std::vector<std::string> fields{" lead", "two\nlines", "plain", ""};
    const CsvReadResult r = ReadCsv(CsvRecord(fields));
    ASSERT_EQ(r.records.size(), 1U);
    EXPECT_EQ(r.records[0], fields);
}

TEST(RoundTripNumber, ReadsBackToTheSameDoubleWithAFullStop)
{
    // Includes fractions with no exact binary form, a value that six digits would round to 100,
    // and the smallest positive double.
    const double values[] = {0, 20, -1.9518001458970662, 0.1, 1.0 / 3, 3.293011224400333e-300, 1e300, -2.5e-7,
                             100 - 1e-13, 5e-324};
    for (const double x : values)
        EXPECT_EQ(ReadBack(RoundTripNumber(x)), x) << RoundTripNumber(x);
    // The C locale reads them back above; a comma locale must not change the text.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
        // A comma here would split the number into two CSV fields. Where the locale is not
        // installed, this part is skipped.
        EXPECT_EQ(RoundTripNumber(0.5), "0.5");
        EXPECT_EQ(RoundTripNumber(-1.25), "-1.25");
        // The locale belongs to the whole process; left German, it would make strtod in ReadBack
        // stop at the full stop.
        std::setlocale(LC_ALL, "C");
    }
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
    // A stream must be repositioned between writing and reading; this also flushes what was
    // printed.
    std::rewind(f);
    std::string text;
    // An int keeps EOF distinct from a byte of value 0xFF.
    for (int ch; (ch = std::fgetc(f)) != EOF;)
        text += static_cast<char>(ch);
    std::fclose(f);
    return text;
}

TEST(ProgressLine, OnlyOnATerminalAndOnlyAfterTheDelay)
{
    // Each report starts with a carriage return and overwrites the one before; Finish adds just
    // the line break, as the last count is already shown.
    EXPECT_EQ(Printed(true, std::chrono::seconds(0)), "\rcaseband: 5 of 10 rows\rcaseband: 10 of 10 rows\n");
    EXPECT_EQ(Printed(false, std::chrono::seconds(0)), "");
    // When the delay has not passed, Finish must not leave a stray line break.
    EXPECT_EQ(Printed(true, std::chrono::hours(1)), "");
}

}  // namespace
