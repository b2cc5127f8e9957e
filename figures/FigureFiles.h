#pragma once
// The figure files of the command line: one case's figure, and a table's figures into a
// folder, one file a row. Each comes from the analysis's description (Analysis::figure,
// ResultFigure); an analysis without one writes nothing.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <set>
#include <string>
#include <string_view>

#include "Analysis.h"
#include "CaseTable.h"

class QThreadPool;

// The figure of a computed case (its accepted values and its result), written to `path`
// (.svg, .png or .pdf). The error text, or "" when written.
std::string WriteResultFigure(const Analysis& analysis, const AnalysisValues& values, const AnalysisResult& result,
                              const std::string& path);

// A row's file name: its label with every character other than a letter, a digit, ".",
// "-" or "_" made "_" (and no leading "."), or "row-N" (N counting from 1) without a label;
// then "." and `extension`.
std::string FigureFileName(std::string_view label, std::size_t rowNumber, std::string_view extension);

// The figures of a table's computed rows into a folder, in the format `extension` names
// (svg, png, pdf). The rows come in input order (TableSettings::eachRow), which names their
// files; the files are drawn and written on a pool of threads, a bounded number of rows
// waiting at a time (a row waits for a free place). Refused rows get no file; a row whose
// name an earlier row took is told apart by "-N" with its number.
class TableFigureFolder {
public:
    TableFigureFolder(std::string folder, std::string extension);
    ~TableFigureFolder();
    // Creates the folder when missing: the error text, or "".
    std::string Prepare() const;
    // The row's figure file (`index` from 0), queued; `analysis` must outlive Finish.
    void Row(const Analysis& analysis, std::size_t index, const CaseRow& row, const CaseOutcome& outcome);
    // Waits until every queued file is written.
    void Finish();
    // After Finish: the files written, and the error of the first row (in input order) whose
    // file could not be drawn or written ("" when none).
    std::size_t Written() const { return written_; }
    std::string Error() const;

private:
    std::string folder_;
    std::string extension_;
    std::set<std::string> used_;
    std::mutex mutex_;  // guards written_ and errors_
    std::size_t written_ = 0;
    std::map<std::size_t, std::string> errors_;  // by row index
    std::counting_semaphore<> places_;            // rows that may wait or be drawn at once
    std::unique_ptr<QThreadPool> pool_;           // last: destroyed (waited for) first
};
