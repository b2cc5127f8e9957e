#pragma once
// A controls file: the controls' raw scores, from which an analysis takes its summary
// inputs instead of typed ones. CSV as ReadCsv reads it (a header row, comma, quotes,
// CR LF or LF, a UTF-8 byte-order mark allowed), one row per control, one column per
// measure; the header names the columns (matched ignoring case and surrounding blanks)
// and columns not asked for are ignored, whatever they hold.
//
// A cell of a chosen column is a number with "." as the decimal point (an optional sign,
// digits, an optional exponent; blanks around it ignored), read to the nearest double; an
// empty cell leaves that control out of every statistic over that column's set, and the
// summary counts the controls used and those skipped (in a file of one column an empty
// cell makes an empty line, which CSV reads as no record at all: such a control is not
// counted). Anything else in a chosen column
// ends the reading with ControlsFileError, which names the file, the line, the column and
// the cell. The file is read once, record by record: the statistics take memory
// independent of the number of controls (tSample_moments), and the values of each column
// are kept only while there are few enough for the W test of normality (at most 5000).
// No Qt.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Csv.h"
#include "NormalityTest.h"

class ControlsFileError : public std::runtime_error {
public:
    // "controls.csv: line 3, column memory: not a number (got 1O1)" for a cell; line 0
    // and an empty column for an error of the whole file.
    ControlsFileError(const std::string& text, std::size_t line, std::string column, std::string cell);
    std::size_t Line() const { return line_; }
    const std::string& Column() const { return column_; }
    const std::string& Cell() const { return cell_; }

private:
    std::size_t line_;
    std::string column_;
    std::string cell_;
};

// The W test of one column, or why there is none.
struct ControlsNormality {
    std::optional<stats::tNormality_w> test;
    std::string missing;  // "needs 3 to 5000 controls", "the values are all equal"
};

struct ControlsColumn {
    std::string name;            // as the header spells it
    std::optional<double> mean;  // with 1 control or more
    std::optional<double> sd;    // divisor n - 1, with 2 controls or more
    ControlsNormality normality;
};

// The statistics of chosen columns over the controls with a value in every one of them.
struct ControlsSummary {
    std::string file;           // the file's name as given
    std::int64_t used = 0;      // controls with a value in every chosen column
    std::int64_t skipped = 0;   // controls with an empty cell in one of them
    std::vector<ControlsColumn> columns;              // in the order asked for
    std::vector<std::optional<double>> correlations;  // k x k by rows; empty on the diagonal,
                                                      // and with fewer than 2 controls or an SD of 0
    std::optional<double> Correlation(std::size_t a, std::size_t b) const;
};

// Reads the controls' records from `reader` (header first). `fileName` names the file in
// errors. Throws ControlsFileError for a column that the header lacks or names twice, a
// column asked for twice, a cell that is not a number, and a file that is not CSV.
ControlsSummary SummariseControls(CsvReader& reader, std::string_view fileName, std::span<const std::string> columns);

// The same for a file on disk (`fileName` as the user gave it; "-" is not special).
// A file that cannot be opened or read is a ControlsFileError too.
ControlsSummary ReadControlsFile(const std::string& path, std::span<const std::string> columns);

// The column names of a controls file's header row, as it spells them (blanks around them
// dropped), for a window's choice of columns. A ControlsFileError for a file that cannot be
// read or is empty.
std::vector<std::string> ReadControlsHeader(const std::string& path);

// A column of scores pasted as text (from a spreadsheet or typed): one score a line (LF,
// CR LF or CR), blanks around it ignored. A first line that is not a number is the
// column's name (a copied header); without one the column is named `name`. An empty line
// between scores is a control without a score (skipped); empty lines at the end are not
// counted. Anything else that is not a number is a ControlsFileError naming `name` as the
// file, its line and the column.
ControlsSummary SummarisePastedScores(std::string_view text, std::string_view name);

// A statistic as an entry holds it: the shortest text in fixed notation (the entries take
// no exponent) that reads back as the same double, so that the entry keeps it to full
// precision ("102.375", "0.000012", "6.394985014316557").
std::string ControlsEntryText(double value);

// ---- the summary inputs of the analyses ----

// The single case: mean, SD and n of one column.
struct SingleCaseControls {
    std::string file;
    std::int64_t n = 0;  // the controls used
    std::int64_t skipped = 0;
    ControlsColumn task;
};
SingleCaseControls SingleCaseFromControls(const ControlsSummary& summary);  // the first column

// Two tasks: the controls with both scores, their means, SDs and correlation.
struct TwoTaskControls {
    std::string file;
    std::int64_t n = 0;
    std::int64_t skipped = 0;
    ControlsColumn x;
    ControlsColumn y;
    std::optional<double> r;
};
TwoTaskControls TwoTasksFromControls(const ControlsSummary& summary);  // columns x, y

// The task with covariates, over the controls complete in the task and every covariate.
struct CovariateControls {
    std::string file;
    std::int64_t n = 0;
    std::int64_t skipped = 0;
    ControlsColumn task;
    std::vector<ControlsColumn> covariates;
    std::vector<std::optional<double>> rWithTask;  // one per covariate
    struct Pair {
        int first = 0;   // covariates numbered from 1 in the order given
        int second = 0;
        std::optional<double> r;
    };
    std::vector<Pair> pairs;  // every pair first < second once
};
CovariateControls CovariatesFromControls(const ControlsSummary& summary);  // the task first

// The report's lines on the controls: how many were used and skipped and from which
// file, then for each column its W test (or why there is none), and, for a column whose
// p-value is below 0.05, the warning that its scores are unlikely to come from a normal
// population. Numbers in the C library's current locale, as the report's are.
std::vector<std::string> ControlsReportLines(const ControlsSummary& summary);

// The level below which the report warns that the controls are unlikely to be normal.
inline constexpr double NormalityWarningLevel = 0.05;
