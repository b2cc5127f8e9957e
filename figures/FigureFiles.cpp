/*
 * Turns computed analysis results into figure files, either one case's figure or one file for each
 * computed row of a table. Row, on the caller's thread, settles the file name, waits for a free
 * place and queues a task. The task draws and writes the figure on the pool, records the outcome
 * under the mutex and gives the place back. Prepare comes before the first Row, and Written and
 * Error are read after Finish.
 */
#include "figures/FigureFiles.h"

#include <QDir>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "figures/Figures.h"

std::string WriteResultFigure(const Analysis& analysis, const AnalysisValues& values, const AnalysisResult& result,
                              const std::string& path)
{
    // Exceptions become error text here because this also runs as a pool task: one that escaped
    // would skip the release of the row's place.
    try {
        const std::optional<FigureData> figure = ResultFigure(analysis, values, result);
        if (!figure)
            return "this analysis draws no figure";
        return WriteFigure(*figure, path);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string FigureFileName(std::string_view label, std::size_t rowNumber, std::string_view extension)
{
    std::string name;
    for (const char c : label) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        name += plain ? c : '_';
    }
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    if (name.empty())
        name = "row-" + std::to_string(rowNumber);
    return name + "." + std::string(extension);
}

namespace {

// Rows waiting or being drawn, per thread of the pool: enough to keep every thread busy,
// few enough that the rows' results held for their figures stay small.
constexpr int PlacesPerThread = 4;

int PoolThreads()
{
    return std::max(1, QThread::idealThreadCount());
}

}  // namespace

TableFigureFolder::TableFigureFolder(std::string folder, std::string extension)
    : folder_(std::move(folder)),
      extension_(std::move(extension)),
      places_(PlacesPerThread * PoolThreads()),
      pool_(std::make_unique<QThreadPool>())
{
    pool_->setMaxThreadCount(PoolThreads());
}

TableFigureFolder::~TableFigureFolder()
{
    Finish();
}

std::string TableFigureFolder::Prepare() const
{
    if (!QDir().mkpath(QString::fromStdString(folder_)))
        return "cannot create the folder " + folder_;
    return {};
}

void TableFigureFolder::Row(const Analysis& analysis, std::size_t index, const CaseRow& row,
                            const CaseOutcome& outcome)
{
    if (!outcome.Computed() || !analysis.figure)
        return;
    std::string name = FigureFileName(row.label, index + 1, extension_);
    // A second row labelled "a b" at index 4 finds "a_b.svg" taken and gets "a_b-5.svg".
    if (!used_.insert(name).second) {
        name = FigureFileName(row.label + "-" + std::to_string(index + 1), index + 1, extension_);
        used_.insert(name);
    }
    std::string path = QDir(QString::fromStdString(folder_)).filePath(QString::fromStdString(name)).toStdString();
    places_.acquire();
    // The values and the result are copied into the task, which may run after the caller has let
    // go of `outcome`; `analysis` is held by reference.
    pool_->start([this, &analysis, index, path = std::move(path), values = outcome.values, result = outcome.result] {
        const std::string error = WriteResultFigure(analysis, values, result, path);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (error.empty())
                ++written_;
            else
                errors_.emplace(index, "row " + std::to_string(index + 1) + ": " + error);
        }
        places_.release();
    });
}

void TableFigureFolder::Finish()
{
    pool_->waitForDone();
}

std::string TableFigureFolder::Error() const
{
    // The map is ordered by row index, so its first entry is the earliest failed row whichever
    // task finished first.
    return errors_.empty() ? std::string() : errors_.begin()->second;
}
