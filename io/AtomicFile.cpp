#include "AtomicFile.h"

#include "ProcessIds.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ParentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string FileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates the missing folders on the way to `folder`, each with mode 0700 (a user's data
// folder). 0 or the errno of the first folder that could not be made.
int CreateFolders(const std::string& folder)
{
    std::string partial;
    std::size_t from = 0;
    while (from <= folder.size()) {
        const std::size_t slash = folder.find('/', from);
        const std::size_t end = slash == std::string::npos ? folder.size() : slash;
        partial = folder.substr(0, end);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    return 0;
}

// A temporary file beside `target`, ".<name>.<pid>-<random>.tmp": hidden, and never the name
// of another write, so two writers at once and a leftover of any owner never collide; the
// pid tells a later write whether the writer is still running (RemoveLeftoverTemporaries).
// Returns its descriptor (or -1 with `error` set) and sets `path`.
int CreateTemporary(const std::string& target, mode_t mode, std::string& path, int& error)
{
    std::random_device entropy;
    std::string stem = ParentFolder(target);
    if (stem.back() != '/')
        stem += '/';
    stem += '.';
    stem += FileName(target);
    stem += '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%ld-%08x.tmp", static_cast<long>(::getpid()), entropy());
        path = stem + suffix;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

// True when `fd` is open on the same file as `info` describes.
bool SameFile(int fd, const struct stat& info)
{
    struct stat open {};
    return ::fstat(fd, &open) == 0 && open.st_dev == info.st_dev && open.st_ino == info.st_ino;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

// Every byte, unbuffered; a short write is followed by a write of the rest, which then
// reports the reason (ENOSPC for a full disk). 0 or the errno.
int WriteAll(int fd, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

bool IsTemporaryNameOf(std::string_view name, std::string_view target, long& pid)
{
    // ".<target>.<digits>-<8 hex>.tmp"
    if (name.size() < target.size() + 2 || name[0] != '.' || name.substr(1, target.size()) != target ||
        name[1 + target.size()] != '.')
        return false;
    long value = 0;
    std::string_view rest;
    if (!SplitProcessId(name.substr(target.size() + 2), value, rest))
        return false;
    if (rest.size() != 8 + 4 || rest.substr(8) != ".tmp")
        return false;
    for (std::size_t i = 0; i < 8; ++i)
        if (!IsHexDigit(rest[i]))
            return false;
    pid = value;
    return true;
}

int RemoveLeftoverTemporaries(const std::string& folder, std::string_view target)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        long pid = 0;
        if (!IsTemporaryNameOf(entry->d_name, target, pid))
            continue;
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        // A process that still runs (or one we may not signal: EPERM) keeps its file.
        if (!ProcessIsGone(pid))
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool OutputFile::IsTerminal() const
{
    return fd_ >= 0 && ::isatty(fd_) == 1;
}

OutputFile::~OutputFile()
{
    Abandon();
}

int OutputFile::Open(const std::string& requested, const ReplaceOptions& options)
{
    Abandon();

    // 0. The file standard output or standard error already writes to, named through a
    //    link (/dev/stdout, /dev/fd/1): written into through that descriptor, at its place
    //    (a pipe, a terminal, the file a shell opened with > or >>).
    struct stat link {};
    struct stat named {};
    const bool isLink = ::lstat(requested.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    const bool exists = ::stat(requested.c_str(), &named) == 0;
    if (isLink && exists) {
        for (const int standard : {STDOUT_FILENO, STDERR_FILENO}) {
            if (SameFile(standard, named)) {
                fd_ = standard;
                ownFd_ = false;
                inPlace_ = true;
                return 0;
            }
        }
    }
    // 1. Anything but a regular file or a folder (a device, a FIFO, a socket): written into.
    if (exists && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
        const int fd = ::open(requested.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        fd_ = fd;
        ownFd_ = true;
        inPlace_ = true;
        return 0;
    }

    // 2. The file a link names, when the link is to stay.
    std::string path = requested;
    if (options.throughLink && isLink) {
        char resolved[PATH_MAX];
        if (::realpath(requested.c_str(), resolved) != nullptr)
            path = resolved;
        else if (errno != ENOENT)
            return errno;
    }

    // 3. The old file: one the user may not write (or, when asked, one marked read-only for
    //    everyone) is not replaced. Its permission bits (and owner) pass to the new file.
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing) {
        if (S_ISDIR(old.st_mode))
            return EISDIR;
        if ((options.refuseReadOnly && (old.st_mode & 0222) == 0) ||
            ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return EACCES;
    } else if (errno != ENOENT) {
        return errno;
    } else if (options.createFolders) {
        const std::string folder = ParentFolder(path);
        if (::access(folder.c_str(), F_OK) != 0 && errno == ENOENT)
            if (const int error = CreateFolders(folder))
                return error;
    }

    // 4. What earlier writes to this name left behind when they were killed.
    RemoveLeftoverTemporaries(ParentFolder(path), FileName(path));

    // 5. A temporary file of its own: private (0600) until it takes the old file's bits;
    //    a new file has the user's default mode from the start.
    std::string temporary;
    int error = 0;
    const int fd = CreateTemporary(path, replacing ? 0600 : 0666, temporary, error);
    if (fd < 0)
        return error;
    if (replacing) {
        // The old owner where the user may set it (root may; an ordinary user keeps the
        // file as their own), then the old permission bits without set-user-ID, set-group-ID
        // and sticky: a replacement never makes a program run as someone else. A file
        // system that keeps neither (FAT) refuses both; the file then stays private (0600),
        // never wider than the old one.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        [[maybe_unused]] const int moded = ::fchmod(fd, old.st_mode & 0777);
    }
    fd_ = fd;
    ownFd_ = true;
    inPlace_ = false;
    path_ = path;
    temporary_ = temporary;
    return 0;
}

int OutputFile::Write(std::string_view bytes)
{
    if (fd_ < 0)
        return EBADF;
    return WriteAll(fd_, bytes);
}

int OutputFile::Commit()
{
    if (fd_ < 0)
        return EBADF;
    if (inPlace_) {
        int error = 0;
        if (ownFd_ && ::close(fd_) != 0)
            error = errno;
        fd_ = -1;
        return error;
    }

    // Every byte on the disk before the rename.
    int error = 0;
    if (::fsync(fd_) != 0)
        error = errno;
    if (::close(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    if (error != 0) {
        Abandon();
        return error;
    }

    // The rename puts the whole new content in place of the whole old one.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = errno;
        Abandon();
        return error;
    }
    temporary_.clear();
    // The folder's entry on the disk too; a folder that cannot be synced changes nothing
    // the user can see.
    const int folder = ::open(ParentFolder(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

void OutputFile::Abandon()
{
    if (fd_ >= 0 && ownFd_)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

int ReplaceFileWhole(const std::string& path, std::string_view bytes, const ReplaceOptions& options)
{
    OutputFile file;
    if (const int error = file.Open(path, options))
        return error;
    if (const int error = file.Write(bytes)) {
        file.Abandon();
        return error;
    }
    return file.Commit();
}
