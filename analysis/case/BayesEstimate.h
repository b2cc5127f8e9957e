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
// The draws come in blocks of BayesBlockSize, block b from a stream seeded from
// (seed, b). Blocks may run on any threads; each writes its own sums, and the sums are
// added in block order, so the answer depends on the seed alone. Up to 2^20 draws every z_i
// is kept for the quantiles; beyond, the quantiles are the exact order statistics found by
// histograms of the z_i over passes that draw the same blocks again (see the .cpp), so the
// memory stays bounded (a few tens of MB) whatever the number of draws.
#include <cstdint>
#include <vector>

#include "CaseOptions.h"
#include "EffectSize.h"

inline constexpr int64_t BayesBlockSize = 8192;

struct BayesEstimate {
    double percentBelow = 0;       // 100 * mean of the p_i
    double percentBelowError = 0;  // its Monte Carlo standard error, 100 * sd(p_i) / sqrt(N)
    EffectLimits limits;
};

// The sample quantile of sorted data at probability q in [0, 1]: linear interpolation
// between the order statistics at (N - 1) q (the rule most statistics packages use by
// default). `data` is reordered (std::nth_element); it must hold at least one value.
double SampleQuantile(std::vector<double>& data, double q);

// n >= 2, SD > 0, draws >= 1, level in [50, 99.9]: the estimate. threads = 0 uses as many as
// the machine has. Throws std::invalid_argument for arguments outside these ranges.
BayesEstimate EstimateBayes(double mean, double sd, int32_t n, double score, double levelPercent,
                            IntervalKind kind, int64_t draws, uint32_t seed, unsigned threads = 0);
