/*
 * Turns rows of scores into per-column means, SDs, correlations and W tests. SummariseControls
 * matches the asked names to header positions, then streams the records; a complete row goes
 * through AddRow into the running moments and the kept values, and Finish fills in the statistics
 * once the last row is in. SummarisePastedScores splits its text into lines itself but shares
 * ReadCell, AddRow and Finish, so both routes follow the same rules for numbers. The functions at
 * the end only repackage or word a finished summary. Failures leave as ControlsFileError, so no
 * partial summary is returned.
 */
#include "ControlsFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include "NumberText.h"
#include "SampleMoments.h"

namespace {

// The longest record the reader takes: far beyond any row of scores, short enough that a
// file that is not a table ends the reading quickly.
constexpr std::size_t MaxRecordBytes = 1024 * 1024;

// The result is a view into the caller's text and must not outlive it. Only spaces and tabs go: a
// carriage return or a no-break space stays and makes a cell something other than a number.
std::string_view TrimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only, whatever the locale, and leaves the bytes of a UTF-8 sequence alone.
// Accented letters in a column name must therefore match in case.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// An optional sign, digits with at most one "." (at least one digit), an optional exponent:
// a number as a table writes it, or with a "+".
bool IsDecimalNumber(std::string_view text)
{
    // IsWrittenNumber takes a leading "-" but no "+", so the plus is removed here. Without the
    // second test "+-5" would lose its plus and pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    return IsWrittenNumber(text);
}

// The "C" locale for strtod_l, so that "." is the decimal point whatever locale the process has
// set. It is made at the first call and kept for the life of the process.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Callers treat the outcomes differently: Empty leaves the control out, NotANumber is an error
// except where pasted text may hold its column name, and OutOfRange is an error everywhere.
enum class CellValue { Number, Empty, NotANumber, OutOfRange };

// The cell's value to the nearest double.
CellValue ReadCell(std::string_view cell, double& value)
{
    cell = TrimBlanks(cell);
    if (cell.empty())
        return CellValue::Empty;
    // The grammar is checked before any conversion because from_chars also takes "inf" and "nan",
    // and would stop quietly after the 12 of "12abc".
    if (!IsDecimalNumber(cell))
        return CellValue::NotANumber;
    std::string_view digits = cell;
    // from_chars accepts a minus sign but no plus.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc() && end == digits.data() + digits.size())
        return CellValue::Number;
    // from_chars refuses a value beyond the doubles' range at either end; the C library
    // rounds one too small to 0 and one too large to infinity.
    const std::string text(digits);
    // strtod_l needs a terminated string, hence the copy. "1e-400" comes back as 0 and counts as a
    // number; "1e400" comes back as infinity and becomes OutOfRange.
    value = strtod_l(text.c_str(), nullptr, CLocale());
    return std::isfinite(value) ? CellValue::Number : CellValue::OutOfRange;
}

// Words the message for one cell. The cell is quoted as the caller passes it, before trimming, so
// blanks around it show between the parentheses.
std::string CellError(std::string_view fileName, std::size_t line, std::string_view column, std::string_view what,
                      std::string_view cell)
{
    return std::string(fileName) + ": line " + std::to_string(line) + ", column " + std::string(column) + ": " +
           std::string(what) + " (got " + std::string(cell) + ")";
}

// Never returns, so callers carry on after a failed check without a return of their own;
// SummariseControls relies on this when it dereferences the position it found.
[[noreturn]] void FileError(std::string_view fileName, const std::string& what)
{
    throw ControlsFileError(std::string(fileName) + ": " + what, 0, {}, {});
}

// The statistics of the columns once every row is in, and each column's W test of the
// values kept.
void Finish(ControlsSummary& summary, const stats::tSample_moments& moments,
            const std::vector<std::vector<double>>& kept)
{
    const std::size_t k = summary.columns.size();
    summary.used = moments.Count();
    // Every entry starts empty, and the loop at the end fills only those that can be computed.
    summary.correlations.assign(k * k, std::nullopt);
    for (std::size_t j = 0; j < k; ++j) {
        ControlsColumn& column = summary.columns[j];
        // With no complete row the mean stays empty, and with one row the SD does, since its
        // divisor n - 1 would be 0.
        if (summary.used >= 1)
            column.mean = moments.Mean(j);
        if (summary.used >= 2)
            column.sd = moments.StdDev(j);
        const auto n = static_cast<std::size_t>(summary.used);
        // One literal: the text pieced together from immediates reads to lintian as the
        // misspelling "controlL".
        static_assert(stats::NormalityMinValues == 3 && stats::NormalityMaxValues == 5000);
        // This range test has to come first: beyond 5000 rows AddRow has emptied kept[j], so
        // NormalityW would be handed no values. The lower bound of 3 also ensures that the SD
        // compared next is present.
        if (n < stats::NormalityMinValues || n > stats::NormalityMaxValues)
            column.normality.missing = "needs 3 to 5000 controls";
        else if (column.sd == 0.0)
            column.normality.missing = "the values are all equal";
        else
            column.normality.test = stats::NormalityW(kept[j]);
    }
    // A correlation divides by both SDs, so a missing or zero SD leaves the entry empty. Both (a,
    // b) and (b, a) are filled, so a lookup may name the columns in either order.
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b)
            if (a != b && summary.columns[a].sd.value_or(0) > 0 && summary.columns[b].sd.value_or(0) > 0)
                summary.correlations[a * k + b] = moments.Correlation(a, b);
}

