// The whole-file writer on a real folder: the content and mode of a new file, a replaced
// file's mode kept without set-id bits, no temporary file left behind, the refusals (a
// folder in the file's place, a missing folder, a file marked read-only when asked), links
// and new folders; a FIFO and a device written into, never replaced; leftovers of killed
// writes and prints removed, and only those. No Qt.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "PrintLeftovers.h"

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "atomicfile.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        oldMask_ = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(oldMask_);
        fs::remove_all(folder_);
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static mode_t Mode(const std::string& path)
    {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode;
    }

    // The names in the folder, for "nothing else was left behind".
    std::size_t EntryCount() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
    mode_t oldMask_ = 0;
};

// The pid of a process that has ended (a child, waited for): no process has it, unless
// the system reuses it at once, which the tests below do not rely on being impossible but
// which does not happen within a test's run.
pid_t EndedPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(AtomicFileTest, NewFileHasTheContentAndTheDefaultMode)
{
    const std::string path = Path("out.csv");
    const std::string content = std::string("a,b\n1,2\n") + std::string(100000, 'x');
    ASSERT_EQ(ReplaceFileWhole(path, content), 0);
    EXPECT_EQ(Read(path), content);
    EXPECT_EQ(Mode(path) & 07777, 0644U);  // 0666 less the umask 022
    EXPECT_EQ(EntryCount(), 1U);
}

TEST_F(AtomicFileTest, ReplacedFileKeepsItsModeAndIsANewFile)
{
    const std::string path = Path("data.txt");
    ASSERT_EQ(ReplaceFileWhole(path, "old"), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(ReplaceFileWhole(path, "new content"), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(Read(path), "new content");
    EXPECT_EQ(after.st_mode & 07777, 0640U);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_NE(after.st_ino, before.st_ino);  // renamed into place, not rewritten in place
    EXPECT_EQ(EntryCount(), 1U);
}

TEST_F(AtomicFileTest, RefusalsLeaveEverythingAsItWas)
{
    // A folder in the file's place.
    const std::string folder = Path("taken");
    fs::create_directory(folder);
    EXPECT_EQ(ReplaceFileWhole(folder, "x"), EISDIR);
    EXPECT_TRUE(fs::is_directory(folder));
    // A missing folder, not asked to create it.
    EXPECT_EQ(ReplaceFileWhole(Path("missing/out.csv"), "x"), ENOENT);
    // A file marked read-only for everyone, when asked to respect it (even for root).
    const std::string readOnly = Path("readonly.txt");
    ASSERT_EQ(ReplaceFileWhole(readOnly, "kept"), 0);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    ReplaceOptions respect;
    respect.refuseReadOnly = true;
    EXPECT_EQ(ReplaceFileWhole(readOnly, "lost", respect), EACCES);
    EXPECT_EQ(Read(readOnly), "kept");
    EXPECT_EQ(Mode(readOnly) & 07777, 0444U);
    // Nothing but the folder and the read-only file: no temporary file left behind.
    EXPECT_EQ(EntryCount(), 2U);
}

TEST_F(AtomicFileTest, ThroughALinkOrReplacingIt)
{
    const std::string target = Path("target.txt");
    const std::string link = Path("link.txt");
    ASSERT_EQ(ReplaceFileWhole(target, "old"), 0);
    fs::create_symlink(target, link);

    ReplaceOptions through;
    through.throughLink = true;
    ASSERT_EQ(ReplaceFileWhole(link, "via the link", through), 0);
    EXPECT_TRUE(S_ISLNK(Mode(link)));
    EXPECT_EQ(Read(target), "via the link");

    ASSERT_EQ(ReplaceFileWhole(link, "in its place"), 0);
    EXPECT_TRUE(S_ISREG(Mode(link)));
    EXPECT_EQ(Read(link), "in its place");
    EXPECT_EQ(Read(target), "via the link");
}

TEST_F(AtomicFileTest, MissingFoldersAreMadePrivateWhenAsked)
{
    ReplaceOptions make;
    make.createFolders = true;
    const std::string path = Path("a/b/data.txt");
    ASSERT_EQ(ReplaceFileWhole(path, "1 2 3 ", make), 0);
    EXPECT_EQ(Read(path), "1 2 3 ");
    EXPECT_EQ(Mode(Path("a")) & 07777, 0700U);
    EXPECT_EQ(Mode(Path("a/b")) & 07777, 0700U);
}

}  // namespace

TEST_F(AtomicFileTest, ReplacementNeverGainsSetIdOrStickyBits)
{
    // A file with set-user-ID, set-group-ID and sticky bits, replaced directly and through
    // a link (the data file as a link to a program): the new file has the permission bits
    // only.
    const std::string program = Path("program");
    ASSERT_EQ(ReplaceFileWhole(program, "old"), 0);
    ASSERT_EQ(::chmod(program.c_str(), 07755), 0);
    ASSERT_EQ(ReplaceFileWhole(program, "new"), 0);
    EXPECT_EQ(Mode(program) & 07777, 0755U);

    ASSERT_EQ(::chmod(program.c_str(), 04755), 0);
    const std::string link = Path("data.txt");
    fs::create_symlink(program, link);
    ReplaceOptions through;
    through.throughLink = true;
    ASSERT_EQ(ReplaceFileWhole(link, "via the link", through), 0);
    EXPECT_EQ(Read(program), "via the link");
    EXPECT_EQ(Mode(program) & 07777, 0755U);
    // Replacing the link itself takes the bits of the file it named, still without 04000.
    ASSERT_EQ(::chmod(program.c_str(), 04755), 0);
    ASSERT_EQ(ReplaceFileWhole(link, "in its place"), 0);
    EXPECT_TRUE(S_ISREG(Mode(link)));
    EXPECT_EQ(Mode(link) & 07777, 0755U);
}

TEST_F(AtomicFileTest, AFifoIsWrittenIntoNotReplaced)
{
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = Read(fifo); });
    OutputFile out;
    ASSERT_EQ(out.Open(fifo), 0);
    EXPECT_TRUE(out.WritesInPlace());
    EXPECT_EQ(out.Write("a,b\n"), 0);
    EXPECT_EQ(out.Write("1,2\n"), 0);
    EXPECT_EQ(out.Commit(), 0);
    reader.join();
    EXPECT_EQ(received, "a,b\n1,2\n");
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
    EXPECT_EQ(EntryCount(), 1U);
}

