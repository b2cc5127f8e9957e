#pragma once
// The covariates as the command line gives them: each covariate as one comma list
// "MEAN,SD,VALUE,R" (its control mean and SD, the individual's value, its correlation with
// the test) and each pair of covariates as "I,J,R" (the covariates numbered from 1 in the
// order given, and their correlation), turned into the entries of CovariateAnalysis(k) in
// its input order. Only the lists' form is checked here: the number of covariates, four
// or three pieces, the pair's numbers, every pair given exactly once (a missing pair is
// refused, never taken as 0). The pieces themselves are entries, checked by the
// analysis's rules ("covariate 2 sd: must be greater than 0 (got -3)"). No Qt.
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "EntryRules.h"

// The pieces of a comma list, as typed between the commas ("1,,2" has an empty middle).
std::vector<std::string> SplitCommaList(std::string_view text);

struct CovariateCase {
    int covariates = 0;                // k, 1 to MaxCovariates
    std::vector<std::string> entries;  // CovariateInputCount(k) entry texts
};

// `testEntries`: the test's mean, SD, sample size and the individual's score (missing ones
// count as empty); `covariates`: one "MEAN,SD,VALUE,R" per covariate, at least one;
// `correlations`: one "I,J,R" per pair (I, J in either order). The entries, or the refusal
// of the first list at fault.
std::variant<CovariateCase, Refusal> CovariateCaseEntries(std::span<const std::string> testEntries,
                                                          std::span<const std::string> covariates,
                                                          std::span<const std::string> correlations);
