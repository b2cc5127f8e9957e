#pragma once
// The analysis without the windows: one case given as four entry texts (and notes), or a
// table of cases read from CSV and written back as CSV with the results. The entries pass
// the worksheet's parser and range checks, the numbers come from the same analysis and
// limits, and one case prints the same report lines as the results viewer. No Qt, and
// nothing here touches the normative data file.
//
// Threads: the entry checks write the global InputErrorFlag and talk to a Dialogs, so
// every row is checked on the calling thread; only the analysis of accepted rows runs on
// several threads (each with its own distributions).
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ComputeSteps.h"
#include "SingleCase.h"

// Exit statuses of the command line.
namespace CaseExit {
inline constexpr int Done = 0;        // every case computed
inline constexpr int RowRefused = 1;  // a table in which one or more rows were refused
inline constexpr int Failed = 2;      // a refused single case, an unreadable table, bad options
}  // namespace CaseExit

// ---- CSV (RFC 4180: comma, double quotes, CR LF or LF) ----

struct CsvReadResult {
    std::vector<std::vector<std::string>> records;  // the header row first
    std::string error;                              // set when the text is not CSV
};

// Splits CSV text into records of fields. Quoted fields may hold commas, line breaks and
// doubled quotes. A record may end with CR LF, LF or a lone CR; empty lines are skipped;
// a UTF-8 byte-order mark at the start is dropped. An unterminated quote is an error.
CsvReadResult ReadCsv(std::string_view text);

// One field as CSV writes it: quoted (inner quotes doubled) when it holds a comma, a quote,
// CR or LF, or begins or ends with a blank; otherwise unchanged.
std::string CsvField(std::string_view field);

// ---- numbers ----

// The shortest text that reads back to the same double, always with "." ("20", "-1.952",
// "3.2930212683985925", "1e-300").
std::string RoundTripNumber(double x);

// ---- one case ----

struct CaseEntries {
    // The entry texts as given; an absent one is checked as an empty entry.
    std::string mean, sd, n, score;
    std::optional<std::string> notes;  // line breaks (LF, CR LF or CR) separate note lines
};

struct OneCaseOutcome {
    int status = CaseExit::Done;
    std::vector<std::string> reportLines;  // the report as one Compute appends it to an empty viewer
    std::string message;                   // a refusal or error, lines separated by LF
};

// Checks the four entries in slot order, analyses and builds the report. Report numbers
// are formatted in the C library's current locale, as the viewer's are.
OneCaseOutcome RunOneCase(const CaseEntries& entries);

// The notes as report lines: split at line breaks; a final line break adds no line.
std::vector<std::string> NoteLines(std::string_view notes);

// The text of report lines: each line followed by LF (the viewer's text after appending
// them to an empty memo).
std::string ReportText(const std::vector<std::string>& lines);

// ---- a table ----

// The header of every output table, in this order.
inline constexpr std::string_view TableHeader =
    "label,mean,sd,n,score,t,one_tailed,two_tailed,percent_below,lower_pct,upper_pct,error";

struct CaseRow {
    std::string label, mean, sd, n, score;  // the cells as read (missing cells are empty)
};

struct CaseTableInput {
    std::vector<CaseRow> rows;
    std::string error;  // set when the text is not CSV or lacks a required column
};

// Reads a table: the header names the columns mean, sd, n, score and optionally label, in
// any order and case; other columns are ignored.
CaseTableInput ReadCaseTable(std::string_view csvText);

struct CaseOutcome {
    bool accepted = false;  // the checks passed; the analysis then ran (or failed: error set)
    ComputeValues values;
    SingleCaseResult result;
    std::string error;      // a refusal or an error of the analysis; empty when computed
    bool Computed() const { return error.empty(); }
};

// The entry checks of one row (on the calling thread only: they use InputErrorFlag). A
// refusal's message lines are joined by one blank, empty lines left out.
CaseOutcome CheckCaseRow(const CaseRow& row);

// Called on the calling thread while the analysis runs: rows done of total.
using ProgressCallback = std::function<void(std::size_t done, std::size_t total)>;

// Runs the analysis of every accepted outcome on `threads` threads (0: one per core),
// calling `progress` about every `progressPeriod` on the calling thread and once at the end.
void ComputeCases(std::vector<CaseOutcome>& outcomes, unsigned threads = 0, const ProgressCallback& progress = {},
                  std::chrono::milliseconds progressPeriod = std::chrono::milliseconds(200));

// The output table: TableHeader, then one line per row, lines ended by LF.
std::string WriteCaseTable(const std::vector<CaseRow>& rows, const std::vector<CaseOutcome>& outcomes);

struct TableRun {
    int status = CaseExit::Done;
    std::string csv;    // the output table (empty when status is Failed)
    std::string error;  // why the table could not be read
};

// The whole table: read, check, compute, write. Exit status 0 when every row was
// computed, 1 when any row was refused, 2 when the text is not a table of cases.
TableRun RunCaseTable(std::string_view csvText, unsigned threads = 0, const ProgressCallback& progress = {});

// ---- progress on a terminal ----

// Prints "rows done of total" on `out`, rewriting one line, but only when `terminal` is
// true and `delay` has passed since construction; Finish ends the line it started.
class ProgressLine {
public:
    ProgressLine(std::FILE* out, bool terminal, std::chrono::steady_clock::duration delay);
    void Update(std::size_t done, std::size_t total);
    void Finish();

private:
    std::FILE* out_;
    bool terminal_;
    std::chrono::steady_clock::time_point showFrom_;
    bool shown_ = false;
};