TEST_F(AtomicFileTest, ACharacterDeviceIsWrittenIntoNotReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mknod needs root";
    // Made here, so that a fault replaces a device of this folder, not the system's.
    const std::string null = Path("null");
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    ASSERT_EQ(ReplaceFileWhole(null, "label,mean\n"), 0);
    struct stat after {};
    ASSERT_EQ(::stat(null.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, ::makedev(1, 3));
    // /dev/full's twin: the device's own refusal comes back.
    const std::string full = Path("full");
    ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
    EXPECT_EQ(ReplaceFileWhole(full, "x"), ENOSPC);
    EXPECT_TRUE(S_ISCHR(Mode(full)));
    EXPECT_EQ(EntryCount(), 2U);
}

TEST_F(AtomicFileTest, AStreamedReplacementAppearsOnlyAtTheCommit)
{
    const std::string path = Path("table.csv");
    ASSERT_EQ(ReplaceFileWhole(path, "old"), 0);
    {
        OutputFile out;
        ASSERT_EQ(out.Open(path), 0);
        EXPECT_FALSE(out.WritesInPlace());
        EXPECT_EQ(out.Write("row 1\n"), 0);
        EXPECT_EQ(Read(path), "old");
        EXPECT_EQ(EntryCount(), 2U);  // the file and the temporary file
        // Abandoned (destroyed without a commit): the old file stays, nothing is left.
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(EntryCount(), 1U);
    OutputFile out;
    ASSERT_EQ(out.Open(path), 0);
    EXPECT_EQ(out.Write("row 1\n"), 0);
    EXPECT_EQ(out.Write("row 2\n"), 0);
    EXPECT_EQ(Read(path), "old");
    ASSERT_EQ(out.Commit(), 0);
    EXPECT_EQ(Read(path), "row 1\nrow 2\n");
    EXPECT_EQ(EntryCount(), 1U);
}

struct TemporaryName {
    const char* name;
    bool ours;
    long pid;
};

TEST(TemporaryNames, OnlyThePatternOfThisWriterForThisTarget)
{
    const TemporaryName cases[] = {
        {".caseband.txt.1234-0123abcd.tmp", true, 1234},
        {".caseband.txt.7-ffffffff.tmp", true, 7},
        {"caseband.txt.1234-0123abcd.tmp", false, 0},     // not hidden
        {".caseband.txt.1234-0123abc.tmp", false, 0},      // seven hex digits
        {".caseband.txt.1234-0123abcg.tmp", false, 0},     // not hex
        {".caseband.txt.1234-0123ABCD.tmp", false, 0},     // this writer writes lower case
        {".caseband.txt.-0123abcd.tmp", false, 0},         // no pid
        {".caseband.txt.0-0123abcd.tmp", false, 0},        // pid 0
        {".caseband.txt.1234-0123abcd.tmp~", false, 0},
        {".other.txt.1234-0123abcd.tmp", false, 0},        // another target
        {".caseband.txt.x.1234-0123abcd.tmp", false, 0},
    };
    for (const TemporaryName& c : cases) {
        long pid = 0;
        EXPECT_EQ(IsTemporaryNameOf(c.name, "caseband.txt", pid), c.ours) << c.name;
        if (c.ours) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }
}

TEST_F(AtomicFileTest, LeftoversOfEndedWritesAreRemovedAtTheNextSave)
{
    const std::string ended = std::to_string(EndedPid());
    const std::string alive = std::to_string(::getppid());  // our parent runs
    const std::string deadLeftover = Path(".out.csv." + ended + "-0123abcd.tmp");
    const std::string liveWrite = Path(".out.csv." + alive + "-0123abcd.tmp");
    const std::string otherTarget = Path(".other.csv." + ended + "-0123abcd.tmp");
    const std::string notOurs = Path(".out.csv." + ended + "-0123abcd.tmp.keep");
    const std::string linkLeftover = Path(".out.csv." + ended + "-aaaaaaaa.tmp");
    const std::string folderLeftover = Path(".out.csv." + ended + "-bbbbbbbb.tmp");
    for (const std::string& f : {deadLeftover, liveWrite, otherTarget, notOurs})
        ASSERT_EQ(ReplaceFileWhole(f, "partial"), 0);
    fs::create_symlink(otherTarget, linkLeftover);
    fs::create_directory(folderLeftover);

    ASSERT_EQ(ReplaceFileWhole(Path("out.csv"), "table"), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(deadLeftover)));
    for (const std::string& f : {liveWrite, otherTarget, notOurs, linkLeftover, folderLeftover})
        EXPECT_TRUE(fs::exists(fs::symlink_status(f))) << f;
    EXPECT_EQ(Read(Path("out.csv")), "table");
}

TEST_F(AtomicFileTest, LeftoverPrintFoldersOfEndedProcessesAreRemoved)
{
    long pid = 0;
    EXPECT_TRUE(IsPrintFolderName(PrintFolderPrefix(4321) + "aZ09xy", pid));
    EXPECT_EQ(pid, 4321);
    for (const char* name : {"caseband-print.4321-aZ09x", "caseband-print.4321-aZ09xyz", "caseband-print.-aZ09xy",
                             "caseband-print.4321-aZ.9xy", "other-print.4321-aZ09xy", "caseband-print.4321aZ09xy"})
        EXPECT_FALSE(IsPrintFolderName(name, pid)) << name;

    const std::string ended = std::to_string(EndedPid());
    const std::string alive = std::to_string(::getppid());
    const auto jobFolder = [&](const std::string& pidText, const char* suffix) {
        const std::string folder = Path("caseband-print." + pidText + "-" + suffix);
        fs::create_directory(folder);
        EXPECT_EQ(ReplaceFileWhole(folder + "/" + std::string(PrintJobFileName), "%PDF report"), 0);
        return folder;
    };
    const std::string leftover = jobFolder(ended, "abcDEF");
    const std::string running = jobFolder(alive, "abcDEF");
    const std::string withMore = jobFolder(ended, "ghiJKL");
    ASSERT_EQ(ReplaceFileWhole(withMore + "/notes.txt", "not ours"), 0);

    EXPECT_EQ(RemoveLeftoverPrintFolders(folder_.string()), 1);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(running + "/" + std::string(PrintJobFileName)));
    // A folder that holds anything else stays, with that file; only the job file went.
    EXPECT_TRUE(fs::exists(withMore + "/notes.txt"));
    EXPECT_FALSE(fs::exists(withMore + "/" + std::string(PrintJobFileName)));
}

