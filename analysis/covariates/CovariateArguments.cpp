/*
 * Reads the three lists through GroupEntriesFromLists under the covariates' description, then
 * repackages its answer as a CovariateCase or passes its refusal on.
 */
#include "CovariateArguments.h"

#include "CovariateAnalysis.h"

std::variant<CovariateCase, Refusal> CovariateCaseEntries(std::span<const std::string> testEntries,
                                                          std::span<const std::string> covariates,
                                                          std::span<const std::string> correlations)
{
    std::variant<GroupCase, Refusal> read =
        GroupEntriesFromLists(CovariatesDescription(), testEntries, covariates, correlations);
    if (auto* refusal = std::get_if<Refusal>(&read))
        return std::move(*refusal);
    GroupCase& c = std::get<GroupCase>(read);
    // The entries are moved, not copied, since read ends here.
    return CovariateCase{c.members, std::move(c.entries)};
}
