#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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
// of another write, so two writers at once and a leftover of any owner never collide.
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

}  // namespace

int ReplaceFileWhole(const std::string& requested, std::string_view bytes, const ReplaceOptions& options)
{
    // 0. The file a link names, when the link is to stay.
    std::string path = requested;
    if (options.throughLink) {
        char resolved[PATH_MAX];
        struct stat link {};
        if (::lstat(requested.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            if (::realpath(requested.c_str(), resolved) != nullptr)
                path = resolved;
            else if (errno != ENOENT)
                return errno;
        }
    }

    // 1. The old file: one the user may not write (or, when asked, one marked read-only for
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

    // 2. A temporary file of its own: private (0600) until it takes the old file's bits;
    //    a new file has the user's default mode from the start.
    std::string temporary;
    int error = 0;
    const int fd = CreateTemporary(path, replacing ? 0600 : 0666, temporary, error);
    if (fd < 0)
        return error;
    if (replacing) {
        // The old owner where the user may set it (root may; an ordinary user keeps the
        // file as their own), then the old bits (after the owner: a change of owner clears
        // the set-id bits). A file system that keeps neither (FAT) refuses both; the file
        // then stays private (0600), never wider than the old one.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        [[maybe_unused]] const int moded = ::fchmod(fd, old.st_mode & 07777);
    }

    // 3. Every byte on the disk before the rename.
    error = WriteAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }

    // 4. The rename puts the whole new content in place of the whole old one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    // The folder's entry on the disk too; a folder that cannot be synced changes nothing
    // the user can see.
    const int folder = ::open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}
