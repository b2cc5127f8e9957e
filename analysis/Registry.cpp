// The analyses this program offers, in the order the Analysis menu and the help list
// them. Each analysis lives in its own folder and includes the core; the core includes
// none of them. Adding an analysis: its folder, its tests, one line here.
#include <array>

#include "Analysis.h"
#include "CovariateAnalysis.h"
#include "DifferenceAnalysis.h"
#include "PowerAnalysis.h"
#include "SingleCaseAnalysis.h"

std::span<const Analysis* const> Analyses()
{
    static const std::array<const Analysis*, 4> all = {
        &SingleCaseAnalysis(),
        &CovariatesDescription(),
        &PowerAnalysis(),
        &DifferenceAnalysis(),
    };
    return all;
}

const Analysis* FindAnalysis(std::string_view name)
{
    for (const Analysis* analysis : Analyses())
        if (analysis->name == name)
            return analysis;
    return nullptr;
}
