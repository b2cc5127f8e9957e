#pragma once
// The normative data file: one line holding the eight entry texts, each followed by one
// blank, in the folder DataFileFolder chooses. Read once at start-up (the first values
// only, from at most StartupReadLimit bytes), written at every Compute whose entries pass
// their checks, deleted by Clear Data.
// No Qt. Errors carry the runtime's wording ("Invalid numeric input", "File access
// denied", ...) so that they can be shown in the error box as they stand.
#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "NumberText.h"  // FormatStoredValue, the text of a value read back

// The worksheet's input slots; the file keeps one value for each.
inline constexpr std::size_t SlotCount = 8;
using EntryTexts = std::array<std::string, SlotCount>;

// A file or numeric-read error, with the runtime's message.
class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The directory of the running executable, without a trailing separator ("" when the
// executable lies in the root directory).
std::string ProgramDirectory();

// Where an installed copy's marker lies, relative to the program's folder: the install
// step (`cmake --install`, and so the package) puts a file here, at
// <prefix>/share/caseband/installed-copy beside <prefix>/bin/caseband. A build folder or
// a copy of the executable alone has none.
inline constexpr const char* InstalledCopyMarker = "../share/caseband/installed-copy";

// True when `programDirectory` holds an installed copy: the marker above is a regular
// file (symbolic links followed).
bool IsInstalledCopy(const std::string& programDirectory);

// The folder that holds the data file, for everything that touches it (load, save, Clear
// Data). An installed copy always uses `userDataFolder`, the user's own data folder
// (created on the first save), whoever runs it, root included: it never writes beside its
// executable. Any other copy (a build folder, an executable copied or unpacked into a
// folder of the user's) uses the program's own folder whenever the user may create files
// in it and rename them there (write and search permission, a file system mounted
// read-write), and otherwise `userDataFolder`. The file's own permissions play no part: a
// read-only data file in a writable program folder stays the data file, and SaveEntries
// refuses to replace it.
std::string DataFileFolder(const std::string& programDirectory, const std::string& userDataFolder);

// The user's own data folder for the program, as the XDG base directory rules give it:
// `xdgDataHome`/caseband when XDG_DATA_HOME is set to an absolute path, otherwise
// `home`/.local/share/caseband (a relative or empty XDG_DATA_HOME is ignored, as the
// rules ask). `home` must be absolute; "" when it is not (no data folder known).
std::string UserDataFolder(const char* xdgDataHome, const char* home);
// The same for the running user: XDG_DATA_HOME and HOME from the environment, the home
// folder of the user's account entry when HOME is unset or not absolute.
std::string UserDataFolder();

// `directory`, the platform's separator, DataFileName.
std::filesystem::path DataFilePath(const std::string& directory);

// The longest text one value of the file may have.
inline constexpr std::size_t MaxStoredValueLength = 64;
// Start-up reads at most this many bytes of the file; what lies beyond is treated as the
// end of the file. The file the program writes is one short line (at most
// 8 * (MaxStoredValueLength + 1) bytes), so the bound only cuts files made by other means,
// such as a huge file of blanks or zeros.
inline constexpr std::size_t StartupReadLimit = 64 * 1024;

// Reads values one after another from a byte stream as the data file holds them: codes
// 0-32 separate values; end of input, a code 26 or the read limit before a value gives 0;
// a value is at most MaxStoredValueLength characters long and must be a decimal number
// with "." as its point and an optional exponent, else DataFileError("Invalid numeric
// input").
class StoredValueReader {
public:
    explicit StoredValueReader(std::FILE* file, std::size_t limit = StartupReadLimit)
        : file_(file), limit_(limit) {}
    double Next();

private:
    int Get();
    std::FILE* file_;
    std::size_t limit_;
    std::size_t consumed_ = 0;  // bytes taken from the stream
    bool ended_ = false;
    std::optional<int> pending_;
};

// Converts one value's text (no blanks) by the rules above; throws DataFileError.
double ConvertStoredValue(std::string_view text);

// What start-up reads back: the texts for the first slots, in order, and the message of
// the error that stopped the reading (the slots after it stay empty).
struct StoredEntries {
    std::vector<std::string> texts;
    std::optional<std::string> error;
};

// Reads up to `count` values from the file at `file` and formats each with
// FormatStoredValue. No file there: no texts and no error.
StoredEntries LoadStoredEntries(const std::filesystem::path& file, std::size_t count);

// The text written for one entry, so that it reads back into its own slot as the value the
// parser gave it: its blanks left out; "0" for a non-empty entry that holds no digit; and
// for an entry longer than MaxStoredValueLength (only a pasted one can be), the shortest
// text of the same double ("1.2345678901234568E69"), which the reader would otherwise cut
// into two values. Any other entry is written as it stands.
std::string StoredEntryText(std::string_view entry);

// The file's whole content: each stored entry text followed by one blank, no line break.
std::string DataFileContent(const EntryTexts& entries);

// Replaces the file whole (ReplaceFileWhole: a temporary file of a name unique to this
// write in the same folder, synced to disk and renamed over the old one), so that two
// copies saving at once each put one whole line in place and a leftover of any owner never
// blocks a save. A file the user may not write, or one marked read-only (no write
// permission for anyone), is refused with "File access denied". The replaced file keeps
// the old one's permission bits (and owner, where the user may set it); a new file gets
// the user's default mode (0666 less the umask). A missing folder is created (mode 0700).
// Any failure throws DataFileError and leaves the old file as it was, with no temporary
// file left behind.
void SaveEntries(const std::filesystem::path& file, const EntryTexts& entries);

// Deletes the file when one exists there; failures are ignored (Clear Data reports none).
// A directory in its place is left alone.
void DeleteDataFile(const std::filesystem::path& file);
