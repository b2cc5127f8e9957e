/*
 * Builds and recognises the names of print folders, and sweeps away those whose process has ended.
 * The sweep puts each directory entry through the name test, then the type and owner check, then
 * the process check, and an entry failing one is skipped while the scan goes on.
 */
#include "PrintLeftovers.h"

#include "ProcessIds.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view Stem = "caseband-print.";

bool IsLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string PrintFolderPrefix(long pid)
{
    return std::string(Stem) + std::to_string(pid) + "-";
}

bool IsPrintFolderName(std::string_view name, long& pid)
{
    if (name.substr(0, Stem.size()) != Stem)
        return false;
    long value = 0;
    std::string_view rest;
    // "caseband-print.412-aB3xY9" gives value 412 and rest "aB3xY9"; a tail of five or seven
    // characters is refused.
    if (!SplitProcessId(name.substr(Stem.size()), value, rest) || rest.size() != 6)
        return false;
    for (const char c : rest)
        if (!IsLetterOrDigit(c))
            return false;
    pid = value;
    return true;
}

int RemoveLeftoverPrintFolders(const std::string& temporaryFolder)
{
    DIR* dir = ::opendir(temporaryFolder.c_str());
    if (dir == nullptr)
        return 0;
    const int dirFd = ::dirfd(dir);
    const std::string jobFile(PrintJobFileName);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        long pid = 0;
        if (!IsPrintFolderName(entry->d_name, pid))
            continue;
        struct stat info {};
        // The entry itself is examined, not what a link points to, so a symbolic link with a
        // matching name is skipped.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        if (!ProcessIsGone(pid))
            continue;
        const int folder = ::openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        struct stat job {};
        // Looked up through the open folder, so renaming the folder meanwhile cannot redirect the
        // deletion.
        if (::fstatat(folder, jobFile.c_str(), &job, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(job.st_mode) &&
            job.st_uid == ::geteuid())
            ::unlinkat(folder, jobFile.c_str(), 0);
        ::close(folder);
        // Removal fails on a folder that is not empty, which keeps other content and leaves the
        // count alone.
        if (::unlinkat(dirFd, entry->d_name, AT_REMOVEDIR) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
