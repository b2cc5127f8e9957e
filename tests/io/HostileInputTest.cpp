// Input and output that must not harm: the CSV reader fed in pieces of every size, its
// bounds (a record too long, a NUL byte, text that is not UTF-8) reached in bounded memory,
// text cells a spreadsheet would run written as text, control characters shown visibly on
// a terminal, progress forced onto a file. No Qt.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Csv.h"
#include "CsvPieces.h"
#include "ProgressLine.h"
#include "TerminalText.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

Records ReadAll(CsvReader& reader)
{
    Records records;
    std::vector<std::string> record;
    while (reader.Next(record))
        records.push_back(record);
    return records;
}

// ---- the reader, piece by piece ----

TEST(CsvReader, SameRecordsWhateverThePiecesTheInputArrivesIn)
{
    // Every boundary the grammar looks across: CR LF, a lone CR, a doubled quote, a quote
    // closing a field, a byte-order mark, a multi-byte character, empty lines.
    const std::string texts[] = {
        "\xEF\xBB\xBFmean,sd\r\n1,2\r\n",
        "a,b\r1,2\r\r\n3,4",
        "a\n\"say \"\"hi\"\"\",\"x\"\"\"\n\"one\r\ntwo\",2\n",
        "label\n\xC3\xA9t\xC3\xA9\n\xE2\x82\xAC,\xF0\x9F\x98\x80\n\n\n",
        "\xEF\xBB",  // the start of a mark, no more: two bytes of a field
        "\"\"x\",y\n",
    };
    for (const std::string& text : texts) {
        CsvReader whole(Pieces(text, text.size() + 1));
        const Records expected = ReadAll(whole);
        ASSERT_EQ(whole.Error(), "") << text;
        for (std::size_t piece = 1; piece <= 5; ++piece) {
            CsvReader reader(Pieces(text, piece));
            EXPECT_EQ(ReadAll(reader), expected) << "pieces of " << piece << " bytes: " << text;
            EXPECT_EQ(reader.Error(), "");
            EXPECT_EQ(reader.BytesRead(), text.size());
        }
    }
    // The records themselves, from the grammar (ReadCsv's cases cover the rest).
    CsvReader reader(Pieces("a,b\r1,2\r\r\n3,4", 1));
    EXPECT_EQ(ReadAll(reader), (Records{{"a", "b"}, {"1", "2"}, {"3", "4"}}));
    CsvReader mark(Pieces("\xEF\xBB", 1));
    EXPECT_EQ(ReadAll(mark), (Records{{"\xEF\xBB"}}));
}

TEST(CsvReader, RecordLineIsWhereTheRecordBegan)
{
    CsvReader reader(Pieces("h\n\n\"a\nb\"\nc\n", 3));
    std::vector<std::string> record;
    std::vector<std::size_t> lines;
    while (reader.Next(record))
        lines.push_back(reader.RecordLine());
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 3, 5}));
}

struct Bound {
    const char* name;
    std::string text;
    std::size_t goodRecords;  // records read before the error
    const char* message;      // the error, whole
};

void PrintTo(const Bound& row, std::ostream* os)
{
    *os << row.name;
}

class CsvBoundTest : public testing::TestWithParam<Bound> {};

