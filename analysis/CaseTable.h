#pragma once
// An analysis without the windows: one case given as entry texts (and notes), or a table of
// cases read from CSV and written back as CSV with the results. Both derive everything from
// the analysis's description: the entries pass its checks (the refusals worded plainly,
// "sd: must be greater than 0 (got -15)"), the numbers come from its computation, one case
// prints its report and a table's columns are its inputs and fields. Rows are checked and
// computed on every core and written in input order. No Qt, and nothing here touches the
// normative data file.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <functional>

#include "Analysis.h"
#include "BatchRunner.h"
#include "Csv.h"

// ---- one case ----

struct OneCaseOutcome {
    std::vector<std::string> reportLines;  // the report as one Compute appends it to an empty viewer
    std::string refusal;                   // why there is no report (a refused entry, an error of
                                           // the analysis); empty when computed
    bool Computed() const { return refusal.empty(); }
};

// Checks `entries` (one per input, in input order; missing ones are empty), analyses and
// builds the report. Report numbers are formatted in the C library's current locale, as
// the viewer's are.
OneCaseOutcome RunOneCase(const Analysis& analysis, std::span<const std::string> entries,
                          std::optional<std::string_view> notes = std::nullopt);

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
};

struct CaseTableInput {
    std::vector<CaseRow> rows;
    std::string error;  // set when the text is not CSV or lacks an input's column
};

// The columns a header row names: label (-1 when absent) and then each input, in input
// order; `error` says what is missing or doubled.
struct TableHeaderColumns {
    std::vector<long> column;
    std::string error;
};
TableHeaderColumns FindTableColumns(const Analysis& analysis, const std::vector<std::string>& header);

// A row of the table from a record of its cells (taken from `record`); a missing cell is "".
CaseRow RowFromRecord(std::vector<std::string>& record, const std::vector<long>& column);

// Reads a table: the header names every input's column and optionally label, in any order
// and case; other columns are ignored.
CaseTableInput ReadCaseTable(const Analysis& analysis, std::string_view csvText);

struct CaseOutcome {
    AnalysisValues values;  // the accepted entries as the numbers they were read as
    AnalysisResult result;
    std::string error;      // a refusal or an error of the analysis; empty when computed
    bool Computed() const { return error.empty(); }
};

// Checks and computes one row; safe on any thread.
CaseOutcome RunCaseRow(const Analysis& analysis, const CaseRow& row);

// The header line of the output table: TableColumns, ended by LF.
std::string TableHeader(const Analysis& analysis);

// One output line: a computed row as the numbers it was read as and its results (shortest
// exact form, "."; a field not available is empty), a refused row as its cells as read, no
// results and the reason. Text cells (the label, the reason, a refused cell that is not a
// number as the table writes numbers) go through CsvTextField: one that begins with "=",
// "+", "-", "@", a tab or a CR is written as "'" and the text, quoted, so that a spreadsheet
// does not run it.
std::string TableLine(const Analysis& analysis, const CaseRow& row, const CaseOutcome& outcome);

struct TableRun {
    bool read = false;        // the text was a table of cases
    bool anyRefused = false;  // some row was refused or could not be analysed
    std::string csv;          // the output table (empty when !read)
    std::string error;        // why the table could not be read
};

// The whole table: read, then every row checked and computed on `threads` threads (0: one
// per core) and written in input order; `progress` as the batch runner calls it.
TableRun RunCaseTable(const Analysis& analysis, std::string_view csvText, unsigned threads = 0,
                      const ProgressCallback& progress = {});

// ---- a table streamed ----

// Takes one piece of the output (the header, then one line a row); false when the output is
// gone (a pipe whose reader has stopped, a write error), which ends the run.
using TableWriter = std::function<bool(std::string_view)>;

struct TableStream {
    bool read = false;        // the header was read: the output began
    bool anyRefused = false;  // some row was refused or could not be analysed
    bool stopped = false;     // the writer refused a piece: the run ended there
    std::size_t rows = 0;     // rows written
    std::string error;        // why the table could not be read (before or after `rows` rows)
};

// A table read record by record from `reader`, computed on `threads` threads (0: one per
// core) with a bounded number of rows in flight, and written row by row in input order as
// the rows complete: memory does not grow with the table. A reader's error (a record too
// long, input that is not text) ends the run after the rows before it; `progress` gets the
// rows written (the total is not known: 0).
TableStream StreamCaseTable(const Analysis& analysis, CsvReader& reader, const TableWriter& write,
                            unsigned threads = 0, const ProgressCallback& progress = {});
