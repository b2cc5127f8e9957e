#pragma once
// The Bayesian estimate of the abnormality of a score, under the flat prior on the mean
// and on the log SD of the normative population.
//
// For i = 1..N: X_i chi-square with nu = n - 1 degrees of freedom, sigma_i^2 = nu SD^2 / X_i,
// mu_i normal with mean `mean` and variance sigma_i^2 / n, z_i = (score - mu_i) / sigma_i and
// p_i = Phi(z_i). The estimate of the percentage below is 100 times the mean of the p_i; the
// limits at level L are the quantiles of the z_i (effect size) and 100 times those of the
// p_i (percentage) at (1 - L) / 2 and (1 + L) / 2 (two-sided), at 1 - L (lower limit alone)
// or at L (upper limit alone). Under this prior the limits are the classical ones up to the
// Monte Carlo error, and the mean of the p_i estimates the classical percentage below.
//
// The draws come from the analyses' Monte Carlo driver (MonteCarlo.h): blocks of
// BayesBlockSize, block b from a stream seeded from (seed, b), on any threads, the sums
// added in block order, so the answer depends on the seed alone. The quantiles are the
// exact order statistics of the z_i; beyond 2^20 draws they are found by the driver's
// selection (usually within the one pass, else over the draws made again), so the memory
// stays bounded (about 100 MB at most) whatever the draws.
#include <cstdint>
#include <vector>

#include "CaseOptions.h"
#include "EffectSize.h"
#include "MonteCarlo.h"

inline constexpr int64_t BayesBlockSize = MonteCarloBlockSize;

struct BayesEstimate {
    double percentBelow = 0;       // 100 * mean of the p_i
    double percentBelowError = 0;  // its Monte Carlo standard error, 100 * sd(p_i) / sqrt(N)
    EffectLimits limits;
};

// SampleQuantile(data, q) (MonteCarlo.h): the rule the limits follow, linear interpolation
// between the order statistics at (N - 1) q.

// n >= 2, SD > 0, draws >= 1, level in [50, 99.9]: the estimate. threads = 0 uses as many as
// the machine has. Throws std::invalid_argument for arguments outside these ranges.
BayesEstimate EstimateBayes(double mean, double sd, int32_t n, double score, double levelPercent,
                            IntervalKind kind, int64_t draws, uint32_t seed, unsigned threads = 0);
