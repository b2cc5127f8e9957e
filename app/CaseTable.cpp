/*
 * Analyses cases without a user interface, either one set of entry texts or a whole CSV table. A
 * table passes through ReadCaseTable, CheckCaseRow for each row, ComputeCases and WriteCaseTable,
 * with outcomes kept at the same index as their rows throughout. Checking stays on the calling
 * thread, and worker threads then fill in the accepted outcomes. Refusals and errors travel as
 * text: an optional message from the helpers, where no value means success, and an `error` string
 * in the outcomes, where empty means success.
 */
#include "CaseTable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "Metrics_Papers.h"
#include "Report.h"
#include "WorksheetTexts.h"
#include "distrib.h"

namespace {

// A Dialogs that keeps the text of the boxes the checks would show: the command line
// reports it instead. Nothing is modal and nothing beeps.
class MessageCollector : public Dialogs {
public:
    void Beep() override {}
    void Warning(const std::string& text) override { message = text; }
    // Any question the checks ask is answered as declined.
    bool Confirm(const std::string&) override { return false; }
    // A later box replaces the text of an earlier one, so the last message is what gets reported.
    void Error(const std::string& text) override { message = text; }
    std::optional<std::string> SaveFileName(const std::string&) override { return std::nullopt; }

    std::string message;  // lines separated by CR, as the boxes take them
};

std::vector<std::string> SplitLines(std::string_view text, char separator)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // Empty pieces are kept: "a\r\rb" gives "a", "" and "b", and an empty text gives one empty
        // piece.
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

// The shown slots of the worksheet with these entries: the labels the checks and the
// report name them by.
std::vector<SlotEntry> Slots(const std::string& mean, const std::string& sd, const std::string& n,
                             const std::string& score)
{
    // Labels pair with entries by position, so LabelTexts must begin with mean, SD, sample size
    // and score.
    const auto& labels = WorksheetTexts::LabelTexts;
    return {{std::string(labels[0]), mean},
            {std::string(labels[1]), sd},
            {std::string(labels[2]), n},
            {std::string(labels[3]), score}};
}

// Checks the entries as Compute does. On a refusal (or an entry whose digits overflow a
// double) returns the message, lines separated by CR.
std::optional<std::string> Check(const std::vector<SlotEntry>& slots, ComputeValues& values)
{
    MessageCollector collector;
    try {
        const EntryCheck check = CheckComputeEntries(slots, collector);
        if (!check.Accepted())
            return collector.message;
        // Written only on acceptance; after a refusal the caller's values are as they were.
        values = check.values;
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

// The analysis and limits of accepted values; the what() of an error of the analysis or
// of the distribution library.
std::optional<std::string> Analyse(const ComputeValues& values, SingleCaseResult& result)
{
    try {
        // Built anew in each call, so concurrent workers share no distribution object.
        stats::tNormal_distribution normal(0, 1);
        result = AnalyseComputeValues(values, normal);
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        // ComputeCases calls this inside std::thread, where an escaping exception would end the
        // whole program; hence the catch-all.
        return std::string("The analysis failed.");
    }
}

char LowerAscii(char c)
{
    // Changes A to Z alone, whatever the locale, so the bytes of UTF-8 letters pass through
    // untouched.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ColumnName(std::string_view cell)
{
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t'))
        cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t'))
        cell.remove_suffix(1);
    std::string name(cell);
    std::transform(name.begin(), name.end(), name.begin(), LowerAscii);
    return name;
}

}  // namespace

// ---- CSV ----

CsvReadResult ReadCsv(std::string_view text)
{
    CsvReadResult out;
    // Left in place, the mark would become part of the first header name, and a leading "mean"
    // column would not be recognised.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    std::vector<std::string> record;
    std::string field;
    // Tells a quoted empty field from no field at all, and stops a later quote in the same field
    // from opening a second quoted part.
    bool fieldQuoted = false;  // the current field began with a quote
    std::size_t line = 1;

    const auto endField = [&] {
        record.push_back(std::move(field));
        // A moved-from string has an unspecified value, so it is cleared before the next field is
        // collected.
        field.clear();
        fieldQuoted = false;
    };
    const auto endRecord = [&] {
        // An empty line is one empty, unquoted field: no record.
        const bool emptyLine = record.empty() && field.empty() && !fieldQuoted;
        if (!emptyLine) {
            endField();
            out.records.push_back(std::move(record));
        }
        record.clear();
        field.clear();
        fieldQuoted = false;
    };

    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && field.empty() && !fieldQuoted) {
            // A quoted field: up to the quote not doubled.
            fieldQuoted = true;
            const std::size_t openedOnLine = line;
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    out.error = "a quoted field opened on line " + std::to_string(openedOnLine) + " is never closed";
                    // Records read so far are dropped, so a caller gets either a complete table or
                    // an error, not part of a table.
                    out.records.clear();
                    return out;
                }
                const char q = text[i++];
                if (q == '"') {
                    // A doubled quote stands for one: "a""b" in the text yields a"b. A single
                    // quote, or one at the very end of the text, closes the field.
                    if (i < text.size() && text[i] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                // Counting LF alone makes a CR LF inside quotes one line, which keeps the line
                // number in a later error right.
                if (q == '\n')
                    ++line;
                field += q;
            }
            // Anything between the closing quote and the next separator is kept as it stands.
            continue;
        }
        if (c == ',') {
            endField();
            ++i;
        } else if (c == '\r' || c == '\n') {
            endRecord();
            ++line;
            // CR LF is consumed as a pair; taken singly, its LF would count as a further line.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            field += c;
            ++i;
        }
    }
    // Ends a last record that has no line break. If the text did end with one, this sees an empty
    // line and adds nothing.
    endRecord();
    return out;
}

std::string CsvField(std::string_view field)
{
    // The field say "hi" contains quotes and becomes "say ""hi""", which ReadCsv turns back into
    // the same text.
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

// ---- numbers ----

std::string RoundTripNumber(double x)
{
    // The shortest round-trip form of a double takes at most 24 characters, as in
    // -2.2250738585072014e-308, so 32 are enough.
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
    if (ec != std::errc())
        return {};
    return std::string(buffer.data(), end);
}

// ---- one case ----

std::vector<std::string> NoteLines(std::string_view notes)
{
    std::vector<std::string> lines;
    std::string current;
    // Decides whether text after the last break forms a line: "a\nb" and "a\nb\n" both give two
    // lines, while "\n" alone gives one empty line.
    bool open = false;  // a line has begun and not yet been ended by a break
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const char c = notes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < notes.size() && notes[i + 1] == '\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(std::move(current));
    return lines;
}

std::string ReportText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

OneCaseOutcome RunOneCase(const CaseEntries& entries)
{
    OneCaseOutcome out;
    const std::vector<SlotEntry> slots = Slots(entries.mean, entries.sd, entries.n, entries.score);
    ComputeValues values;
    SingleCaseResult result;
    // The analysis runs only on accepted values, and either step can supply the refusal text.
    std::optional<std::string> refusal = Check(slots, values);
    if (!refusal)
        refusal = Analyse(values, result);
    if (refusal) {
        out.status = CaseExit::Failed;
        std::string message = *refusal;
        // The boxes separate lines with CR, while the command line's message uses LF.
        std::replace(message.begin(), message.end(), '\r', '\n');
        out.message = std::move(message);
        return out;
    }
    std::vector<std::string> notes = entries.notes ? NoteLines(*entries.notes) : std::vector<std::string>{};
    out.reportLines = BuildReportLines(
        ComputeReportInput(false, WorksheetTexts::NotesLabel, std::move(notes), slots, result));
    return out;
}

// ---- a table ----

CaseTableInput ReadCaseTable(std::string_view csvText)
{
    CaseTableInput in;
    CsvReadResult csv = ReadCsv(csvText);
    if (!csv.error.empty()) {
        in.error = "not a CSV table: " + csv.error;
        return in;
    }
    if (csv.records.empty()) {
        in.error = "the table is empty: it needs a header row with the columns mean, sd, n and score";
        return in;
    }

    // Column of each name (-1: absent). label is optional.
    constexpr std::array<std::string_view, 5> names = {"label", "mean", "sd", "n", "score"};
    // Indexed in step with `names`: slot 0 is the optional label, which is why the search for
    // missing columns starts at 1.
    std::array<long, 5> column{-1, -1, -1, -1, -1};
    const std::vector<std::string>& header = csv.records.front();
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string name = ColumnName(header[c]);
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (name != names[k])
                continue;
            // Names are compared after trimming and lowering, so "Mean" and " MEAN " count as the
            // same column twice.
            if (column[k] >= 0) {
                in.error = "the column \"" + std::string(names[k]) + "\" appears twice in the header";
                return in;
            }
            column[k] = static_cast<long>(c);
        }
    }
    std::string missing;
    for (std::size_t k = 1; k < names.size(); ++k)
        if (column[k] < 0)
            missing += (missing.empty() ? "" : ", ") + std::string(names[k]);
    if (!missing.empty()) {
        in.error = "the header row lacks the column(s) " + missing +
                   " (it needs mean, sd, n and score; label is optional)";
        return in;
    }

