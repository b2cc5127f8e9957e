#pragma once
// The normative data file: one line holding the eight entry texts, each followed by one
// blank, in the program's directory. Read once at start-up (the first values only),
// written at every Compute whose entries pass their checks, deleted by Clear Data.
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

// `directory`, the platform's separator, DataFileName.
std::filesystem::path DataFilePath(const std::string& directory);

// Reads values one after another from a byte stream as the data file holds them: codes
// 0-32 separate values; end of input or a code 26 before a value gives 0; a value is at
// most 64 characters long and must be a decimal number with "." as its point and an
// optional exponent, else DataFileError("Invalid numeric input").
class StoredValueReader {
public:
    explicit StoredValueReader(std::FILE* file) : file_(file) {}
    double Next();

private:
    int Get();
    std::FILE* file_;
    bool ended_ = false;
    std::optional<int> pending_;
};

// Converts one value's text (no blanks) by the rules above; throws DataFileError.
double ConvertStoredValue(std::string_view text);

// "%1.6g" in the user's locale, with the exponent written as E, no plus sign and no
// leading zeros: 1234567 -> "1.23457E6", 0.00001 -> "1E-5".
std::string FormatStoredValue(double value);

// What start-up reads back: the texts for the first slots, in order, and the message of
// the error that stopped the reading (the slots after it stay empty).
struct StoredEntries {
    std::vector<std::string> texts;
    std::optional<std::string> error;
};

// Reads up to `count` values from the file at `file` and formats each with
// FormatStoredValue. No file there: no texts and no error.
StoredEntries LoadStoredEntries(const std::filesystem::path& file, std::size_t count);

// The text written for one entry: its blanks left out, and "0" for a non-empty entry that
// holds no digit, so that it reads back into its own slot as the value the parser gave it.
// Any other entry is written as it stands.
std::string StoredEntryText(std::string_view entry);

// The file's whole content: each stored entry text followed by one blank, no line break.
std::string DataFileContent(const EntryTexts& entries);

// Replaces the file atomically: writes `<file>.new`, flushes it to disk and renames it
// over the old one. Any failure throws DataFileError and leaves the old file as it was.
void SaveEntries(const std::filesystem::path& file, const EntryTexts& entries);

// Deletes the file when one exists there; failures are ignored (Clear Data reports none).
// A directory in its place is left alone.
void DeleteDataFile(const std::filesystem::path& file);
