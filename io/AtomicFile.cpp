#include "AtomicFile.h"

#include "ProcessIds.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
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

// The longest name of a folder entry.
constexpr std::size_t NameMax = 255;

// ".<name>.<pid>-<8 hex digits>.tmp", the name cut short at its end where the whole would be
// longer than a folder entry may be: a legal name always has a temporary name beside it.
std::string TemporaryName(std::string_view target, long pid, unsigned random)
{
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%ld-%08x.tmp", pid, random);
    const std::size_t room = NameMax - 1 - std::char_traits<char>::length(suffix);
    std::string name(1, '.');
    name.append(target.substr(0, room));
    name.append(suffix);
    return name;
}

// A temporary file beside `target` (TemporaryName): hidden, and never the name of another
// write, so two writers at once and a leftover of any owner never collide; the pid tells a
// later write whether the writer is still running (RemoveLeftoverTemporaries). Returns its
// descriptor (or -1 with `error` set) and sets `path`.
int CreateTemporary(const std::string& target, mode_t mode, std::string& path, int& error)
{
    std::random_device entropy;
    std::string folder = ParentFolder(target);
    if (folder.back() != '/')
        folder += '/';
    const std::string name = FileName(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + TemporaryName(name, static_cast<long>(::getpid()), entropy());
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

// Whether the kernel's rule for links in shared folders (fs.protected_symlinks) lets this
// user follow the link `link` describes, found in `folder`: not in a sticky folder anyone
// may write to (such as /tmp), unless the link is the user's own or its folder owner's.
bool MayFollowLink(const struct stat& link, const std::string& folder)
{
    struct stat shared {};
    if (::stat(folder.c_str(), &shared) != 0)
        return false;
    const bool stickyAndOpen = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0;
    return !stickyAndOpen || link.st_uid == ::geteuid() || link.st_uid == shared.st_uid;
}

// The file `path` names when its links are followed one by one, each under MayFollowLink:
// 0 and `resolved` set (a name that does not exist yet is resolved too), EACCES for a link
// the rule does not let the user follow, ELOOP for too many links.
int ResolveLinks(const std::string& path, std::string& resolved)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            resolved = current;
            return 0;
        }
        const std::string folder = ParentFolder(current);
        if (!MayFollowLink(info, folder))
            return EACCES;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        if (n < 0)
            return errno;
        const std::string to(target, static_cast<std::size_t>(n));
        current = !to.empty() && to.front() == '/' ? to : (folder == "/" ? "/" : folder + "/") + to;
    }
    return ELOOP;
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

int OpenToRead(const std::string& path)
{
    std::string resolved;
    if (const int error = ResolveLinks(path, resolved)) {
        errno = error;
        return -1;
    }
    return ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
}

bool NamesOpenFile(const std::string& path, int fd)
{
    struct stat named {};
    return ::stat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && SameFile(fd, named);
}

bool IsTemporaryNameOf(std::string_view name, std::string_view target, long& pid)
{
    // From the end: ".tmp", 8 hex digits, "-", the pid's digits, "."; then the name must be
    // the one TemporaryName gives for that pid and those digits.
    if (name.size() < 1 + 1 + 1 + 1 + 8 + 4 || !name.ends_with(".tmp"))
        return false;
    const std::string_view hex = name.substr(name.size() - 12, 8);
    if (!std::all_of(hex.begin(), hex.end(), IsHexDigit) || name[name.size() - 13] != '-')
        return false;
    const std::size_t dot = name.rfind('.', name.size() - 14);
    if (dot == std::string_view::npos || dot == 0)
        return false;
    long value = 0;
    std::string_view rest;
    if (!SplitProcessId(name.substr(dot + 1), value, rest) || rest.size() != 12)
        return false;
    const unsigned random = static_cast<unsigned>(std::stoul(std::string(hex), nullptr, 16));
    if (name != TemporaryName(target, value, random))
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
    // A link is followed only where the kernel's rule for shared folders would follow it:
    // another user's link in /tmp never redirects the write (nor reaches a device).
    std::string linked;
    if (isLink)
        if (const int error = ResolveLinks(requested, linked))
            return error;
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
    const std::string path = options.throughLink && isLink ? linked : requested;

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