// Adds a complete row, keeping its values while the W test can still take them all.
void AddRow(stats::tSample_moments& moments, std::vector<std::vector<double>>& kept, std::span<const double> row)
{
    moments.Add(row);
    // Count() already includes the row just added: the 5000th row is still kept, and the 5001st
    // releases every column. Later rows then find the vectors empty and touch only the moments.
    const bool keep = moments.Count() <= static_cast<std::int64_t>(stats::NormalityMaxValues);
    for (std::size_t j = 0; j < row.size(); ++j) {
        if (keep)
            kept[j].push_back(row[j]);
        else if (!kept[j].empty())
            std::vector<double>().swap(kept[j]);  // too many for the W test: the memory goes back
    }
}

}  // namespace

ControlsFileError::ControlsFileError(const std::string& text, std::size_t line, std::string column, std::string cell)
    : std::runtime_error(text), line_(line), column_(std::move(column)), cell_(std::move(cell))
{
}

std::optional<double> ControlsSummary::Correlation(std::size_t a, std::size_t b) const
{
    // Row a, column b of the k x k table. Both indices must be below the number of columns; at()
    // checks only the combined index, throwing std::out_of_range when it is past the table's end.
    return correlations.at(a * columns.size() + b);
}

ControlsSummary SummariseControls(CsvReader& reader, std::string_view fileName, std::span<const std::string> columns)
{
    if (columns.empty())
        FileError(fileName, "no column asked for");
    std::vector<std::string> record;
    // Next returns false both at the end of the input and on an error; only Error() tells the two
    // apart.
    if (!reader.Next(record)) {
        if (!reader.Error().empty())
            FileError(fileName, reader.Error());
        FileError(fileName, "the file is empty: it needs a header row naming the columns");
    }

    // The header: each column asked for once, found once.
    std::vector<std::size_t> where(columns.size());
    ControlsSummary summary;
    summary.file = fileName;
    for (std::size_t j = 0; j < columns.size(); ++j) {
        // Names are compared trimmed and in lower case on both sides, so " Memory" and "memory"
        // count as the same column, here and in the check for repeats.
        const std::string wanted = Lower(TrimBlanks(columns[j]));
        for (std::size_t i = 0; i < j; ++i)
            if (Lower(TrimBlanks(columns[i])) == wanted)
                FileError(fileName, "column " + columns[j] + " is asked for twice");
        std::optional<std::size_t> found;
        // The search goes on after a match, because a second column of the same name would leave
        // it unclear which scores are meant.
        for (std::size_t c = 0; c < record.size(); ++c) {
            if (Lower(TrimBlanks(record[c])) != wanted)
                continue;
            if (found)
                FileError(fileName, "the header names column " + columns[j] + " twice");
            found = c;
        }
        if (!found)
            FileError(fileName, "the header has no column " + columns[j]);
        where[j] = *found;
        ControlsColumn column;
        column.name = std::string(TrimBlanks(record[*found]));
        summary.columns.push_back(std::move(column));
    }

    const std::size_t k = columns.size();
    stats::tSample_moments moments(k);
    std::vector<std::vector<double>> kept(k);  // the values while the W test can take them
    // One buffer serves every record. ReadCell leaves row[j] untouched for an empty cell, so it
    // may still hold the previous control's score; the row is used only when complete.
    std::vector<double> row(k);
    while (reader.Next(record)) {
        bool complete = true;
        for (std::size_t j = 0; j < k; ++j) {
            // A record shorter than the header reads as having empty cells at its end, so that
            // control is skipped rather than refused.
            const std::string_view cell = where[j] < record.size() ? std::string_view(record[where[j]]) : "";
            switch (ReadCell(cell, row[j])) {
            case CellValue::Number:
                break;
            // The loop goes on to the remaining columns, so a cell that is not a number still ends
            // the reading even in a row that would be skipped.
            case CellValue::Empty:
                complete = false;
                break;
            case CellValue::NotANumber:
                throw ControlsFileError(
                    CellError(fileName, reader.RecordLine(), summary.columns[j].name, "not a number", cell),
                    reader.RecordLine(), summary.columns[j].name, std::string(cell));
            case CellValue::OutOfRange:
                throw ControlsFileError(CellError(fileName, reader.RecordLine(), summary.columns[j].name,
                                                  "a number beyond the range of doubles", cell),
                                        reader.RecordLine(), summary.columns[j].name, std::string(cell));
            }
        }
        if (!complete) {
            ++summary.skipped;
            continue;
        }
        AddRow(moments, kept, row);
    }
    // The loop also ends when the reader fails. Without this check, an input broken off halfway
    // would give statistics of the rows before the break.
    if (!reader.Error().empty())
        FileError(fileName, reader.Error());

    Finish(summary, moments, kept);
    return summary;
}

