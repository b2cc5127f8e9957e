#pragma once
// 95% confidence limits on the percentage of the population below an individual's score.
// The standardized statistic c = sqrt(n) (score - mean) / SD is an observation of a
// non-central t distribution with n - 1 degrees of freedom; the noncentralities at which c
// is its 97.5% and 2.5% point give the lower and upper limit as 100 Phi(delta / sqrt(n)).
#include <cstdint>

#include "SingleCase.h"
#include "distrib.h"

// The noncentrality delta at which the p-quantile of the non-central t with df degrees of
// freedom equals c, to within 1e-6: doubling from [-1, 1], then bisection. Returns the last
// midpoint, or an end of the bracket once that end already prints as a limit of 100.00%
// (or 0.00%) for a sample of df + 1 (see the .cpp). Errors of the distribution library pass.
stats::real NoncentralityForQuantile(stats::real df, stats::real c, stats::real p);

// The same search with every step decided by computing the Quantile, as a reference: it
// returns exactly what NoncentralityForQuantile returns, several times slower.
stats::real NoncentralityForQuantileByQuantiles(stats::real df, stats::real c, stats::real p);

// Sets result.LowerLimitPercent and result.UpperLimitPercent for a sample of n > 2, using
// normal (the standard normal) for Phi.
void ComputeConfidenceLimits(double mean, double sd, int32_t n, double score, stats::tNormal_distribution& normal,
                             SingleCaseResult& result);
