#pragma once
// An analysis without the windows: one case given as entry texts (and notes), or a table of
// cases read from CSV and written back as CSV or JSON with the results. Both derive
// everything from the analysis's description: the entries pass its checks (the refusals
// worded plainly, "sd: must be greater than 0 (got -15)"), the numbers come from its
// computation under the options given, one case prints its report or its JSON object and a
// table's columns are its inputs and fields. Rows are checked and computed on every core
// and written in input order, each as soon as it is done. No Qt, and nothing here touches
// the normative data file.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Analysis.h"
#include "BatchRunner.h"
#include "Csv.h"

// ---- one case ----

struct OneCaseOutcome {
    std::vector<std::string> reportLines;  // the report as one Compute appends it to an empty viewer
    AnalysisValues values;                 // the accepted entries, as the result was computed from
    AnalysisResult result;                 // what the report was made from
    std::string refusal;                   // why there is no report (a refused entry, an error of
                                           // the analysis); empty when computed
    bool Computed() const { return refusal.empty(); }
};

// Checks `entries` (one per input, in input order; missing ones are empty), analyses under
// `options` and builds the report. Report numbers are formatted in the C library's current
// locale, as the viewer's are.
OneCaseOutcome RunOneCase(const Analysis& analysis, std::span<const std::string> entries,
                          std::optional<std::string_view> notes = std::nullopt, const AnalysisOptions& options = {});

// A computed case as its JSON object (the analysis's json) on one line, ended by LF.
// Numbers in their shortest exact form with ".", whatever the locale.
std::string OneCaseJson(const Analysis& analysis, const OneCaseOutcome& outcome);

// Notes given as one text, as report lines: split at line breaks (LF, CR LF or CR); a final
// line break adds no line.
std::vector<std::string> NotesFromText(std::string_view notes);

// The text of report lines: each line followed by LF (the viewer's text after appending
// them to an empty memo).
std::string ReportText(const std::vector<std::string>& lines);

// ---- a table ----

struct CaseRow {
    std::string label;               // the label cell ("" when the table has none)
    std::vector<std::string> cells;  // the input cells as read, in input order ("" when missing)
    std::string refusal = {};        // why the row as read is refused before its entries are
                                     // checked (more cells than the header); "" otherwise
};

// The columns a header row names: label (-1 when absent) and then each input, in input
// order; `error` says what is missing or doubled. An optional input and one with a
// default may be absent (its cells are then empty).
struct TableHeaderColumns {
    std::vector<long> column;
    std::size_t cells = 0;  // the header's cells: a row may have no more
    std::string error;
};
TableHeaderColumns FindTableColumns(const Analysis& analysis, const std::vector<std::string>& header);

// The error of a table without a header row: what the header must name.
std::string EmptyTableError(const Analysis& analysis);

// A row of the table from a record of its cells (taken from `record`); a missing cell is "".
// A record of more than `headerCells` cells (when not 0) is refused: its cells are no
// longer under their names (an unquoted decimal comma, "100,5", shifts every cell after it).
CaseRow RowFromRecord(std::vector<std::string>& record, const std::vector<long>& column, std::size_t headerCells = 0);

struct CaseOutcome {
    AnalysisValues values;  // the accepted entries as the numbers they were read as
    AnalysisResult result;
    std::string error;      // a refusal or an error of the analysis; empty when computed
    bool Computed() const { return error.empty(); }
};

// Checks and computes one row under `options`; safe on any thread. The rows of a table
// run on every core already, so a row's own computation runs on the calling thread alone
// (whatever `options` says of threads).
CaseOutcome RunCaseRow(const Analysis& analysis, const CaseRow& row, const AnalysisOptions& options = {});

// The header line of the output table: TableColumns, ended by LF.
std::string TableHeader(const Analysis& analysis);

// One output line: a computed row as the numbers it was read as and its results (shortest
// exact form, "."; a field not available is empty), a refused row as its cells as read, no
// results and the reason. Text cells (the label, the reason, a refused cell that is not a
// number as the table writes numbers) go through CsvTextField: one that begins with "=",
// "+", "-", "@", a tab or a CR is written as "'" and the text, quoted, so that a spreadsheet
// does not run it.
std::string TableLine(const Analysis& analysis, const CaseRow& row, const CaseOutcome& outcome);

