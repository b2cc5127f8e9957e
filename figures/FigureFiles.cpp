#include "figures/FigureFiles.h"

#include <QDir>
#include <set>
#include <variant>
#include <vector>

#include "analysis/CaseTable.h"
#include "analysis/FigureData.h"
#include "analysis/SingleCaseAnalysis.h"
#include "figures/Figures.h"

namespace {

std::optional<FigureData> FigureOf(const Analysis& analysis, const AnalysisValues& values,
                                   const AnalysisResult& result, const AnalysisOptions& options)
{
    const std::vector<std::string_view> names(analysis.fields.begin(), analysis.fields.end());
    // Analyses that read no case options leave them at their defaults.
    CaseOptions caseOptions;
    if (analysis.name == "single case" || analysis.name == "score allowing for covariates")
        caseOptions = SingleCaseReportOptions(options).analysis;
    return FigureFromFields(analysis.name, values, names, result.fields, caseOptions);
}

}  // namespace

std::string WriteCaseFigure(const Analysis& analysis, std::span<const std::string> entries,
                            const AnalysisOptions& options, const std::string& path)
{
    const std::variant<AnalysisValues, Refusal> checked = CheckEntries(analysis, entries);
    if (const auto* refusal = std::get_if<Refusal>(&checked))
        return refusal->Text();
    const AnalysisValues& values = std::get<AnalysisValues>(checked);
    try {
        const AnalysisResult result = analysis.compute(values, options);
        const std::optional<FigureData> figure = FigureOf(analysis, values, result, options);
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

TableFigures WriteTableFigures(const Analysis& analysis, std::string_view csvText, const std::string& folder,
                               std::string_view extension, const AnalysisOptions& options)
{
    TableFigures out;
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        out.error = "cannot create the folder " + folder;
        return out;
    }
    const CaseTableInput table = ReadCaseTable(analysis, csvText);
    if (!table.error.empty()) {
        out.error = table.error;
        return out;
    }
    std::set<std::string> used;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const CaseRow& row = table.rows[i];
        const CaseOutcome outcome = RunCaseRow(analysis, row, options);
        if (!outcome.Computed())
            continue;
        std::optional<FigureData> figure;
        try {
            figure = FigureOf(analysis, outcome.values, outcome.result, options);
        } catch (const std::exception& e) {
            if (out.error.empty())
                out.error = "row " + std::to_string(i + 1) + ": " + e.what();
            continue;
        }
        if (!figure)
            continue;
        std::string name = FigureFileName(row.label, i + 1, extension);
        if (!used.insert(name).second) {
            name = FigureFileName(row.label + "-" + std::to_string(i + 1), i + 1, extension);
            used.insert(name);
        }
        const std::string error = WriteFigure(*figure, (QDir(QString::fromStdString(folder)).filePath(
                                                            QString::fromStdString(name))).toStdString());
        if (!error.empty()) {
            if (out.error.empty())
                out.error = error;
            continue;
        }
        ++out.written;
    }
    return out;
}