    for (std::size_t r = 1; r < csv.records.size(); ++r) {
        std::vector<std::string>& record = csv.records[r];
        const auto cell = [&record](long c) {
            // Cells are moved out, not copied. This works because each field reads a different
            // column, which the duplicate check ensures. An absent label or a row shorter than the
            // header gives an empty text, which the entry checks then judge.
            return c >= 0 && static_cast<std::size_t>(c) < record.size() ? std::move(record[static_cast<std::size_t>(c)])
                                                                          : std::string();
        };
        in.rows.push_back({cell(column[0]), cell(column[1]), cell(column[2]), cell(column[3]), cell(column[4])});
    }
    return in;
}

CaseOutcome CheckCaseRow(const CaseRow& row)
{
    CaseOutcome out;
    // Only acceptance fills out.values; a refused row keeps its default values, and WriteCaseTable
    // prints its original texts instead.
    const std::optional<std::string> refusal = Check(Slots(row.mean, row.sd, row.n, row.score), out.values);
    if (!refusal) {
        out.accepted = true;
        return out;
    }
    // One line of text: the message's lines joined by a blank, its empty lines left out.
    for (const std::string& line : SplitLines(*refusal, '\r')) {
        // "First.\r\rSecond." thus becomes "First. Second.", which fits in one table cell.
        if (line.empty())
            continue;
        if (!out.error.empty())
            out.error += ' ';
        out.error += line;
    }
    return out;
}

