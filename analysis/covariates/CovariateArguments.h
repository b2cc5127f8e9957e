#pragma once
// The covariates as the command line's lists give them (GroupLists.h): each covariate as
// "MEAN,SD,VALUE,R" and each pair as "I,J,R", turned into the entries of CovariateAnalysis(k)
// in its input order. No Qt.
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "GroupLists.h"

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