namespace {

// A controls file opened for reading by the CSV reader, closed with it.
struct OpenControls {
    explicit OpenControls(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        // Throwing from the constructor means the destructor does not run, so close is never
        // called on a descriptor of -1.
        if (fd < 0)
            FileError(path, std::string("cannot open: ") + std::strerror(errno));
    }
    ~OpenControls() { ::close(fd); }
    // A copy would hold the same descriptor and close it a second time.
    OpenControls(const OpenControls&) = delete;
    OpenControls& operator=(const OpenControls&) = delete;
    // The reader's source holds only the descriptor's number, so this object must outlive the
    // reader. read's results are what CsvReader::Get expects: a count, 0 at the end, or -1 with
    // errno set.
    CsvReader Reader() const
    {
        CsvLimits limits;
        limits.maxRecordBytes = MaxRecordBytes;
        limits.textOnly = true;
        const int file = fd;
        return CsvReader([file](char* buffer, std::size_t size) { return static_cast<long>(::read(file, buffer, size)); },
                         limits);
    }
    int fd;
};

}  // namespace

ControlsSummary ReadControlsFile(const std::string& path, std::span<const std::string> columns)
{
    // Declared before the reader and so destroyed after it: the descriptor stays open for as long
    // as the reader can use it.
    const OpenControls file(path);
    CsvReader reader = file.Reader();
    return SummariseControls(reader, path, columns);
}

std::vector<std::string> ReadControlsHeader(const std::string& path)
{
    // Only the first record is taken. Repeated and empty names are returned as they stand; a
    // repeated one is refused only when SummariseControls is asked for it.
    const OpenControls file(path);
    CsvReader reader = file.Reader();
    std::vector<std::string> record;
    if (!reader.Next(record)) {
        if (!reader.Error().empty())
            FileError(path, reader.Error());
        FileError(path, "the file is empty: it needs a header row naming the columns");
    }
    std::vector<std::string> names;
    for (const std::string& cell : record)
        names.emplace_back(TrimBlanks(cell));
    return names;
}

ControlsSummary SummarisePastedScores(std::string_view text, std::string_view name)
{
    ControlsSummary summary;
    // The given name serves as both file and column name until a first line that is not a number
    // replaces the latter.
    summary.file = name;
    summary.columns.resize(1);
    summary.columns[0].name = name;
    stats::tSample_moments moments(1);
    std::vector<std::vector<double>> kept(1);
    std::size_t line = 0;
    std::int64_t pendingEmpty = 0;  // empty lines not yet followed by a score
    bool first = true;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view cell = text.substr(at, end - at);
        at = end;
        // CR LF is one line end, not two, or each line of such text would be followed by an empty
        // one. A line end that closes the text starts no further line.
        if (at < text.size())
            at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
        ++line;
        double value = 0;
        switch (ReadCell(cell, value)) {
        case CellValue::Number:
            // Empty lines count as skipped only once a score follows them. In "5", "", "7", "" the
            // 7 moves one pending line into skipped, and the last one stays pending and is
            // dropped: 2 used, 1 skipped.
            summary.skipped += pendingEmpty;
            pendingEmpty = 0;
            AddRow(moments, kept, std::span<const double>(&value, 1));
            break;
        case CellValue::Empty:
            // Empty lines above the first line with text stand for no control.
            if (!first)
                ++pendingEmpty;
            break;
        case CellValue::NotANumber:
            // Only the first line that is not blank can be the name; the same text further down is
            // an error.
            if (first) {
                summary.columns[0].name = std::string(TrimBlanks(cell));
                break;
            }
            throw ControlsFileError(CellError(name, line, summary.columns[0].name, "not a number", cell), line,
                                    summary.columns[0].name, std::string(cell));
        case CellValue::OutOfRange:
            throw ControlsFileError(
                CellError(name, line, summary.columns[0].name, "a number beyond the range of doubles", cell), line,
                summary.columns[0].name, std::string(cell));
        }
        // Cleared after the switch, whose cases still need to know whether this line is the first.
        // Blank lines leave it set, so a name may follow them.
        if (!TrimBlanks(cell).empty())
            first = false;
    }
    Finish(summary, moments, kept);
    return summary;
}

