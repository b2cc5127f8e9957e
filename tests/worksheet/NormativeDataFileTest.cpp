// The normative data file: value reader, "%1.6g" texts, load, the mended save and delete.
#include "NormativeDataFile.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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

mode_t ModeOf(const fs::path& p)
{
    struct stat info {};
    return ::stat(p.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes this process has read through read() and its kin so far (the kernel's count).
long long BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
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

TEST(FormatStoredValue, AlwaysAFullStopSoTheEntriesAcceptIt)
{
    // In a comma locale the reloaded text must still be one the entry parser accepts.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing (scripts/setup.sh generates it)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    struct Row {
        double value;
        const char* text;
    } rows[] = {{15.5, "15.5"}, {0.5, "0.5"}, {-2.25, "-2.25"}, {12.345678, "12.3457"}, {1234567, "1.23457E6"}};
    for (const auto& row : rows)
        EXPECT_EQ(FormatStoredValue(row.value), row.text) << row.value;
    RecordingDialogs dialogs;
    EXPECT_DOUBLE_EQ(ReadNumericEntry(FormatStoredValue(15.5), "x", dialogs), 15.5);
    EXPECT_FALSE(InputErrorFlag);
    EXPECT_THROW(ConvertStoredValue("15,5"), DataFileError);
    std::setlocale(LC_ALL, saved.c_str());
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
        // Nothing past the first StartupReadLimit bytes is read: the end of the file.
        {"values past the bound", std::string(StartupReadLimit, ' ') + "100 15 20", {0, 0, 0}},
        {"a value cut at the bound", std::string(StartupReadLimit - 3, ' ') + "12345 6", {123, 0}},
        {"last value inside the bound", std::string(StartupReadLimit - 4, ' ') + "123 6", {123, 0}},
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

TEST_F(LoadStoredEntriesTest, AHugeFileIsReadOnlyUpToTheBound)
{
    // A 4 GiB sparse file of zero bytes (no disk space used): start-up takes three zeros
    // from its first StartupReadLimit bytes and never reads further, as the kernel's count
    // of bytes read shows (one stdio buffer of slack).
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);
        ::close(fd);
    }
    const long long before = BytesReadSoFar();
    ASSERT_GE(before, 0) << "/proc/self/io is not readable";
    const StoredEntries loaded = LoadStoredEntries(file, 3);
    const long long read = BytesReadSoFar() - before;
    EXPECT_EQ(loaded.texts, (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_FALSE(loaded.error);
    EXPECT_GE(read, static_cast<long long>(StartupReadLimit));
    EXPECT_LE(read, static_cast<long long>(StartupReadLimit + BUFSIZ));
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

// The shortest decimal text of the double nearest to an entry's digits (the standard
// library's exact conversion, not the entry parser's digit sums).
double Nearest(const std::string& digits)
{
    const bool negative = digits[0] == '-';
    double v = 0;
    std::from_chars(digits.data() + (negative ? 1 : 0), digits.data() + digits.size(), v);
    return negative ? -v : v;
}

TEST(StoredEntryText, AnEntryLongerThanOneStoredValueKeepsItsSlot)
{
    const std::string seventyDigits = "1234567890123456789012345678901234567890123456789012345678901234567890";
    struct Row {
        const char* name;
        std::string entry;
    } rows[] = {
        {"70-digit mean", seventyDigits},
        {"negative, 70 digits", "-" + seventyDigits},
        {"65 characters", std::string(64, '1') + "2"},
        {"leading zeros", std::string(80, '0') + "5"},
        {"long fraction", "0." + seventyDigits},
        {"blanks inside", std::string(40, '1') + " " + std::string(40, '2')},
        // Below the smallest double: the entries read it as 0 (a fuzz find).
        {"underflowing fraction", "0." + std::string(466, '0') + "1693666049"},
        {"negative underflowing fraction", "-0." + std::string(400, '0') + "17"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string stored = StoredEntryText(row.entry);
        EXPECT_LE(stored.size(), MaxStoredValueLength) << stored;
        EXPECT_EQ(stored.find(' '), std::string::npos);
        std::string kept = row.entry;
        std::erase(kept, ' ');
        EXPECT_EQ(ConvertStoredValue(stored), Nearest(kept)) << stored;
    }
    // At exactly 64 characters the entry is kept as typed.
    EXPECT_EQ(StoredEntryText(std::string(64, '7')), std::string(64, '7'));
}

using SaveEntriesTest = TempFolder;

TEST_F(SaveEntriesTest, WhatIsSavedReadsBackIntoTheSameSlots)
{
    // A pasted 70-digit mean once spilled its tail into the SD slot and the SD into the
    // sample size.
    const std::string mean = "1234567890123456789012345678901234567890123456789012345678901234567890";
    SaveEntries(file, {mean, "15", "20", "70", "", "", "", ""});
    const StoredEntries loaded = LoadStoredEntries(file, 3);
    EXPECT_EQ(loaded.texts, (std::vector<std::string>{"1.23457E69", "15", "20"}));
    EXPECT_FALSE(loaded.error);
}

TEST_F(SaveEntriesTest, WritesEightEntriesEachWithOneBlank)
{
    SaveEntries(file, {"100", "15", "20", "70", "", "", "", ""});
    // The documented 17-character line, no line break.
    EXPECT_EQ(ReadAll(file), "100 15 20 70     ");
    SaveEntries(file, {"1 5", "-", "2", "7", "", "", "", ""});
    EXPECT_EQ(ReadAll(file), "15 0 2 7     ");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"caseband.txt"});  // no temporary left
    const StoredEntries loaded = LoadStoredEntries(file, 3);
    EXPECT_EQ(loaded.texts, (std::vector<std::string>{"15", "0", "2"}));
    EXPECT_FALSE(loaded.error);
}

TEST_F(SaveEntriesTest, AReadOnlyFileIsRefusedAndLeftAsItWas)
{
    // A file marked read-only for everyone is refused even to root (an ordinary user's
    // refusals by the file's owner and bits are tried in the real-files stage).
    for (const mode_t mode : {0444, 0400, 0440}) {
        SCOPED_TRACE(mode);
        WriteAll(file, "100 15 20 70     ");
        fs::permissions(file, static_cast<fs::perms>(mode));
        try {
            SaveEntries(file, {"1", "2", "3", "4", "", "", "", ""});
            ADD_FAILURE() << "no error";
        } catch (const DataFileError& e) {
            EXPECT_STREQ(e.what(), "File access denied");
        }
        EXPECT_EQ(ReadAll(file), "100 15 20 70     ");
        EXPECT_EQ(ModeOf(file), mode);
        EXPECT_EQ(Names(dir), std::vector<std::string>{"caseband.txt"});
        fs::remove(file);
    }
}

TEST_F(SaveEntriesTest, TheReplacedFileKeepsItsPermissionsAndANewOneGetsTheUmask)
{
    struct Row {
        const char* name;
        int oldMode;  // -1: no file yet
        mode_t umask;
        mode_t expected;
    } rows[] = {
        {"private file stays private", 0600, 022, 0600},
        {"group-readable file", 0640, 077, 0640},
        {"shared file", 0664, 077, 0664},
        {"new file, umask 022", -1, 022, 0644},
        {"new file, umask 002", -1, 002, 0664},
        {"new file, umask 077", -1, 077, 0600},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(file);
        if (row.oldMode >= 0) {
            WriteAll(file, "1 2 3 ");
            fs::permissions(file, static_cast<fs::perms>(row.oldMode));
        }
        const mode_t saved = ::umask(row.umask);
        SaveEntries(file, {"100", "15", "20", "70", "", "", "", ""});
        ::umask(saved);
        EXPECT_EQ(ReadAll(file), "100 15 20 70     ");
        EXPECT_EQ(ModeOf(file), row.expected);
    }
}

TEST_F(SaveEntriesTest, TheReplacedFileKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    WriteAll(file, "1 2 3 ");
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);  // nobody, nogroup
    SaveEntries(file, {"100", "15", "20", "70", "", "", "", ""});
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

TEST_F(SaveEntriesTest, LeftoversNeverBlockASave)
{
    // What killed writes may leave: the temporary name earlier versions used (as a file
    // nobody may write and as a folder), and a temporary file of this version's form.
    WriteAll(file, "100 15 20 70     ");
    WriteAll(file.string() + ".new", "9 9 ");
    fs::permissions(file.string() + ".new", fs::perms::owner_read);
    fs::create_directory(dir / ".caseband.txt.new");
    WriteAll(dir / ".caseband.txt.1-00000000.tmp", "8 8 ");
    SaveEntries(file, {"1", "2", "3", "4", "", "", "", ""});
    EXPECT_EQ(ReadAll(file), "1 2 3 4     ");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{".caseband.txt.1-00000000.tmp", ".caseband.txt.new",
                                                    "caseband.txt", "caseband.txt.new"}));
}

TEST_F(SaveEntriesTest, TheFirstSaveCreatesAMissingDataFolder)
{
    const fs::path nested = dir / "share" / "caseband" / "caseband.txt";
    SaveEntries(nested, {"100", "15", "20", "70", "", "", "", ""});
    EXPECT_EQ(ReadAll(nested), "100 15 20 70     ");
    // A user's data folder is private (mode 0700, as the XDG base directories are).
    EXPECT_EQ(ModeOf(dir / "share"), 0700u);
    EXPECT_EQ(ModeOf(dir / "share" / "caseband"), 0700u);
}

TEST_F(SaveEntriesTest, DirectoryInPlaceOfTheFileIsAnErrorAndLeavesNoTemporary)
{
    fs::create_directory(file);
    EXPECT_THROW(SaveEntries(file, {"1", "2", "3", "4", "", "", "", ""}), DataFileError);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"caseband.txt"});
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
    EXPECT_EQ(Names(dir), std::vector<std::string>{"caseband.txt"});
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