TEST_F(AtomicFileTest, ALongLegalNameHasATemporaryNameBesideIt)
{
    // A name of 255 bytes and one of 244: the temporary name is cut to fit, the write
    // succeeds, nothing is left behind, and a killed write's leftover of that name is still
    // known as one.
    for (const std::size_t length : {244UL, 255UL}) {
        const std::string name = std::string(length - 4, 'n') + ".csv";
        const std::string path = Path(name);
        ASSERT_EQ(ReplaceFileWhole(path, "table"), 0) << length;
        EXPECT_EQ(Read(path), "table");
        ASSERT_EQ(ReplaceFileWhole(path, "again"), 0) << length;
        EXPECT_EQ(Read(path), "again");
        EXPECT_EQ(EntryCount(), 1U);
        fs::remove(path);
    }
    const std::string target = std::string(251, 'n') + ".csv";
    const std::string ended = std::to_string(EndedPid());
    std::string leftover(1, '.');
    leftover += target.substr(0, 255 - 1 - (1 + ended.size() + 1 + 8 + 4));
    leftover += "." + ended + "-0123abcd.tmp";
    ASSERT_EQ(leftover.size(), 255U);
    long pid = 0;
    EXPECT_TRUE(IsTemporaryNameOf(leftover, target, pid));
    EXPECT_EQ(std::to_string(pid), ended);
    // Two long names alike in their first 230 bytes share their cut: a dead write's leftover
    // of either is removed by the next write of either, which loses nothing.
    EXPECT_TRUE(IsTemporaryNameOf(leftover, target + "x", pid));
    EXPECT_FALSE(IsTemporaryNameOf(leftover, "x" + target, pid));
    ASSERT_EQ(ReplaceFileWhole(Path(leftover), "partial"), 0);
    ASSERT_EQ(ReplaceFileWhole(Path(target), "table"), 0);
    EXPECT_FALSE(fs::exists(Path(leftover)));
}