TEST_P(CsvBoundTest, EndsWithAMessageNamingTheLine)
{
    CsvLimits limits;
    limits.maxRecordBytes = 16;
    limits.textOnly = true;
    for (const std::size_t piece : {1UL, 7UL, 4096UL}) {
        CsvReader reader(Pieces(GetParam().text, piece), limits);
        EXPECT_EQ(ReadAll(reader).size(), GetParam().goodRecords) << piece;
        EXPECT_EQ(reader.Error(), GetParam().message) << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CsvBoundTest,
    testing::Values(
        // 16 bytes with its line break is allowed; 17 is not.
        Bound{"at_the_bound", "a\n123456789012345\n", 2, ""},
        Bound{"one_byte_over", "a\n1234567890123456\n", 1, "line 2 is longer than 16 bytes"},
        Bound{"quoted_over_lines", "a\nb\n\"1\n2\n3\n4\n5\n6\n7\n8\n9\",x\n", 2, "line 3 is longer than 16 bytes"},
        Bound{"nul_byte", std::string("a\nb\nc\0d\n", 8), 2, "line 3 holds a NUL byte: the input is not text"},
        Bound{"latin1", "a\n\xE9t\xE9\n", 1, "line 2 is not UTF-8 text"},
        Bound{"overlong_slash", "a\nx,\xC0\xAF\n", 1, "line 2 is not UTF-8 text"},
        Bound{"surrogate", "a\n\xED\xA0\x80\n", 1, "line 2 is not UTF-8 text"},
        Bound{"cut_short", "a\n\xE2\x82", 1, "line 2 is not UTF-8 text"},
        Bound{"valid_text", "a\n\xC3\xA9,\xE2\x82\xAC\n", 2, ""}),
    [](const testing::TestParamInfo<Bound>& row) { return std::string(row.param.name); });

TEST(CsvReader, EndlessInputWithoutABreakEndsWithinTheBound)
{
    // /dev/zero's like without the NUL: a source that never ends and never breaks a line.
    std::uint64_t handed = 0;
    CsvLimits limits;
    limits.maxRecordBytes = std::size_t{1} << 20;
    CsvReader reader(
        [&handed](char* buffer, std::size_t size) -> long {
            std::memset(buffer, 'x', size);
            handed += size;
            return static_cast<long>(size);
        },
        limits);
    std::vector<std::string> record;
    EXPECT_FALSE(reader.Next(record));
    EXPECT_EQ(reader.Error(), "line 1 is longer than 1 MiB");
    // Read no further than the bound and one buffer.
    EXPECT_LE(handed, limits.maxRecordBytes + 64 * 1024);
}

TEST(CsvReader, ReadErrorIsReported)
{
    CsvReader reader([](char*, std::size_t) -> long {
        errno = EIO;
        return -1;
    });
    std::vector<std::string> record;
    EXPECT_FALSE(reader.Next(record));
    EXPECT_EQ(reader.Error(), std::string("cannot read: ") + std::strerror(EIO));
}

// ---- blocks of whole records ----

// The records of `text` read block by block (at most `maxRecords` records a block, in pieces
// of `piece` bytes), each block parsed by a reader of its own from the block's first line;
// the error of whichever reader stopped first.
struct BlockReading {
    Records records;
    std::string error;
    std::vector<std::size_t> blockRecords;  // records a block, as the blocks say
};

BlockReading ReadByBlocks(const std::string& text, std::size_t piece, std::size_t maxRecords, CsvLimits limits)
{
    BlockReading out;
    CsvReader reader(Pieces(text, piece), limits);
    // The first record (a header) read whole, as a table's reader does.
    std::vector<std::string> record;
    if (!reader.Next(record)) {
        out.error = reader.Error();
        return out;
    }
    out.records.push_back(record);
    CsvBlock block;
    while (reader.NextBlock(block, maxRecords, 64 * 1024)) {
        out.blockRecords.push_back(block.records);
        CsvLimits own = limits;
        own.firstLine = block.firstLine;
        CsvReader parser(TextSource(block.bytes), own);
        std::size_t found = 0;
        while (parser.Next(record)) {
            out.records.push_back(record);
            ++found;
        }
        if (!parser.Error().empty()) {
            out.error = parser.Error();
            return out;
        }
        EXPECT_EQ(found, block.records) << "a block's count of its records";
    }
    out.error = reader.Error();
    return out;
}

TEST(CsvReader, BlocksHoldTheSameRecordsAsTheWholeText)
{
    // Every boundary the grammar looks across, at every block size and in pieces of any size.
    const std::string texts[] = {
        "h\r\n1,2\r\n\r\n3,4\r\n",
        "a,b\r1,2\r\r\n3,4",
        "a\n\"say \"\"hi\"\"\",\"x\"\"\"\n\"one\r\ntwo\",2\n\"\"\"\",\"a\nb\"x\"c\n",
        "label\n\xC3\xA9t\xC3\xA9\n\xE2\x82\xAC,\xF0\x9F\x98\x80\n\n\n",
        "h\n\"\"x\",y\n,\n\"\"\n",
    };
    for (const std::string& text : texts) {
        CsvReader whole(Pieces(text, text.size() + 1));
        const Records expected = ReadAll(whole);
        for (const std::size_t piece : {1UL, 3UL, 4096UL}) {
            for (const std::size_t maxRecords : {1UL, 2UL, 100UL}) {
                const BlockReading read = ReadByBlocks(text, piece, maxRecords, {});
                EXPECT_EQ(read.records, expected) << "pieces of " << piece << ", blocks of " << maxRecords << ": " << text;
                EXPECT_EQ(read.error, "");
                for (const std::size_t n : read.blockRecords)
                    EXPECT_LE(n, maxRecords);
            }
        }
    }
}

TEST(CsvReader, BlocksEndWithTheWholeTextsErrorsNamingTheSameLines)
{
    CsvLimits limits;
    limits.maxRecordBytes = 16;
    limits.textOnly = true;
    const std::pair<std::string, const char*> cases[] = {
        {"h\n1\n\n\"a\nb\"\n1234567890123456\n", "line 6 is longer than 16 bytes"},
        {std::string("h\n1\n\n2\nc\0d\n", 11), "line 5 holds a NUL byte: the input is not text"},
        {"h\n1\n\"x\ny\"\n\xE9t\xE9\n", "line 5 is not UTF-8 text"},
        {"h\n1\n\n\"open\n", "a quoted field opened on line 4 is never closed"},
    };
    for (const auto& [text, message] : cases) {
        CsvReader whole(Pieces(text, 4096), limits);
        const Records expected = ReadAll(whole);
        ASSERT_EQ(whole.Error(), message);
        for (const std::size_t maxRecords : {1UL, 2UL, 100UL}) {
            const BlockReading read = ReadByBlocks(text, 2, maxRecords, limits);
            EXPECT_EQ(read.error, message) << "blocks of " << maxRecords;
            EXPECT_EQ(read.records, expected) << "blocks of " << maxRecords;
        }
    }
}

TEST(CsvReader, ABlockEndsWhereTheSourceHasNothingMoreAtHand)
{
    // A source that hands out one line a call, as a terminal or a slow pipe does: each
    // block ends there and says so, however many records it might have held.
    const std::vector<std::string> lines = {"h\n", "1,2\n", "3,4\n5,6\n"};
    std::size_t call = 0;
    CsvReader reader([&](char* buffer, std::size_t) -> long {
        if (call >= lines.size())
            return 0;
        const std::string& line = lines[call++];
        std::memcpy(buffer, line.data(), line.size());
        return static_cast<long>(line.size());
    });
    std::vector<std::string> header;
    ASSERT_TRUE(reader.Next(header));
    CsvBlock block;
    ASSERT_TRUE(reader.NextBlock(block, 100, 64 * 1024));
    EXPECT_EQ(block.bytes, "1,2\n");
    EXPECT_TRUE(block.inputWaits);
    EXPECT_EQ(block.firstLine, 2U);
    ASSERT_TRUE(reader.NextBlock(block, 100, 64 * 1024));
    EXPECT_EQ(block.bytes, "3,4\n5,6\n");
    EXPECT_EQ(block.records, 2U);
    EXPECT_EQ(block.firstLine, 3U);
    EXPECT_FALSE(reader.NextBlock(block, 100, 64 * 1024));
    EXPECT_EQ(reader.Error(), "");
}

TEST(CsvReader, Utf16IsToldAsSuch)
{
    CsvLimits limits;
    limits.textOnly = true;
    for (const std::string& text : {std::string("\xFF\xFEm\0e\0", 6), std::string("\xFE\xFF\0m\0e", 6),
                                    std::string("m\0e\0a\0", 6)}) {
        CsvReader reader(Pieces(text, 1), limits);
        EXPECT_TRUE(ReadAll(reader).empty());
        EXPECT_EQ(reader.Error(), "the input is UTF-16, not UTF-8 text: save it as UTF-8");
    }
    // NUL bytes from the start (/dev/zero) are not text, and not said to be UTF-16.
    CsvReader zeros(Pieces(std::string(8, '\0'), 3), limits);
    EXPECT_TRUE(ReadAll(zeros).empty());
    EXPECT_EQ(zeros.Error(), "line 1 holds a NUL byte: the input is not text");
}

// ---- text cells a spreadsheet would run ----

TEST(CsvTextField, FormulasWrittenAsQuotedTextNumbersUntouched)
{
    const std::pair<const char*, const char*> cases[] = {
        {"=1+1", "\"'=1+1\""},
        {"+1", "\"'+1\""},
        {"-x", "\"'-x\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"a=1", "a=1"},
        {"Smith, J.", "\"Smith, J.\""},
        {"", ""},
    };
    for (const auto& [text, written] : cases) {
        EXPECT_EQ(CsvTextField(text), written) << text;
        // Read back, the cell is the text behind one "'" when it began a formula, else the text.
        if (*text == '\0')
            continue;
        const CsvReadResult r = ReadCsv("h\n" + CsvTextField(text) + ",end\n");
        ASSERT_EQ(r.records.size(), 2U) << text;
        const bool formula = std::strchr("=+-@\t\r", *text) != nullptr;
        EXPECT_EQ(r.records[1][0], formula ? std::string("'") + text : std::string(text)) << text;
    }
}

TEST(IsWrittenNumber, NumbersAsTablesWriteThem)
{
    for (const char* yes : {"-5", "-1.952", "20", "0.5", "1e-300", "-2.5e-07", "3.", "5e+20", "1E5"})
        EXPECT_TRUE(IsWrittenNumber(yes)) << yes;
    for (const char* no : {"", "-", "+5", "--5", "-x", "=1", "1e", "1e+", "1.2.3", " 5", "5 ", "-inf", "nan", ".", "-."})
        EXPECT_FALSE(IsWrittenNumber(no)) << no;
}

// ---- control characters on a terminal ----

TEST(VisibleControls, EveryControlButTabAndLineFeedShown)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\x1b]0;title\x07", "^[]0;title^G"},
        {"\x1b[2J", "^[[2J"},
        {"a\rb", "a^Mb"},
        {std::string("a\0b", 3), "a^@b"},
        {"\x7f", "^?"},
        {"\x1f", "^_"},
        {"tab\tand\nline", "tab\tand\nline"},
        {"\xC2\x9B" "2J", "\xEF\xBF\xBD" "2J"},  // C1 CSI as UTF-8
        {"\x9B" "2J", "\xEF\xBF\xBD" "2J"},      // C1 CSI as a raw byte
        {"\xC2\x85", "\xEF\xBF\xBD"},            // NEL
        {"\xC2\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC2\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a cut character: each byte shown
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(VisibleControls(text), shown) << text;
}

// The controls of text direction reorder what follows them on a terminal that honours them
// ("report\u202Etxt.exe" reads "reportexe.txt"): shown by name. Their neighbours in the
// same block (U+2010 hyphen, U+2065 unassigned, U+206A) pass.
TEST(VisibleControls, DirectionControlsShownByName)
{
    const std::pair<std::string, std::string> cases[] = {
        {"report\xE2\x80\xAEtxt.exe", "report<U+202E>txt.exe"},  // RIGHT-TO-LEFT OVERRIDE
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "<U+202A><U+202B><U+202C><U+202D>"},
        {"\xE2\x81\xA6x\xE2\x81\xA9", "<U+2066>x<U+2069>"},          // isolates
        {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "<U+200E><U+200F><U+061C>"},  // marks
        {"\xE2\x80\x90\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x80\x90\xE2\x81\xA5\xE2\x81\xAA"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(VisibleControls(text), shown) << text;
}

TEST(VisibleControls, OnlyForATerminal)
{
    // A file keeps the bytes.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ForDescriptor(fileno(f), "\x1b[2J"), "\x1b[2J");
    std::fclose(f);
}

// ---- progress forced onto a file ----

TEST(ProgressLine, ForcedOntoAFileOneLineAReportAndTheLast)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        ProgressLine line(f, false, std::chrono::seconds(0), true);
        line.Update(5, 0, 40);
        line.Update(7, 0, 60);  // within the second: not printed now
        line.Update(9, 0);      // the last count, printed by Finish
        line.Finish();
    }
    std::rewind(f);
    std::string text;
    for (int ch; (ch = std::fgetc(f)) != EOF;)
        text += static_cast<char>(ch);
    std::fclose(f);
    EXPECT_EQ(text, "caseband: 5 rows (40% of the input read)\ncaseband: 9 rows\n");
}

}  // namespace