void ComputeCases(std::vector<CaseOutcome>& outcomes, unsigned threads, const ProgressCallback& progress,
                  std::chrono::milliseconds progressPeriod)
{
    // Indices of the accepted rows. Refused rows need no analysis and count as done from the
    // start: with 10 rows and 3 refused, progress begins at 3 of 10.
    std::vector<std::size_t> work;
    for (std::size_t i = 0; i < outcomes.size(); ++i)
        if (outcomes[i].accepted)
            work.push_back(i);
    const std::size_t total = outcomes.size();
    const std::size_t refused = total - work.size();

    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is used.
    if (threads == 0)
        threads = std::max(1U, std::thread::hardware_concurrency());
    // No more threads than rows to compute, but one even when there are none; that worker finds
    // nothing to do and just brings `running` to zero.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(work.size(), 1)));

    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    // Set to the full count before any thread starts, so an early finisher cannot bring it to zero
    // while others are still to be launched. Guarded by `mutex`.
    unsigned running = threads;

    // Rows are independent; each worker takes the next row until none is left. The
    // distribution objects of a row belong to its worker.
    const auto worker = [&] {
        for (;;) {
            // Relaxed order is enough, since the atomic increment alone hands each index to one
            // worker. The results become visible to the calling thread through the lock and the
            // joins.
            const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= work.size())
                break;
            // Each worker writes to its own elements, so no lock is needed, but the vector must
            // not be resized until the threads are joined.
            CaseOutcome& outcome = outcomes[work[k]];
            if (const auto error = Analyse(outcome.values, outcome.result))
                outcome.error = *error;
            done.fetch_add(1, std::memory_order_relaxed);
        }
        // Decrementing under the lock prevents a lost wake-up: the waiting thread cannot test
        // `running` and go to sleep between this change and its notification.
        const std::lock_guard lock(mutex);
        if (--running == 0)
            finished.notify_all();
    };

    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            // Returns on notification, on timeout or for no reason, so `running` is tested again.
            // Once it is zero the callback is skipped here, because the final call below reports
            // the end.
            finished.wait_for(lock, progressPeriod);
            if (progress && running > 0) {
                // The callback runs unlocked, so slow output does not hold up workers that are
                // finishing.
                lock.unlock();
                progress(refused + done.load(std::memory_order_relaxed), total);
                lock.lock();
            }
        }
    }
    // The mutex and the condition variable are locals that the workers use, so every thread must
    // have ended before this function returns.
    for (std::thread& t : pool)
        t.join();
    if (progress)
        progress(total, total);
}