TEST_F(TempFolder, DataFileFolderPrefersAProgramFolderTheUserMayWrite)
{
    // As root every existing folder is writable: the refused cases with an ordinary user
    // and a read-only program folder run in the real-files stage.
    const std::string user = (dir / "user").string();
    struct Row {
        const char* name;
        std::string program;
        std::string user;
        std::string expected;
    } rows[] = {
        {"writable program folder", dir.string(), user, dir.string()},
        {"program folder gone", (dir / "gone").string(), user, user},
        {"a file, not a folder", (dir / "plain").string(), user, user},
        {"no program folder known", "", user, user},
        {"no user data folder known", dir.string(), "", dir.string()},
    };
    WriteAll(dir / "plain", "x");
    for (const auto& row : rows)
        EXPECT_EQ(DataFileFolder(row.program, row.user), row.expected) << row.name;
}

TEST_F(TempFolder, AnInstalledCopyKeepsItsDataInTheUserFolderEvenWhereItMayWrite)
{
    // The layout `cmake --install` makes: <prefix>/bin/caseband and the marker at
    // <prefix>/share/caseband/installed-copy. The bin folder is writable here (root runs
    // the tests, and the folder is ours anyway), which alone would make it the data folder.
    const fs::path bin = dir / "prefix" / "bin";
    const fs::path share = dir / "prefix" / "share" / "caseband";
    fs::create_directories(bin);
    fs::create_directories(share);
    const std::string user = (dir / "user").string();
    ASSERT_EQ(DataFileFolder(bin.string(), user), bin.string()) << "no marker yet: the program's own folder";

    WriteAll(share / "installed-copy", "marker\n");
    EXPECT_TRUE(IsInstalledCopy(bin.string()));
    EXPECT_EQ(DataFileFolder(bin.string(), user), user);
    // Even with no user folder known, the shared folder is not used.
    EXPECT_EQ(DataFileFolder(bin.string(), ""), "");

    // A marker reached through a symbolic link counts; a folder or a dangling link in its
    // place does not (the program folder is then chosen by the usual rule).
    fs::remove(share / "installed-copy");
    WriteAll(dir / "elsewhere", "marker\n");
    fs::create_symlink(dir / "elsewhere", share / "installed-copy");
    EXPECT_EQ(DataFileFolder(bin.string(), user), user) << "link to a file";
    fs::remove(dir / "elsewhere");
    EXPECT_EQ(DataFileFolder(bin.string(), user), bin.string()) << "dangling link";
    fs::remove(share / "installed-copy");
    fs::create_directory(share / "installed-copy");
    EXPECT_FALSE(IsInstalledCopy(bin.string()));
    EXPECT_EQ(DataFileFolder(bin.string(), user), bin.string()) << "a folder named like the marker";

    // A marker in the program folder itself, or one level off, is not the installed layout.
    fs::remove(share / "installed-copy");
    WriteAll(bin / "installed-copy", "marker\n");
    fs::create_directories(dir / "prefix" / "bin" / "share" / "caseband");
    WriteAll(dir / "prefix" / "bin" / "share" / "caseband" / "installed-copy", "marker\n");
    EXPECT_EQ(DataFileFolder(bin.string(), user), bin.string()) << "markers in the wrong places";
    EXPECT_FALSE(IsInstalledCopy(""));
}

