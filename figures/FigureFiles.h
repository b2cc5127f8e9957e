#pragma once
// The figure files of the command line: one case's figure from its entries, and a table's
// figures into a folder, one file a row. Each analysis's figure comes from its result
// (FigureFromFields, analysis/FigureData.h); an analysis without one writes nothing.
#include <span>
#include <string>
#include <string_view>

#include "analysis/Analysis.h"

// The figure of one case, checked and computed from `entries` (input order) under
// `options`, written to `path` (.svg, .png or .pdf). The error text, or "" when written.
std::string WriteCaseFigure(const Analysis& analysis, std::span<const std::string> entries,
                            const AnalysisOptions& options, const std::string& path);

// A row's file name: its label with every character other than a letter, a digit, ".",
// "-" or "_" made "_" (and no leading "."), or "row-N" (N counting from 1) without a label;
// then "." and `extension`.
std::string FigureFileName(std::string_view label, std::size_t rowNumber, std::string_view extension);

struct TableFigures {
    std::size_t written = 0;
    std::string error;  // the first file that could not be written, and why
};

// The figures of a table's computed rows (the CSV text as the table was read) into `folder`
// (created when missing), in the format `extension` names (svg, png, pdf). Refused rows
// get no file; two rows with one name are told apart by "-N" with the row's number.
TableFigures WriteTableFigures(const Analysis& analysis, std::string_view csvText, const std::string& folder,
                               std::string_view extension, const AnalysisOptions& options);
