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

#include "Analysis.h"
#include "BatchRunner.h"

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
// results and the reason.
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
