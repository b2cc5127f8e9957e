// Reading, formatting and writing the normative data file.
#include "NormativeDataFile.h"

#include "Settings.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t MaxValueLength = 64;  // longest text read as one value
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
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.6g", value);
    std::string printed = buffer;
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
    StoredValueReader reader(f.get());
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
    return hasDigit ? kept : std::string("0");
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
    const std::string content = DataFileContent(entries);
    const std::string temporary = file.string() + ".new";

    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        throw DataFileError(FileErrorMessage(errno, true));

    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw DataFileError(FileErrorMessage(error, true));
    };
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
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw DataFileError(FileErrorMessage(error, true));
    }
}

void DeleteDataFile(const std::filesystem::path& file)
{
    ::unlink(file.c_str());  // unlink never removes a directory
}
