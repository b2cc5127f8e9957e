/*
 * Reads CSV from a source of bytes, and holds the helpers that write fields and check text. Next
 * splits one record into unquoted fields, while NextBlock cuts the raw text into runs of whole
 * records without splitting them. Both draw single bytes from Get, which refills the buffer,
 * enforces the limits and records failures, and both put a byte read too far into pending_. A
 * failure is final: later calls return false and the first message stays.
 */
#include "Csv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Utf8.h"

namespace {

constexpr std::size_t ReadBufferBytes = 64 * 1024;

// Whole multiples of 1048576 are given in MiB, anything else in bytes: 2097152 reads "2 MiB" and
// 1500 reads "1500 bytes".
std::string LimitText(std::size_t bytes)
{
    if (bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

CsvReader::CsvReader(Source source, CsvLimits limits)
    : source_(std::move(source)), limits_(limits), buffer_(ReadBufferBytes), line_(limits.firstLine)
{
    // A first line above 1 means the input begins partway through a larger text, where no
    // byte-order mark is looked for.
    started_ = limits.firstLine > 1;
}

// Returns the next byte as 0 to 255, or -1 both at the end and on failure, so callers must look at
// failed_ to tell which.
int CsvReader::Get()
{
    // pending_ is a stack whose last byte is the next one out. Bytes given back have already been
    // through the NUL test and the length count, and skip both here.
    if (!pending_.empty()) {
        const int c = static_cast<unsigned char>(pending_.back());
        pending_.pop_back();
        return c;
    }
    while (begin_ == end_) {
        // Once the source has reported its end or an error it is not called again; further calls
        // keep returning -1.
        if (sourceEnded_ || failed_)
            return -1;
        const long n = source_(buffer_.data(), buffer_.size());
        if (n < 0) {
            // A read interrupted by a signal has delivered nothing and is tried again.
            if (errno == EINTR)
                continue;
            Fail(std::string("cannot read: ") + std::strerror(errno));
            return -1;
        }
        if (n == 0) {
            sourceEnded_ = true;
            return -1;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
        lastReadShort_ = end_ < buffer_.size();
        bytesRead_.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
    }
    const int c = static_cast<unsigned char>(buffer_[begin_++]);
    // The byte's offset in the whole input: bytes read so far, less those still unread in the
    // buffer, less this one. After a first read of 100 bytes, the first byte gives 100 - 99 - 1 =
    // 0.
    const std::uint64_t position = bytesRead_.load(std::memory_order_relaxed) - (end_ - begin_) - 1;
    // The first two bytes are kept so that a NUL met later can be explained by the mark the input
    // began with.
    if (position < 2 && limits_.firstLine == 1)
        lead_[position] = static_cast<unsigned char>(c);
    if (c == 0 && limits_.textOnly) {
        // UTF-16 text begins with its byte-order mark, or with an ASCII character and a NUL.
        const bool utf16 = limits_.firstLine == 1 && ((position == 1 && lead_[0] != 0) ||
                                                      (lead_[0] == 0xFF && lead_[1] == 0xFE) ||
                                                      (lead_[0] == 0xFE && lead_[1] == 0xFF));
        Fail(utf16 ? std::string("the input is UTF-16, not UTF-8 text: save it as UTF-8")
                   : "line " + std::to_string(line_) + " holds a NUL byte: the input is not text");
        return -1;
    }
    // Counts every byte of the record, with its quotes, commas and line end. A record of exactly
    // the limit passes; one byte more fails, which also keeps an unclosed quote from gathering the
    // rest of a huge input.
    if (++recordBytes_ > limits_.maxRecordBytes) {
        Fail("line " + std::to_string(recordLine_ != 0 ? recordLine_ : line_) + " is longer than " +
             LimitText(limits_.maxRecordBytes));
        return -1;
    }
    return c;
}

// Keeps the first message, since a later failure is only a consequence. It always returns false,
// so a caller can fail and return in one statement.
bool CsvReader::Fail(std::string text)
{
    if (!failed_)
        error_ = std::move(text);
    failed_ = true;
    return false;
}

// Checked on the finished field rather than byte by byte, because a UTF-8 sequence may be split
// between two reads of the source.
bool CsvReader::CheckField(const std::string& field)
{
    if (limits_.textOnly && !IsValidUtf8(field))
        return Fail("line " + std::to_string(recordLine_) + " is not UTF-8 text");
    return true;
}

bool CsvReader::Start()
{
    if (started_)
        return !failed_;
    // A UTF-8 byte-order mark at the start is dropped.
    started_ = true;
    const char bom[] = "\xEF\xBB\xBF";
    std::string seen;
    // Stops at the first byte that differs from the mark, but that byte is already in seen and has
    // to be given back with the others.
    for (int i = 0; i < 3; ++i) {
        const int c = Get();
        if (c < 0)
            break;
        seen += static_cast<char>(c);
        if (static_cast<char>(c) != bom[i])
            break;
    }
    if (failed_)
        return false;
    // Stored in reverse because Get takes from the back: after EF BB 41 the stack holds 41 BB EF,
    // and EF comes out first.
    if (seen != "\xEF\xBB\xBF")
        pending_.assign(seen.rbegin(), seen.rend());  // not a mark: the bytes are given back
    // The bytes read in looking for the mark do not count towards the first record's length.
    recordBytes_ = 0;
    return true;
}

// Fills the block with raw text, quotes included, that ends at a record's end. When the input
// fails partway, the whole records before the failure are still returned with true, and the next
// call returns false.
bool CsvReader::NextBlock(CsvBlock& block, std::size_t maxRecords, std::size_t maxBytes)
{
    block.bytes.clear();
    block.records = 0;
    block.inputWaits = false;
    if (failed_ || !Start())
        return false;
    block.firstLine = line_;
    // A maximum of 0 would let an empty line end the block with no record in it.
    maxRecords = std::max<std::size_t>(maxRecords, 1);

    // Where a byte is in the grammar: at a field's start, in an unquoted field, in a quoted
    // one, or just after a quote in a quoted field (a second quote keeps it open).
    enum class State { FieldStart, Unquoted, Quoted, QuoteSeen } state = State::FieldStart;
    bool inRecord = false;          // a byte of a record (not an empty line) has been read
    std::size_t recordStart = 0;    // where the current record began in block.bytes
    recordLine_ = line_;
    recordBytes_ = 0;
    for (;;) {
        const int c = Get();
        if (c < 0) {
            if (failed_) {
                // Cuts off the unfinished record, so the block holds only whole ones.
                block.bytes.resize(recordStart);  // the whole records before the error
                return block.records > 0;
            }
            // The last record may lack a line end.
            if (inRecord)
                ++block.records;
            return block.records > 0;
        }
        block.bytes += static_cast<char>(c);
        if (state == State::Quoted) {
            // A line end inside quotes belongs to the field: it moves the line number on but does
            // not end the record.
            if (c == '"')
                state = State::QuoteSeen;
            else if (c == '\n')
                ++line_;
            continue;
        }
        if (state == State::QuoteSeen) {
            if (c == '"') {
                state = State::Quoted;
                continue;
            }
            // The quote before this byte closed the quoted part. The byte itself is still to be
            // judged below, as it may be the comma or line end that follows.
            state = State::Unquoted;
        }
        // A quote opens a quoted field only at the field's start; in a"b it is an ordinary
        // character.
        if (c == '"' && state == State::FieldStart) {
            state = State::Quoted;
            inRecord = true;
        } else if (c == ',') {
            state = State::FieldStart;
            inRecord = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r') {
                // One byte is read ahead to take CR LF as a single line end. Any other byte goes
                // to pending_, which outlasts this call, so it can open the next block.
                const int after = Get();
                if (failed_) {
                    block.bytes.resize(recordStart);
                    return block.records > 0;
                }
                if (after == '\n')
                    block.bytes += '\n';
                else if (after >= 0)
                    pending_.push_back(static_cast<char>(after));
            }
            ++line_;
            state = State::FieldStart;
            // Empty lines stay in the block's bytes but are not counted as records.
            if (inRecord)
                ++block.records;
            inRecord = false;
            recordStart = block.bytes.size();
            recordLine_ = line_;
            recordBytes_ = 0;
            // The byte limit is looked at only at line ends and once there is a record, so a block
            // can exceed it by the rest of its last line but never splits a record.
            if (block.records >= maxRecords || (block.records > 0 && (block.bytes.size() >= maxBytes || InputWaits()))) {
                block.inputWaits = InputWaits();
                return true;
            }
        } else {
            state = State::Unquoted;
            inRecord = true;
        }
    }
}

bool CsvReader::Next(std::vector<std::string>& record)
{
    record.clear();
    if (failed_)
        return false;
    if (!Start())
        return false;

    std::string field;
    // Tells a line holding just "" (one record with one empty field) from an empty line, which is
    // no record.
    bool fieldQuoted = false;  // the current field began with a quote
    recordLine_ = line_;
    recordBytes_ = 0;

    const auto endField = [&] {
        if (!CheckField(field))
            return false;
        record.push_back(std::move(field));
        field.clear();
        fieldQuoted = false;
        return true;
    };

    for (;;) {
        const int c = Get();
        if (c < 0) {
            if (failed_)
                return false;
            // The end: the last record, unless the line is empty.
            if (record.empty() && field.empty() && !fieldQuoted)
                return false;
            // Ends a last record that has no line end. For the input a, this adds the empty second
            // field.
            return endField();
        }
        if (c == '"' && field.empty() && !fieldQuoted) {
            // A quoted field: up to the quote not doubled.
            fieldQuoted = true;
            // Kept because line_ moves on inside the field, and the message should point to where
            // the quote was opened.
            const std::size_t openedOnLine = line_;
            for (;;) {
                const int q = Get();
                if (q < 0) {
                    if (failed_)
                        return false;
                    return Fail("a quoted field opened on line " + std::to_string(openedOnLine) + " is never closed");
                }
                if (q == '"') {
                    // The byte after a quote decides: a second quote stands for one quote in the
                    // text and the field goes on, anything else means the field is closed. So
                    // "a""b" reads as a"b.
                    const int after = Get();
                    if (after == '"') {
                        field += '"';
                        continue;
                    }
                    if (failed_)
                        return false;
                    // Given back so that the outer loop handles it as a separator or as more text.
                    // At the end of the input there is nothing to give back, and the next Get
                    // reports the end again.
                    if (after >= 0)
                        pending_.push_back(static_cast<char>(after));
                    break;
                }
                if (q == '\n')
                    ++line_;
                field += static_cast<char>(q);
            }
            // Anything between the closing quote and the next separator is kept as it stands.
            continue;
        }
        if (c == ',') {
            if (!endField())
                return false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r') {
                const int after = Get();
                if (failed_)
                    return false;
                if (after != '\n' && after >= 0)
                    pending_.push_back(static_cast<char>(after));
            }
            ++line_;
            // An empty line is one empty, unquoted field: no record.
            if (record.empty() && field.empty() && !fieldQuoted) {
                // The record has not begun yet, so its line number and length start afresh after
                // each empty line.
                recordLine_ = line_;
                recordBytes_ = 0;
                continue;
            }
            return endField();
        } else {
            field += static_cast<char>(c);
        }
    }
}

// The source holds a view, so the text must outlive the reader. Its offset moves on with each
// call, and the 0 returned when the text is used up is what Get takes as the end.
CsvReader::Source TextSource(std::string_view text)
{
    return [text, offset = std::size_t{0}](char* buffer, std::size_t size) mutable -> long {
        const std::size_t n = std::min(size, text.size() - offset);
        std::memcpy(buffer, text.data() + offset, n);
        offset += n;
        return static_cast<long>(n);
    };
}

CsvReadResult ReadCsv(std::string_view text)
{
    CsvReader reader(TextSource(text));
    CsvReadResult out;
    std::vector<std::string> record;
    while (reader.Next(record))
        out.records.push_back(std::move(record));
    // All or nothing: the records read before an error are dropped, so a caller cannot mistake
    // them for the whole table.
    if (!reader.Error().empty()) {
        out.error = reader.Error();
        out.records.clear();
    }
    return out;
}

std::string CsvField(std::string_view field)
{
    // Commas, quotes and line ends would break the record if left bare. Spaces at either end are
    // quoted too, so that a program that trims bare fields keeps them.
    const bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quote)
        return std::string(field);
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvRecord(const std::vector<std::string>& fields)
{
    std::string out;
    // The comma goes before every field but the first, so an empty last field still shows: "a" and
    // "" give a, and Next reads two fields back.
    for (std::size_t c = 0; c < fields.size(); ++c) {
        if (c > 0)
            out += ',';
        out += CsvField(fields[c]);
    }
    out += '\n';
    return out;
}

// Accepts "5.", ".5" and "-1e+3"; refuses ".", "1e", "1.2.3" and a leading plus. It looks only at
// the form, so a number too large for a double passes.
bool IsWrittenNumber(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        std::size_t exponent = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++exponent;
        }
        if (exponent == 0)
            return false;
    }
    // Whatever stopped the scan early, such as a second point or a trailing blank, leaves text
    // over and refuses the whole.
    return i == text.size();
}

// A spreadsheet may run text that starts with one of these characters as a formula, so an
// apostrophe is put in front and the field is always quoted: =A1 becomes "'=A1". The apostrophe is
// part of the field when read back, so numbers that must stay numbers should not go through here.
std::string CsvTextField(std::string_view text)
{
    const bool formula = !text.empty() && (text.front() == '=' || text.front() == '+' || text.front() == '-' ||
                                           text.front() == '@' || text.front() == '\t' || text.front() == '\r');
    if (!formula)
        return CsvField(text);
    std::string out = "\"'";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// ASCII bytes are passed directly; any other byte must start a sequence that Utf8Sequence gives a
// length for, and 0 refuses the text. Empty text is valid.
bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        unsigned long code = 0;
        const std::size_t length = Utf8Sequence(text, i, code);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