TEST(UserDataFolder, FollowsTheXdgRulesAndIgnoresARelativeDataHome)
{
    // Expected folders from the XDG base directory rules: $XDG_DATA_HOME when set to an
    // absolute path, else $HOME/.local/share; relative values are invalid and ignored.
    struct Row {
        const char* name;
        const char* xdg;
        const char* home;
        std::string expected;
    } rows[] = {
        {"absolute data home", "/data/home", "/home/u", "/data/home/caseband"},
        {"absolute data home, no HOME", "/data/home", nullptr, "/data/home/caseband"},
        {"relative data home", "rel/share", "/home/u", "/home/u/.local/share/caseband"},
        {"dot-relative data home", "./share", "/home/u", "/home/u/.local/share/caseband"},
        {"empty data home", "", "/home/u", "/home/u/.local/share/caseband"},
        {"unset data home", nullptr, "/home/u", "/home/u/.local/share/caseband"},
        {"home with trailing separators", nullptr, "/home/u//", "/home/u/.local/share/caseband"},
        {"home is the root", nullptr, "/", "/.local/share/caseband"},
        {"relative home", nullptr, "home/u", ""},
        {"nothing known", nullptr, nullptr, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(UserDataFolder(row.xdg, row.home), row.expected) << row.name;
}

TEST(UserDataFolder, ReadsTheEnvironmentOfTheRunningUser)
{
    // Restores the two variables on every way out.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
        explicit Saved(const char* n) : name(n)
        {
            if (const char* v = std::getenv(n))
                value = v;
        }
        ~Saved()
        {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    } xdg("XDG_DATA_HOME"), home("HOME");

    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_DATA_HOME", "relative/share", 1);
    EXPECT_EQ(UserDataFolder(), "/home/someone/.local/share/caseband");
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(UserDataFolder(), "/srv/data/caseband");
    // Without a usable HOME the account's home folder serves.
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "not/absolute", 1);
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(UserDataFolder(), UserDataFolder(nullptr, account->pw_dir));
    EXPECT_NE(UserDataFolder(), "");
}

}  // namespace