std::string ControlsEntryText(double value)
{
    // The longest shortest fixed form of a double is that of the least subnormal, "0." and
    // 323 zeros before its digit 5 (326 characters); the largest double has 309 digits.
    char buffer[400];
    // Without a precision, to_chars writes the fewest digits that read back as the same double. It
    // adds no terminator, so the string is built from the two ends.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        throw std::logic_error("a double's fixed form is longer than 400 characters");
    return std::string(buffer, end);
}

SingleCaseControls SingleCaseFromControls(const ControlsSummary& summary)
{
    // at(0) throws std::out_of_range for a summary without columns; any further columns are
    // ignored.
    return {summary.file, summary.used, summary.skipped, summary.columns.at(0)};
}

TwoTaskControls TwoTasksFromControls(const ControlsSummary& summary)
{
    // Needs at least two columns. Both tasks share one n, because a control lacking either score
    // was left out of both.
    return {summary.file, summary.used, summary.skipped, summary.columns.at(0), summary.columns.at(1),
            summary.Correlation(0, 1)};
}

CovariateControls CovariatesFromControls(const ControlsSummary& summary)
{
    CovariateControls out;
    out.file = summary.file;
    out.n = summary.used;
    out.skipped = summary.skipped;
    out.task = summary.columns.at(0);
    // Column 0 is the task, so a covariate's column index is also its number counted from 1, and
    // covariate j sits at covariates[j - 1]. Three covariates give the pairs (1, 2), (1, 3) and
    // (2, 3).
    for (std::size_t j = 1; j < summary.columns.size(); ++j) {
        out.covariates.push_back(summary.columns[j]);
        out.rWithTask.push_back(summary.Correlation(0, j));
    }
    for (std::size_t a = 1; a < summary.columns.size(); ++a)
        for (std::size_t b = a + 1; b < summary.columns.size(); ++b)
            out.pairs.push_back({static_cast<int>(a), static_cast<int>(b), summary.Correlation(a, b)});
    return out;
}

std::vector<std::string> ControlsReportLines(const ControlsSummary& summary)
{
    std::vector<std::string> lines;
    lines.push_back("Controls from " + summary.file + ": " + std::to_string(summary.used) + " used, " +
                    std::to_string(summary.skipped) + " skipped (an empty cell in a column used)");
    for (const ControlsColumn& column : summary.columns) {
        const ControlsNormality& normality = column.normality;
        if (!normality.test) {
            lines.push_back("W test of normality, " + column.name + ": not computed (" + normality.missing + ")");
            continue;
        }
        const double p = normality.test->p;
        // A p of 0.0004 would print as 0.000, so anything under 0.001 is given as a bound instead.
        lines.push_back("W test of normality, " + column.name + ": W = " + FixedDecimals(normality.test->w, 4) +
                        ", p " + (p < 0.001 ? "< " + FixedDecimals(0.001, 3) : "= " + FixedDecimals(p, 3)));
        // The test uses the unrounded p: 0.0496 prints as 0.050 and still brings the warning.
        if (p < NormalityWarningLevel)
            lines.push_back("The controls' scores on " + column.name +
                            " are unlikely to come from a normal population (p < " +
                            FixedDecimals(NormalityWarningLevel, 2) +
                            "). The analysis assumes a normal population: its probabilities, the percentage "
                            "below the score and the limits on it may be inaccurate, the more so the further "
                            "the score lies from the controls' mean.");
    }
    return lines;
}
