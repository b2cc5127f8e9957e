#pragma once
// Entries of the score allowing for covariates shared by the tests and the benchmark: the
// published worked examples, and the entries of a reference case.
#include <cmath>  // NAN, in the references

#include "CovariatePowerReferences.h"
#include "Covariates.h"

// Age: mean 60, SD 10, the individual 75, r with the test -0.5; n = 30, test mean 50,
// SD 10, score 30.
inline CovariateEntries AgeExample()
{
    CovariateEntries e;
    e.testMean = 50;
    e.testSd = 10;
    e.sampleSizeValue = 30;
    e.score = 30;
    e.covariates = {{60, 10, 75, -0.5}};
    return e;
}

// The same with years of education: mean 12, SD 3, the individual 10, r with the test 0.4,
// r with age -0.3.
inline CovariateEntries AgeAndEducationExample()
{
    CovariateEntries e = AgeExample();
    e.covariates.push_back({12, 3, 10, 0.4});
    e.correlations = {{1, 2, -0.3}};
    return e;
}

// The entries of a reference case, with its level and kind of interval.
inline CovariateEntries EntriesOf(const CovariateReference& ref)
{
    CovariateEntries e;
    e.testMean = ref.testMean;
    e.testSd = ref.testSd;
    e.sampleSizeValue = ref.n;
    e.score = ref.score;
    e.covariates = ref.covariates;
    e.correlations = ref.pairs;
    e.options = {ref.levelPercent, ref.kind};
    return e;
}
