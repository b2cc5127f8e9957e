#include "Analysis.h"


std::variant<AnalysisValues, Refusal> CheckEntries(const Analysis& analysis, std::span<const std::string> entries)
{
    AnalysisValues values;
    values.reserve(analysis.inputs.size());
    for (std::size_t i = 0; i < analysis.inputs.size(); ++i) {
        const AnalysisInput& input = analysis.inputs[i];
        const std::string_view text = i < entries.size() ? std::string_view(entries[i]) : std::string_view();
        std::variant<double, Refusal> checked = CheckEntry(input.name, input.rule, text);
        if (auto* refusal = std::get_if<Refusal>(&checked))
            return std::move(*refusal);
        values.push_back(std::get<double>(checked));
    }
    return values;
}

std::vector<std::string> TableColumns(const Analysis& analysis)
{
    std::vector<std::string> columns{"label"};
    for (const AnalysisInput& input : analysis.inputs)
        columns.emplace_back(input.name);
    for (const std::string_view field : analysis.fields)
        columns.emplace_back(field);
    columns.emplace_back("error");
    return columns;
}
