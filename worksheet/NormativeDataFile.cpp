// Reading, formatting and writing the normative data file.
#include "NormativeDataFile.h"

#include "Settings.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t MaxValueLength = MaxStoredValueLength;
constexpr int EndOfFileMark = 26;           // Ctrl-Z ends a text file
constexpr int LastSeparatorCode = 32;       // codes 0..32 separate values

const char* const InvalidNumericInput = "Invalid numeric input";

// The runtime's wording for an operating-system error number.
std::string FileErrorMessage(int error, bool writing)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "File not found";
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Disk full";
    default:
        return writing ? "Disk write error" : "Disk read error";
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A "C" locale object, so that conversions never follow the user's separator.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ProgramDirectory()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    std::string dir = exe.parent_path().string();
    while (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    return dir;
}

bool IsInstalledCopy(const std::string& programDirectory)
{
    if (programDirectory.empty())
        return false;
    const std::string marker = programDirectory + "/" + InstalledCopyMarker;
    struct stat info {};
    return ::stat(marker.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string DataFileFolder(const std::string& programDirectory, const std::string& userDataFolder)
{
    // An installed copy's folder is shared by every user (and writable by root): never a
    // place for one user's data, even when no user folder is known (a save there then
    // reports its own error).
    if (IsInstalledCopy(programDirectory))
        return userDataFolder;
    if (userDataFolder.empty())
        return programDirectory;  // nowhere else to go; a save there reports its own error
    if (programDirectory.empty())
        return userDataFolder;
    // Creating the temporary file and renaming it over the old one need write and search
    // permission on the folder; access() also answers EROFS for a read-only mount, root
    // included.
    struct stat info {};
    const bool folder = ::stat(programDirectory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (folder && ::faccessat(AT_FDCWD, programDirectory.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return programDirectory;
    return userDataFolder;
}

std::string UserDataFolder(const char* xdgDataHome, const char* home)
{
    if (xdgDataHome && xdgDataHome[0] == '/')
        return std::string(xdgDataHome) + "/caseband";
    if (home && home[0] == '/') {
        std::string folder = home;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (folder == "/")
            folder.clear();
        return folder + "/.local/share/caseband";
    }
    return {};
}

std::string UserDataFolder()
{
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* account = ::getpwuid(::geteuid());
        home = account ? account->pw_dir : nullptr;
    }
    return UserDataFolder(std::getenv("XDG_DATA_HOME"), home);
}

std::filesystem::path DataFilePath(const std::string& directory)
{
    std::string path = directory;
    path += std::filesystem::path::preferred_separator;
    path += DataFileName;
    return path;
}

int StoredValueReader::Get()
{
    if (pending_) {
        const int c = *pending_;
        pending_.reset();
        return c;
    }
    if (ended_)
        return EOF;
    if (consumed_ >= limit_) {
        ended_ = true;  // what lies beyond the bound counts as the end of the file
        return EOF;
    }
    ++consumed_;
    const int c = std::getc(file_);
    if (c == EOF) {
        if (std::ferror(file_))
            throw DataFileError(FileErrorMessage(errno, false));
        ended_ = true;
    } else if (c == EndOfFileMark) {
        ended_ = true;
        return EOF;
    }
    return c;
}

double StoredValueReader::Next()
{
    int c = Get();
    while (c != EOF && c <= LastSeparatorCode)
        c = Get();
    if (c == EOF)
        return 0;
    std::string text;
    while (c != EOF && c > LastSeparatorCode && text.size() < MaxValueLength) {
        text += static_cast<char>(c);
        c = Get();
    }
    if (c != EOF && c > LastSeparatorCode)
        pending_ = c;  // the 65th character starts the next value
    return ConvertStoredValue(text);
}

double ConvertStoredValue(std::string_view text)
{
    // [+-] digits [. digits] [(E|e) [+-] digit digits], with at least one digit in the
    // mantissa.
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissaDigits = 0;
    while (i < n && IsDigit(text[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        throw DataFileError(InvalidNumericInput);
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < n && IsDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            throw DataFileError(InvalidNumericInput);
    }
    if (i != n)
        throw DataFileError(InvalidNumericInput);

    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, CLocale());
    if (end != copy.c_str() + copy.size())
        throw DataFileError(InvalidNumericInput);
    if (std::isinf(value))
        throw DataFileError("Floating point overflow");
    return value;  // an underflow reads as the nearest representable value (0 or subnormal)
}

std::string FormatStoredValue(double value)
{
    // to_chars with a precision prints as printf's "%.6g" does in the C locale: the point
    // is "." whatever the user's locale, so the entry parser accepts what is shown.
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    std::string printed(buffer, r.ptr);
    const std::size_t e = printed.find_first_of("eE");
    if (e == std::string::npos)
        return printed;
    std::string result = printed.substr(0, e) + "E";
    std::size_t i = e + 1;
    if (i < printed.size() && printed[i] == '-')
        result += '-';
    if (i < printed.size() && (printed[i] == '-' || printed[i] == '+'))
        ++i;
    while (i + 1 < printed.size() && printed[i] == '0')
        ++i;
    result += printed.substr(i);
    return result;
}

StoredEntries LoadStoredEntries(const std::filesystem::path& file, std::size_t count)
{
    StoredEntries loaded;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return loaded;  // first start: nothing saved yet
        loaded.error = FileErrorMessage(errno, false);
        return loaded;
    }
    if (!S_ISREG(info.st_mode)) {
        // A directory, a pipe or a device in the file's place: never read (a pipe would
        // block start-up, a device of zeros would never end).
        loaded.error = FileErrorMessage(EISDIR, false);
        return loaded;
    }
    errno = 0;
    FilePtr f(std::fopen(file.c_str(), "rb"));
    if (!f) {
        loaded.error = FileErrorMessage(errno, false);
        return loaded;
    }
    // Reads beyond the bound never happen: a value in progress ends there.
    StoredValueReader reader(f.get(), StartupReadLimit);
    try {
        for (std::size_t slot = 0; slot < count; ++slot)
            loaded.texts.push_back(FormatStoredValue(reader.Next()));
    } catch (const DataFileError& e) {
        loaded.error = e.what();
    }
    return loaded;
}

std::string StoredEntryText(std::string_view entry)
{
    if (entry.empty())
        return {};
    std::string kept;
    bool hasDigit = false;
    for (char c : entry) {
        if (c == ' ')
            continue;
        hasDigit = hasDigit || IsDigit(c);
        kept += c;
    }
    if (!hasDigit)
        return "0";
    if (kept.size() <= MaxValueLength)
        return kept;
    // Too long for one value of the file: the same double in its shortest exact form (at
    // most 24 characters), which reads back bit for bit. Converted by strtod, not
    // from_chars: a value below the smallest double reads as the nearest one (0 for
    // "0.<400 zeros>17"), as the entries read it, instead of being refused as out of range.
    char* end = nullptr;
    const double value = strtod_l(kept.c_str(), &end, CLocale());
    if (end != kept.c_str() + kept.size() || !std::isfinite(value))
        return kept;  // not a number the entries accept; the reader reports it at start-up
    char buffer[64];
    const std::to_chars_result w = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string exact(buffer, w.ptr);
    for (char& c : exact)
        if (c == 'e')
            c = 'E';
    return exact;
}

std::string DataFileContent(const EntryTexts& entries)
{
    std::string content;
    for (const std::string& entry : entries) {
        content += StoredEntryText(entry);
        content += ' ';
    }
    return content;
}

namespace {

// Creates the missing folders of `folder`, each with mode 0700 (a user's data folder).
void CreateFolders(const std::filesystem::path& folder)
{
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            throw DataFileError(FileErrorMessage(errno, true));
    }
}

// A temporary file beside `file`, of a name no other write uses, opened for writing with
// `mode` (less the umask). Returns its descriptor and sets `path`; throws on failure.
int CreateTemporary(const std::filesystem::path& file, mode_t mode, std::string& path)
{
    std::random_device entropy;
    // ".caseband.txt.<pid>-<random>.tmp": hidden, and never the name of another write.
    std::string stem = file.parent_path().string();
    if (!stem.empty() && stem.back() != '/')
        stem += '/';
    stem += '.';
    stem += file.filename().string();
    stem += '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%ld-%08x.tmp", static_cast<long>(::getpid()), entropy());
        path = stem + suffix;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            throw DataFileError(FileErrorMessage(errno, true));
    }
    throw DataFileError(FileErrorMessage(EEXIST, true));
}

}  // namespace

void SaveEntries(const std::filesystem::path& file, const EntryTexts& entries)
{
    const std::string content = DataFileContent(entries);

    // 1. The old file: one the user may not write, or one marked read-only for everyone, is
    //    not replaced. Its permission bits (and owner) pass to the new file.
    struct stat old {};
    const bool replacing = ::stat(file.c_str(), &old) == 0;
    if (replacing) {
        if (S_ISDIR(old.st_mode))
            throw DataFileError(FileErrorMessage(EISDIR, true));
        if ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
            throw DataFileError(FileErrorMessage(EACCES, true));
    } else if (errno != ENOENT) {
        throw DataFileError(FileErrorMessage(errno, true));
    } else if (::access(file.parent_path().c_str(), F_OK) != 0 && errno == ENOENT) {
        CreateFolders(file.parent_path());  // the user's data folder, at the first save
    }

    // 2. A temporary file of its own: private (0600) until it takes the old file's bits;
    //    a new file has the user's default mode from the start.
    std::string temporary;
    const int fd = CreateTemporary(file, replacing ? 0600 : 0666, temporary);
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw DataFileError(FileErrorMessage(error, true));
    };
    if (replacing) {
        // The old owner where the user may set it (root may; an ordinary user keeps the
        // file as their own), then the old bits (after the owner: a change of owner clears
        // the set-id bits). A file system that keeps neither (FAT) refuses both; the file
        // then stays private (0600), never wider than the old one.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        [[maybe_unused]] const int moded = ::fchmod(fd, old.st_mode & 07777);
    }

    // 3. The line, every byte of it on the disk before the rename.
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (n == 0)
            fail(ENOSPC);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw DataFileError(FileErrorMessage(error, true));
    }

    // 4. The rename puts the whole new line in place of the whole old one.
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw DataFileError(FileErrorMessage(error, true));
    }
    // The folder's entry on the disk too; a folder that cannot be synced changes nothing
    // the user can see.
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void DeleteDataFile(const std::filesystem::path& file)
{
    ::unlink(file.c_str());  // unlink never removes a directory
}
