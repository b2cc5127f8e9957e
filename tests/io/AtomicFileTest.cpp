// The whole-file writer on a real folder: the content and mode of a new file, a replaced
// file's mode kept, no temporary file left behind, the refusals (a folder in the file's
// place, a missing folder, a file marked read-only when asked), links and new folders.
// No Qt.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AtomicFile.h"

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