// One row as a JSON object: "label", the inputs by name, the analysis's json keys, "error".
// A computed row gives its inputs as the numbers they were read as and error null; a
// refused row its cells as read (strings), the results null (refusedJson under `options`)
// and the reason.
JsonValue::Object TableJsonObject(const Analysis& analysis, const CaseRow& row, const CaseOutcome& outcome,
                                  const AnalysisOptions& options = {});

// How a table is written.
enum class TableFormat {
    Csv,   // the header line, then one line per row
    Json,  // one array, one object per row and line: "[", "\n{...}", ",\n{...}", ..., "\n]\n"
};

// The output of a table in pieces, so that it can be written as the rows complete: the
// text before the first row, each row's text (`index` counts from 0) and the text after
// the last row.
std::string TableStart(const Analysis& analysis, TableFormat format);
std::string TableRowText(const Analysis& analysis, TableFormat format, std::size_t index, const CaseRow& row,
                         const CaseOutcome& outcome, const AnalysisOptions& options = {});
std::string TableEnd(TableFormat format);

// What a table is computed and written with.
struct TableSettings {
    AnalysisOptions options;
    TableFormat format = TableFormat::Csv;
    // What a front end makes of each row besides its text (its figure's file, say): called
    // with the row's index (from 0), the row and its outcome, computed or refused, for every
    // row written, in input order, on the thread that writes the pieces, after the row's
    // piece was written. Empty: nothing.
    std::function<void(std::size_t index, const CaseRow& row, const CaseOutcome& outcome)> eachRow{};
};

// ---- a table streamed ----

// Takes one piece of the output (the table's start, then one piece a row, then its end);
// false when the output is gone (a pipe whose reader has stopped, a write error), which
// ends the run.
using TableWriter = std::function<bool(std::string_view)>;

struct TableStream {
    bool read = false;        // the header was read: the output began
    bool anyRefused = false;  // some row was refused or could not be analysed
    bool stopped = false;     // the writer refused a piece: the run ended there
    std::size_t rows = 0;     // rows written
    std::string error;        // why the table could not be read (before or after `rows` rows)
};

// The case a table's header asks for: for an analysis with a group of inputs, as many
// members as the header names the first input of (covariate_1_mean, covariate_2_mean, ...);
// otherwise the analysis itself.
const Analysis& TableCase(const Analysis& analysis, const std::vector<std::string>& header);

// A table read record by record from `reader`, every row checked and computed under
// `settings.options` on `threads` threads (0: one per core) with a bounded number of rows
// in flight, and written in `settings.format` row by row in input order as the rows
// complete: memory does not grow with the table. The reader hands the workers blocks of
// whole records (TableBlockBytes at most, fewer rows when rows are slow to compute); each
// worker parses, checks, computes and formats its block; at most TableBytesInFlight of
// input and output are held at once (a single larger record goes alone). The pieces are
// TableStart, TableRowText for each row and, when the whole input was read, TableEnd (not
// written when it is empty); the writer runs on a thread of its own. A reader's error (a
// record too long, input that is not text) ends the run after the rows before it, without
// TableEnd: a JSON array cut short stays unclosed. `progress` gets the rows written (the
// total is not known: 0) about every 200 ms, at the end, and whenever the input waits
// after every row read so far was written: a writer that holds its pieces back may send
// them then, so that the rows of a slow input (a terminal, a pipe) are seen as they are
// done.
constexpr std::size_t TableBlockBytes = 64 * 1024;
constexpr std::size_t TableBytesInFlight = 8 * 1024 * 1024;
TableStream StreamCaseTable(const Analysis& analysis, CsvReader& reader, const TableWriter& write,
                            unsigned threads = 0, const ProgressCallback& progress = {},
                            const TableSettings& settings = {});

// ---- a table in memory ----

struct TableRun {
    bool read = false;        // the text was a table of cases
    bool anyRefused = false;  // some row was refused or could not be analysed
    std::string csv;          // the output table, CSV or JSON (empty when !read)
    std::string error;        // why the table could not be read
};

// The whole table from one text, as StreamCaseTable writes it; but a text that is not CSV
// anywhere is refused before any row is computed, so that the output is either the whole
// table or nothing. `progress` as the batch runner calls it, with the total number of rows.
TableRun RunCaseTable(const Analysis& analysis, std::string_view csvText, unsigned threads = 0,
                      const ProgressCallback& progress = {}, const TableSettings& settings = {});
