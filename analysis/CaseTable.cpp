/*
 * Runs an analysis on text entries, either one case that ends in report lines or a CSV table that
 * ends in one output line a row. For a table, FindTableColumns turns the header into a list of
 * column positions, RowFromRecord uses that list to pick each row's cells, RunCaseRow checks and
 * computes them, and TableLine writes the outcome. RunCaseTable holds the whole input and output
 * in memory, while StreamCaseTable pulls records from a reader and hands each finished line to a
 * writer. A refused row does not end either run: its reason becomes the last cell of its line.
 */
#include "CaseTable.h"

#include <algorithm>
#include <exception>

#include "Csv.h"
#include "NumberText.h"
#include "Settings.h"

namespace {

// Only the 26 ASCII capitals change, whatever the locale; other bytes, such as those of a UTF-8
// letter, pass through as they are.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ColumnName(std::string_view cell)
{
    // Spaces and tabs go from both ends but stay inside, so " Covariate 1 Mean " becomes
    // "covariate 1 mean". A blank cell becomes "", which matches no input unless that input's name
    // is empty.
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t'))
        cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t'))
        cell.remove_suffix(1);
    std::string name(cell);
    std::transform(name.begin(), name.end(), name.begin(), LowerAscii);
    return name;
}

// "a, b and c".
std::string JoinWithAnd(const std::vector<std::string_view>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name gets " and " and the earlier ones a comma: three names give "mean, sd and
        // n", two give "mean and sd", one stands alone.
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// The computation of accepted values; the what() of an error of the analysis or of the
// distribution library.
std::optional<std::string> Compute(const Analysis& analysis, const AnalysisValues& values, AnalysisResult& result)
{
    // Errors become text here so that one failing case is reported as its own refusal and does not
    // unwind through the batch that runs the other rows. The analysis always gets default options.
    // After an error `result` must not be used.
    try {
        result = analysis.compute(values, {});
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("The analysis failed.");
    }
}

}  // namespace

// ---- one case ----

std::vector<std::string> NotesFromText(std::string_view notes)
{
    std::vector<std::string> lines;
    std::string current;
    bool open = false;  // a line has begun and not yet been ended by a break
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const char c = notes[i];
        if (c == '\r' || c == '\n') {
            // A break ends a line even when nothing was typed on it, so "a\n\nb" gives "a", "" and
            // "b".
            lines.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next line
            // is collected.
            current.clear();
            open = false;
            // CR LF is one break: the LF is skipped here, or it would add an empty line of its
            // own.
            if (c == '\r' && i + 1 < notes.size() && notes[i + 1] == '\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    // Text after the last break still counts as a line. "a\nb" and "a\nb\n" both give two lines,
    // and empty notes give none.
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

OneCaseOutcome RunOneCase(const Analysis& analysis, std::span<const std::string> entries,
                          std::optional<std::string_view> notes)
{
    OneCaseOutcome out;
    std::variant<AnalysisValues, Refusal> checked = CheckEntries(analysis, entries);
    // The entries are checked before anything is computed, so a refused case returns with its
    // reason and no report lines.
    if (const auto* refusal = std::get_if<Refusal>(&checked)) {
        out.refusal = refusal->Text();
        return out;
    }
    AnalysisResult result;
    if (const auto error = Compute(analysis, std::get<AnalysisValues>(checked), result)) {
        out.refusal = *error;
        return out;
    }
    ReportContext context;
    context.notesLabel = std::string(NotesLabel);
    if (notes)
        context.notesLines = NotesFromText(*notes);
    // The report shows the entries as they were typed, not the numbers read from them. There is
    // one slot for each input, left empty when fewer entries were given.
    for (std::size_t i = 0; i < analysis.inputs.size(); ++i)
        context.inputs.push_back({std::string(analysis.inputs[i].label), i < entries.size() ? entries[i] : std::string()});
    out.reportLines = analysis.report(context, result);
    return out;
}

// ---- a table ----

TableHeaderColumns FindTableColumns(const Analysis& analysis, const std::vector<std::string>& header)
{
    TableHeaderColumns found;
    std::vector<std::string_view> inputNames;
    for (const AnalysisInput& input : analysis.inputs)
        inputNames.push_back(input.name);
    const std::string needs = JoinWithAnd(inputNames);

    // Column of each name (-1: absent): label first, then the inputs. label is optional.
    std::vector<std::string_view> names{"label"};
    // `names` and `found.column` run in parallel: index 0 is the label and index k is input k - 1.
    // RowFromRecord relies on this layout.
    names.insert(names.end(), inputNames.begin(), inputNames.end());
    found.column.assign(names.size(), -1);
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string name = ColumnName(header[c]);
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (name != names[k])
                continue;
            // A repeated label or input column is an error, since either copy could be the
            // intended one. Columns with unknown names never get here, so they may repeat freely.
            if (found.column[k] >= 0) {
                found.error = "the column \"" + std::string(names[k]) + "\" appears twice in the header";
                return found;
            }
            found.column[k] = static_cast<long>(c);
        }
    }
    std::string missing;
    // Starts at 1 because the label may be absent. A header with only "mean" for the inputs mean,
    // sd and n is told that it lacks "sd, n".
    for (std::size_t k = 1; k < names.size(); ++k)
        if (found.column[k] < 0)
            missing += (missing.empty() ? "" : ", ") + std::string(names[k]);
    if (!missing.empty())
        found.error = "the header row lacks the column(s) " + missing + " (it needs " + needs + "; label is optional)";
    return found;
}

CaseRow RowFromRecord(std::vector<std::string>& record, const std::vector<long>& column)
{
    // Covers both an absent label column (-1) and a record shorter than the header. The cell is
    // moved out, so each position can be taken only once from a record.
    const auto cell = [&record](long c) {
        return c >= 0 && static_cast<std::size_t>(c) < record.size() ? std::move(record[static_cast<std::size_t>(c)])
                                                                      : std::string();
    };
    CaseRow row;
    row.label = cell(column[0]);
    // Cells come out in input order, whatever the order in the file. For the inputs mean, sd and
    // n, the header "n,label,mean,sd" gives the positions {1, 2, 3, 0}.
    for (std::size_t k = 1; k < column.size(); ++k)
        row.cells.push_back(cell(column[k]));
    return row;
}

std::string EmptyTableError(const Analysis& analysis)
{
    std::vector<std::string_view> inputNames;
    for (const AnalysisInput& input : analysis.inputs)
        inputNames.push_back(input.name);
    return "the table is empty: it needs a header row with the columns " + JoinWithAnd(inputNames);
}

CaseTableInput ReadCaseTable(const Analysis& analysis, std::string_view csvText)
{
    CaseTableInput in;
    CsvReadResult csv = ReadCsv(csvText);
    if (!csv.error.empty()) {
        in.error = "not a CSV table: " + csv.error;
        return in;
    }
    if (csv.records.empty()) {
        in.error = EmptyTableError(analysis);
        return in;
    }
    const TableHeaderColumns found = FindTableColumns(analysis, csv.records.front());
    if (!found.error.empty()) {
        in.error = found.error;
        return in;
    }
    // Record 0 is the header. The cells are moved out of `csv.records`, which is not read again
    // afterwards.
    for (std::size_t r = 1; r < csv.records.size(); ++r)
        in.rows.push_back(RowFromRecord(csv.records[r], found.column));
    return in;
}

CaseOutcome RunCaseRow(const Analysis& analysis, const CaseRow& row)
{
    CaseOutcome out;
    std::variant<AnalysisValues, Refusal> checked = CheckEntries(analysis, row.cells);
    if (const auto* refusal = std::get_if<Refusal>(&checked)) {
        out.error = refusal->Text();
        return out;
    }
    // The values are stored before the computation, so they are also present when the analysis
    // itself fails. TableLine still writes such a row from its cells, because it goes by the error
    // text.
    out.values = std::move(std::get<AnalysisValues>(checked));
    if (const auto error = Compute(analysis, out.values, out.result))
        out.error = *error;
    return out;
}

std::string TableHeader(const Analysis& analysis)
{
    return CsvRecord(TableColumns(analysis));
}

std::string TableLine(const Analysis& analysis, const CaseRow& row, const CaseOutcome& outcome)
{
    // Text cells (the label, a refused row's cells that are not numbers, the reason) are
    // written so that a spreadsheet never runs them as formulas; numbers as they are.
    std::string line = CsvTextField(row.label);
    // Both branches must write the same number of cells to stay under the header: the label, one
    // for each input, one for each field, and the reason. With three inputs and two fields that is
    // six commas either way.
    if (outcome.Computed()) {
        for (const double x : outcome.values) {
            line += ',';
            line += RoundTripNumber(x);
        }
        for (const std::optional<double>& x : outcome.result.fields) {
            line += ',';
            if (x)
                line += RoundTripNumber(*x);
        }
        // Opens the reason column, which stays empty for a computed row.
        line += ',';
    } else {
        for (std::size_t i = 0; i < analysis.inputs.size(); ++i) {
            const std::string_view cell = i < row.cells.size() ? std::string_view(row.cells[i]) : std::string_view();
            line += ',';
            line += IsWrittenNumber(cell) ? CsvField(cell) : CsvTextField(cell);
        }
        // One comma for each result field leaves those cells empty, so that the reason lands in
        // its own column.
        line.append(analysis.fields.size(), ',');
        line += ',';
        line += CsvTextField(outcome.error);
    }
    line += '\n';
    return line;
}

TableRun RunCaseTable(const Analysis& analysis, std::string_view csvText, unsigned threads,
                      const ProgressCallback& progress)
{
    TableRun run;
    const CaseTableInput in = ReadCaseTable(analysis, csvText);
    if (!in.error.empty()) {
        run.error = in.error;
        return run;
    }
    run.read = true;
    run.csv = TableHeader(analysis);

    struct Done {
        // Points into `in.rows`, which is not changed during the run and outlives it, so the rows
        // need not be copied.
        const CaseRow* row;
        CaseOutcome outcome;
    };
    // Advanced without a lock, so the batch runner must call the source function from one thread
    // at a time. The same holds for the output function, which appends to `run.csv`.
    std::size_t next = 0;
    BatchOptions options;
    options.threads = threads;
    options.total = in.rows.size();
    options.progress = progress;
    RunInOrder<const CaseRow*, Done>(
        [&]() -> std::optional<const CaseRow*> {
            if (next >= in.rows.size())
                return std::nullopt;
            return &in.rows[next++];
        },
        [&analysis](const CaseRow* row) { return Done{row, RunCaseRow(analysis, *row)}; },
        [&](Done&& done) {
            run.anyRefused = run.anyRefused || !done.outcome.Computed();
            run.csv += TableLine(analysis, *done.row, done.outcome);
        },
        options);
    return run;
}

namespace {

// Thrown by the writer of a streamed table to end the run when its output is gone.
struct OutputGone {};

}  // namespace

TableStream StreamCaseTable(const Analysis& analysis, CsvReader& reader, const TableWriter& write, unsigned threads,
                            const ProgressCallback& progress)
{
    TableStream run;
    std::vector<std::string> record;
    // No first record means either that the reader failed, in which case its message is passed on,
    // or that the input has no records at all.
    if (!reader.Next(record)) {
        run.error = !reader.Error().empty() ? reader.Error() : EmptyTableError(analysis);
        return run;
    }
    const TableHeaderColumns found = FindTableColumns(analysis, record);
    if (!found.error.empty()) {
        run.error = found.error;
        return run;
    }
    run.read = true;
    // `read` is already true here: a writer that refuses the header leaves a run that was read and
    // stopped, with no rows.
    if (!write(TableHeader(analysis))) {
        run.stopped = true;
        return run;
    }

    struct Done {
        // The row is owned here, not pointed to as in RunCaseTable, because no list of rows is
        // kept and `record` is filled again for the next one.
        CaseRow row;
        CaseOutcome outcome;
    };
    BatchOptions options;
    options.threads = threads;
    options.progress = progress;
    try {
        RunInOrder<CaseRow, Done>(
            [&]() -> std::optional<CaseRow> {
                if (!reader.Next(record))
                    return std::nullopt;
                return RowFromRecord(record, found.column);
            },
            [&analysis](const CaseRow& row) { return Done{row, RunCaseRow(analysis, row)}; },
            [&](Done&& done) {
                run.anyRefused = run.anyRefused || !done.outcome.Computed();
                ++run.rows;
                // The output function has no return value to stop the batch with, so an exception
                // carries the stop out of RunInOrder to the handler below.
                if (!write(TableLine(analysis, done.row, done.outcome)))
                    throw OutputGone{};
            },
            options);
    } catch (const OutputGone&) {
        run.stopped = true;
        return run;
    }
    // The source function ends the batch in the same way at the end of the input and at a reader
    // error. Only the reader's message tells them apart, and it is empty after a normal end.
    run.error = reader.Error();
    return run;
}
