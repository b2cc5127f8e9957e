// The normative data file: value reader, "%1.6g" texts, load, the mended save and delete.
#include "NormativeDataFile.h"

#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Metrics_Papers.h"
#include "ui/RecordingDialogs.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& p, const std::string& content)
{
    std::ofstream out(p, std::ios::binary);
    out << content;
}

// A fresh folder per test, removed afterwards.
class TempFolder : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ws-datafile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = DataFilePath(dir.string());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    fs::path file;
};

// ---- formatting -----------------------------------------------------------------------

TEST(FormatStoredValue, SixSignificantDigitsAndShortExponent)
{
    struct Row {
        double value;
        const char* text;
    } rows[] = {
        // The documented examples of the file format.
        {100, "100"},
        {15.50, "15.5"},
        {12.345678, "12.3457"},
        {0.0001, "0.0001"},
        {0, "0"},
        {1234567, "1.23457E6"},
        {0.00001, "1E-5"},
        // C's %g rule: exponent form when the rounded exponent is < -4 or >= 6.
        {123456, "123456"},
        {999999.5, "1E6"},  // rounds up to 1.00000e6
        {-1234567, "-1.23457E6"},
        {1e-100, "1E-100"},
        {1.5e300, "1.5E300"},
        {-0.25, "-0.25"},
        {0.5, "0.5"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FormatStoredValue(row.value), row.text) << row.value;
}

TEST(FormatStoredValue, UsesTheLocaleSeparator)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not generated";
    EXPECT_EQ(FormatStoredValue(15.5), "15,5");
    EXPECT_EQ(FormatStoredValue(1234567), "1,23457E6");
    // The value still reads with "." only, whatever the locale.
    EXPECT_EQ(ConvertStoredValue("15.5"), 15.5);
    EXPECT_THROW(ConvertStoredValue("15,5"), DataFileError);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// ---- converting one value -------------------------------------------------------------

TEST(ConvertStoredValue, DecimalNumbersWithOptionalSignAndExponent)
{
    struct Row {
        const char* text;
        double value;  // the number the text writes
    } rows[] = {
        {"100", 100},   {"+5", 5},      {"-.5", -0.5},       {".5", 0.5},  {"5.", 5},
        {"1E6", 1e6},   {"1e-5", 1e-5}, {"2.5E+3", 2500},    {"-0", 0},    {"007", 7},
        {"1.23457E6", 1234570},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ConvertStoredValue(row.text), row.value) << row.text;
}

TEST(ConvertStoredValue, RefusesEverythingElseAsInvalidNumericInput)
{
    const char* rows[] = {"-",  "+",   ".",   "-.",  "1,5", "1.2.3", "E5",  "1E",
                          "1E+", "abc", "0x10", "inf", "nan", "1-",   "--1", "1e5.5",
                          "\xff", ""};
    for (const char* text : rows) {
        try {
            ConvertStoredValue(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const DataFileError& e) {
            EXPECT_STREQ(e.what(), "Invalid numeric input") << text;
        }
    }
}

TEST(ConvertStoredValue, OverflowIsAnErrorUnderflowIsZero)
{
    EXPECT_THROW(ConvertStoredValue("1E999"), DataFileError);
    EXPECT_EQ(ConvertStoredValue("1E-999"), 0.0);  // below the least subnormal 4.9e-324
}

// ---- reading values in turn -----------------------------------------------------------

std::vector<double> ReadValues(const std::string& content, int count)
{
    std::FILE* f = fmemopen(const_cast<char*>(content.data()), content.size(), "rb");
    if (content.empty())
        f = std::fopen("/dev/null", "rb");
    StoredValueReader reader(f);
    std::vector<double> values;
    try {
        for (int i = 0; i < count; ++i)
            values.push_back(reader.Next());
    } catch (...) {
        std::fclose(f);
        throw;
    }
    std::fclose(f);
    return values;
}

TEST(StoredValueReader, SeparatorsEndOfFileAndLongValues)
{
    const std::string sixtyFourOnes(64, '1');
    struct Row {
        const char* name;
        std::string content;
        std::vector<double> values;  // by the reading rules: codes 0-32 separate, end gives 0
    } rows[] = {
        {"saved line", "100 15 20 70     ", {100, 15, 20, 70, 0}},
        {"empty file", "", {0, 0, 0}},
        {"one value", "100", {100, 0, 0}},
        {"tabs and line breaks", "1\t2\r\n3\n", {1, 2, 3}},
        {"leading controls", std::string("\0\x01\x1f 7", 5), {7, 0}},
        {"code 26 ends the file", "5 \x1a 6", {5, 0, 0}},
        {"code 26 ends a value", "5\x1a" "6", {5, 0}},
        // A value is at most 64 characters: the 65th starts the next one.
        {"65 characters", sixtyFourOnes + "2", {std::stod(sixtyFourOnes), 2, 0}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ReadValues(row.content, static_cast<int>(row.values.size())), row.values)
            << row.name;
}

// ---- load -----------------------------------------------------------------------------

using LoadStoredEntriesTest = TempFolder;

TEST_F(LoadStoredEntriesTest, NoFileIsTheFirstStart)
{
    const StoredEntries loaded = LoadStoredEntries(file, 3);
    EXPECT_TRUE(loaded.texts.empty());
    EXPECT_FALSE(loaded.error);
}

TEST_F(LoadStoredEntriesTest, FillsTheFirstSlotsFromTheFile)
{
    struct Row {
        const char* name;
        std::string content;
        std::vector<std::string> texts;
        std::optional<std::string> error;
    } rows[] = {
        // The documented file after a Compute with 100, 15, 20 and 70.
        {"saved line", "100 15 20 70     ", {"100", "15", "20"}, {}},
        {"typed texts reformatted", "15.50 .5 20 ", {"15.5", "0.5", "20"}, {}},
        {"exponent form", "1 1 1234567 ", {"1", "1", "1.23457E6"}, {}},
        {"empty file", "", {"0", "0", "0"}, {}},
        {"one value", "100", {"100", "0", "0"}, {}},
        {"bad second value", "100 x 20", {"100"}, "Invalid numeric input"},
        {"lone minus", "- 15 20", {}, "Invalid numeric input"},
        {"binary", std::string("\x7f\x45\x4c\x46\x02\x01\x01\x00", 8), {}, "Invalid numeric input"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteAll(file, row.content);
        const StoredEntries loaded = LoadStoredEntries(file, 3);
        EXPECT_EQ(loaded.texts, row.texts);
        EXPECT_EQ(loaded.error, row.error);
    }
}

TEST_F(LoadStoredEntriesTest, ADirectoryInPlaceIsReportedNotRead)
{
    fs::create_directory(file);
    const StoredEntries loaded = LoadStoredEntries(file, 3);
    EXPECT_TRUE(loaded.texts.empty());
    EXPECT_EQ(loaded.error, std::string("File access denied"));
}

// ---- save -----------------------------------------------------------------------------

TEST(StoredEntryText, WritesWhatReadsBackAsTheParsedValue)
{
    struct Row {
        const char* entry;
        const char* stored;
    } rows[] = {
        {"15.50", "15.50"}, {".5", ".5"},  {"100", "100"},    {"", ""},
        {"1 5", "15"},      {"-", "0"},    {" ", "0"},        {".", "0"},
        {"-.", "0"},        {"1 000", "1000"}, {"- 2", "-2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(StoredEntryText(row.entry), row.stored);
        if (*row.entry == '\0')
            continue;
        // Identity: the stored text reads back as the value the entry parser gave.
        RecordingDialogs dialogs;
        const double parsed = ReadNumericEntry(row.entry, "x", dialogs);
        ASSERT_FALSE(InputErrorFlag);
        EXPECT_DOUBLE_EQ(ConvertStoredValue(StoredEntryText(row.entry)), parsed);
    }
}

using SaveEntriesTest = TempFolder;

TEST_F(SaveEntriesTest, WritesEightEntriesEachWithOneBlank)
{
    SaveEntries(file, {"100", "15", "20", "70", "", "", "", ""});
    // The documented 17-character line, no line break.
    EXPECT_EQ(ReadAll(file), "100 15 20 70     ");
    SaveEntries(file, {"1 5", "-", "2", "7", "", "", "", ""});
    EXPECT_EQ(ReadAll(file), "15 0 2 7     ");
    EXPECT_FALSE(fs::exists(file.string() + ".new"));
    const StoredEntries loaded = LoadStoredEntries(file, 3);
    EXPECT_EQ(loaded.texts, (std::vector<std::string>{"15", "0", "2"}));
    EXPECT_FALSE(loaded.error);
}

TEST_F(SaveEntriesTest, FailedReplacementKeepsTheOldFile)
{
    WriteAll(file, "100 15 20 70     ");
    // The new file cannot be created: a directory stands where it must go.
    fs::create_directory(file.string() + ".new");
    try {
        SaveEntries(file, {"1", "2", "3", "4", "", "", "", ""});
        ADD_FAILURE() << "no error";
    } catch (const DataFileError& e) {
        EXPECT_STREQ(e.what(), "File access denied");
    }
    EXPECT_EQ(ReadAll(file), "100 15 20 70     ");
}

TEST_F(SaveEntriesTest, DirectoryInPlaceOfTheFileIsAnErrorAndLeavesNoTemporary)
{
    fs::create_directory(file);
    EXPECT_THROW(SaveEntries(file, {"1", "2", "3", "4", "", "", "", ""}), DataFileError);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_FALSE(fs::exists(file.string() + ".new"));
}

TEST_F(SaveEntriesTest, WriteFailureMidwayKeepsTheOldFile)
{
    // A file-size limit of 4 bytes binds root too: the 17-byte write fails with EFBIG.
    WriteAll(file, "100 15 20 70     ");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<std::string> error;
    try {
        SaveEntries(file, {"100", "15", "20", "70", "", "", "", ""});
    } catch (const DataFileError& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, std::string("Disk full"));
    EXPECT_EQ(ReadAll(file), "100 15 20 70     ");
    EXPECT_FALSE(fs::exists(file.string() + ".new"));
}

TEST_F(SaveEntriesTest, DeleteRemovesTheFileButNeverADirectory)
{
    WriteAll(file, "1 ");
    DeleteDataFile(file);
    EXPECT_FALSE(fs::exists(file));
    DeleteDataFile(file);  // nothing there: no error
    fs::create_directory(file);
    DeleteDataFile(file);
    EXPECT_TRUE(fs::is_directory(file));
}

// ---- where the file lives -------------------------------------------------------------

TEST(ProgramDirectory, HoldsThisExecutableWithoutTrailingSeparator)
{
    const std::string dir = ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_TRUE(fs::exists(fs::path(dir) / "NormativeDataFileTest"));
    EXPECT_EQ(DataFilePath(dir).string(), dir + "/caseband.txt");
    EXPECT_EQ(DataFilePath("").string(), "/caseband.txt");
}

}  // namespace