TEST_F(AtomicFileTest, AReadOnlyFileIsRefusedWhoeverWrites)
{
    // The default: root too is refused a file marked 0444; the file and folder stay as they were.
    const std::string readOnly = Path("readonly.csv");
    ASSERT_EQ(ReplaceFileWhole(readOnly, "kept"), 0);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    EXPECT_EQ(ReplaceFileWhole(readOnly, "lost"), EACCES);
    ReplaceOptions through;
    through.throughLink = true;
    fs::create_symlink(readOnly, Path("link.csv"));
    EXPECT_EQ(ReplaceFileWhole(Path("link.csv"), "lost", through), EACCES);
    EXPECT_EQ(Read(readOnly), "kept");
    EXPECT_EQ(EntryCount(), 2U);
}

// Links in a sticky folder anyone may write to (as /tmp is): another user's link is never
// followed, neither to a file nor to a device, whether the write goes through the link or
// replaces it; the user's own link and the folder owner's are, as the kernel's rule says.
TEST_F(AtomicFileTest, AnotherUsersLinkInASharedStickyFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link another owner";
    const std::string shared = Path("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string victim = Path("victim.txt");
    ASSERT_EQ(ReplaceFileWhole(victim, "precious"), 0);
    const uid_t other = 4242;
    ReplaceOptions through;
    through.throughLink = true;
    const auto plant = [&](const std::string& name, const std::string& to, uid_t owner) {
        const std::string link = shared + "/" + name;
        fs::create_symlink(to, link);
        EXPECT_EQ(::lchown(link.c_str(), owner, owner), 0);
        return link;
    };
    // Another user's link, to a file and to a device; and a chain through the user's own
    // link to another user's.
    const std::string toFile = plant("out.csv", victim, other);
    const std::string toDevice = plant("dev.csv", "/dev/null", other);
    const std::string foreignHop = plant("hop", victim, other);
    const std::string chain = plant("chain.csv", foreignHop, 0);
    for (const std::string& link : {toFile, toDevice, chain}) {
        EXPECT_EQ(ReplaceFileWhole(link, "redirected", through), EACCES) << link;
        EXPECT_EQ(ReplaceFileWhole(link, "redirected"), EACCES) << link;
        EXPECT_TRUE(S_ISLNK(Mode(link))) << link;
    }
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_TRUE(S_ISCHR(Mode("/dev/null")));

    // The user's own link, and a link of the folder's owner, are followed.
    const std::string own = plant("own.csv", victim, 0);
    ASSERT_EQ(ReplaceFileWhole(own, "mine", through), 0);
    EXPECT_EQ(Read(victim), "mine");
    ASSERT_EQ(::chown(shared.c_str(), other, other), 0);
    ASSERT_EQ(ReplaceFileWhole(toFile, "the folder owner's link", through), 0);
    EXPECT_EQ(Read(victim), "the folder owner's link");

    // Outside a sticky folder anyone may write to, any link is followed.
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    const std::string plain = Path("plain.csv");
    fs::create_symlink(victim, plain);
    ASSERT_EQ(::lchown(plain.c_str(), other, other), 0);
    ASSERT_EQ(ReplaceFileWhole(plain, "not shared", through), 0);
    EXPECT_EQ(Read(victim), "not shared");
}
