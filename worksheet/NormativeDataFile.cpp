// Reading, formatting and writing the normative data file.
#include "NormativeDataFile.h"

#include "AtomicFile.h"
#include "NumberText.h"
#include "Settings.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <pwd.h>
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
    // Another user's link in a shared sticky folder is not followed (OpenToRead).
    const int fd = OpenToRead(file.string());
    FilePtr f(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (fd >= 0 && !f)
        ::close(fd);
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
    std::string exact = RoundTripNumber(value);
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

void SaveEntries(const std::filesystem::path& file, const EntryTexts& entries)
{
    // A file marked read-only is the user's wish that it stay as it is, whoever runs the
    // program; the user's data folder is made at the first save.
    ReplaceOptions options;
    options.refuseReadOnly = true;
    options.createFolders = true;
    if (const int error = ReplaceFileWhole(file.string(), DataFileContent(entries), options))
        throw DataFileError(FileErrorMessage(error, true));
}

void DeleteDataFile(const std::filesystem::path& file)
{
    ::unlink(file.c_str());  // unlink never removes a directory
}
