#pragma once
// CSV as RFC 4180 writes it: comma, double quotes, CR LF or LF. Reading splits a whole
// text into records; writing quotes a field only when it must. No Qt.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CsvReadResult {
    std::vector<std::vector<std::string>> records;  // the header row first
    std::string error;                              // set when the text is not CSV
};

// What a reader accepts.
struct CsvLimits {
    // A record (a line, or the lines of a quoted field with line breaks) longer than this
    // many bytes ends the reading with an error naming its line.
    std::size_t maxRecordBytes = SIZE_MAX;
    // Refuse input that is not text: a NUL byte, or a field that is not valid UTF-8.
    bool textOnly = false;
    // The line the text begins on. A text that begins after line 1 (a block of records cut
    // from a longer input, see CsvReader::NextBlock) names its lines from there and has no
    // byte-order mark to drop.
    std::size_t firstLine = 1;
};

// Whole records as read, line breaks and empty lines included, for a reader of its own to
// parse elsewhere (with CsvLimits::firstLine set to `firstLine`).
struct CsvBlock {
    std::string bytes;
    std::size_t firstLine = 0;  // the line `bytes` begins on
    std::size_t records = 0;    // the records in it (empty lines are none)
    bool inputWaits = false;    // cut because the source had nothing more at hand: the
                                // next byte may be long in coming (a terminal, a slow pipe)
};

// Reads CSV records one at a time from a source of bytes, so that a table of any length is
// read in bounded memory: a buffer of 64 KiB and one record of at most maxRecordBytes.
// The grammar is ReadCsv's.
class CsvReader {
public:
    // Fills `buffer` with up to `size` bytes: the count read, 0 at the end, or -1 with errno
    // set on a read error.
    using Source = std::function<long(char* buffer, std::size_t size)>;

    explicit CsvReader(Source source, CsvLimits limits = {});

    // The next record (true), or false at the end or on an error (Error() then says why).
    bool Next(std::vector<std::string>& record);
    const std::string& Error() const { return error_; }
    // The raw bytes of the next whole records: at most `maxRecords` records (at least 1),
    // ended early at a record's end once `maxBytes` are held or the source has nothing more
    // at hand. Records are found as Next finds them (quotes, CR LF, a lone CR) and the same
    // bounds hold (a record too long, a NUL byte); whether the fields are UTF-8 is left to
    // the reader that parses the block. False at the end, or on an error with no whole
    // record before it (Error() then says why); on an error after some records those are
    // returned, and the next call returns false. A quoted field still open at the end of the
    // input goes into the block as it stands, for its parser to refuse.
    bool NextBlock(CsvBlock& block, std::size_t maxRecords, std::size_t maxBytes);
    const CsvLimits& Limits() const { return limits_; }

    // The line the last record returned began on (1 for the first line).
    std::size_t RecordLine() const { return recordLine_; }
    // Bytes taken from the source so far; may be asked on any thread while another reads.
    std::uint64_t BytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }

private:
    int Get();  // the next byte (0..255) or -1 at the end or on an error
    bool Fail(std::string text);
    bool CheckField(const std::string& field);
    bool Start();  // drops a byte-order mark at the start; false on an error
    bool InputWaits() const { return pending_.empty() && begin_ == end_ && lastReadShort_; }

    Source source_;
    CsvLimits limits_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool sourceEnded_ = false;
    bool started_ = false;
    bool failed_ = false;
    std::string error_;
    std::size_t line_ = 1;
    std::size_t recordLine_ = 0;
    std::size_t recordBytes_ = 0;
    std::atomic<std::uint64_t> bytesRead_{0};
    bool lastReadShort_ = false;  // the last read filled less than the buffer
    unsigned char lead_[2] = {1, 1};  // the input's first two bytes, once read
    std::string pending_;  // bytes read ahead and given back, the next one last
};

// A source that hands out `text` whole, then its end. The text must outlive the reader.
CsvReader::Source TextSource(std::string_view text);

// Splits CSV text into records of fields. Quoted fields may hold commas, line breaks and
// doubled quotes. A record may end with CR LF, LF or a lone CR; empty lines are skipped;
// a UTF-8 byte-order mark at the start is dropped. An unterminated quote is an error.
CsvReadResult ReadCsv(std::string_view text);

// One field as CSV writes it: quoted (inner quotes doubled) when it holds a comma, a quote,
// CR or LF, or begins or ends with a blank; otherwise unchanged.
std::string CsvField(std::string_view field);

// One record: the fields as CsvField writes them, separated by commas, ended by LF.
std::string CsvRecord(const std::vector<std::string>& fields);

// True for a number as the program writes one in a table: an optional "-", digits with at
// most one ".", and an optional exponent ("-1.952", "20", "1e-300", "-5").
bool IsWrittenNumber(std::string_view text);

// A cell of text (a label, an echoed entry, a message) as CSV writes it, made safe for a
// spreadsheet: text that begins with "=", "+", "-", "@", a tab or a CR, which a spreadsheet
// would run as a formula, is written with a leading "'" and quoted; other text as CsvField
// writes it.
std::string CsvTextField(std::string_view text);

// True when `text` is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);