std::string WriteCaseTable(const std::vector<CaseRow>& rows, const std::vector<CaseOutcome>& outcomes)
{
    std::string out(TableHeader);
    out += '\n';
    for (std::size_t i = 0; i < rows.size() && i < outcomes.size(); ++i) {
        const CaseRow& row = rows[i];
        const CaseOutcome& o = outcomes[i];
        std::vector<std::string> cells;
        cells.push_back(CsvField(row.label));
        // Tests the error, not `accepted`: a row that passed the checks but failed in the analysis
        // also goes to the other branch.
        if (o.Computed()) {
            // Accepted entries as the numbers they were read as.
            const SingleCaseResult& r = o.result;
            // Twelve cells in the order of TableHeader: the label, these eight numbers, two limits
            // and an empty error.
            for (const double x : {o.values.mean, o.values.sd, o.values.sampleSizeValue, o.values.score, r.TValue,
                                   r.OneTailedP, r.TwoTailedP, r.PercentBelow})
                cells.push_back(RoundTripNumber(x));
            cells.push_back(r.LimitsAvailable ? RoundTripNumber(r.LowerLimitPercent) : std::string());
            cells.push_back(r.LimitsAvailable ? RoundTripNumber(r.UpperLimitPercent) : std::string());
            cells.emplace_back();
        } else {
            // The cells as read (they need not be numbers), no results, the reason.
            for (const std::string* cell : {&row.mean, &row.sd, &row.n, &row.score})
                cells.push_back(CsvField(*cell));
            // Six blanks for t through upper_pct; with the label, four entries and the error this
            // also makes twelve cells.
            cells.resize(cells.size() + 6);
            cells.push_back(CsvField(o.error));
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out += ',';
            out += cells[c];
        }
        out += '\n';
    }
    return out;
}

TableRun RunCaseTable(std::string_view csvText, unsigned threads, const ProgressCallback& progress)
{
    TableRun run;
    const CaseTableInput in = ReadCaseTable(csvText);
    if (!in.error.empty()) {
        run.status = CaseExit::Failed;
        run.error = in.error;
        return run;
    }
    std::vector<CaseOutcome> outcomes;
    outcomes.reserve(in.rows.size());
    // One outcome per row, refused ones included, in table order; WriteCaseTable pairs the two
    // lists by index.
    for (const CaseRow& row : in.rows)
        outcomes.push_back(CheckCaseRow(row));
    ComputeCases(outcomes, threads, progress);
    run.csv = WriteCaseTable(in.rows, outcomes);
    // A table with a header and no rows counts as done, since all_of is true for an empty range;
    // its output is the header line alone.
    const bool allComputed =
        std::all_of(outcomes.begin(), outcomes.end(), [](const CaseOutcome& o) { return o.Computed(); });
    run.status = allComputed ? CaseExit::Done : CaseExit::RowRefused;
    return run;
}

// ---- progress ----

ProgressLine::ProgressLine(std::FILE* out, bool terminal, std::chrono::steady_clock::duration delay)
    : out_(out), terminal_(terminal), showFrom_(std::chrono::steady_clock::now() + delay)
{
}

void ProgressLine::Update(std::size_t done, std::size_t total)
{
    // The delay keeps short runs silent. The steady clock is used, so a change of the system time
    // does not affect it.
    if (!terminal_ || std::chrono::steady_clock::now() < showFrom_)
        return;
    // The CR returns to the start of the line, so each update overwrites the last. With a growing
    // count and a fixed total the text does not get shorter, and nothing of the old one remains.
    // There is no line break, so the stream is flushed explicitly.
    std::fprintf(out_, "\rcaseband: %zu of %zu rows", done, total);
    std::fflush(out_);
    shown_ = true;
}

void ProgressLine::Finish()
{
    // Writes nothing if no update was printed. Resetting the flag makes a second call harmless and
    // lets a later Update begin a new line.
    if (shown_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        shown_ = false;
    }
}
