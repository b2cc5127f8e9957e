#pragma once
// The Bayesian estimate of the abnormality of the difference between two tasks, by
// simulation from the posterior of the controls' mean vector mu and covariance matrix
// Sigma. With A the controls' sample covariance matrix of (X, Y) and S = (n - 1) A:
//   standard prior    Sigma ~ inverse-Wishart(S, n);
//   calibrated prior  Sigma ~ inverse-Wishart((n - 2) S / (n - 1), n - 2), kept when
//                     u^2 <= 1 - rho^2 (u uniform on (0, 1), rho the draw's correlation),
//                     drawn again otherwise;
// then mu = (mean_x, mean_y) + chol(Sigma) z / sqrt(n), and the person's difference
//   standardized      zhat = ((score_x - mu_1) / sigma_1 - (score_y - mu_2) / sigma_2) / sqrt(2 - 2 rho),
//   raw               zhat = ((score_x - mu_1) - (score_y - mu_2)) / sqrt(sigma_11 + sigma_22 - 2 sigma_12),
// with p = Phi(zhat). The percentage below is 100 times the mean of the p; its limits at
// level L are 100 times the quantiles of the p at (1 - L) / 2 and (1 + L) / 2, those of the
// effect size the same quantiles of zhat.
//
// Under the standard prior on the raw scale the mean of the p estimates the classical
// percentage below of the raw difference test (the tests check it).
//
// The draws come from the analyses' Monte Carlo driver (MonteCarlo.h): blocks of
// DifferenceBlockSize, block b from the stream tRandomStream::ForBlock(seed, b), on any
// threads, the sums added in block order, so the answer depends on the seed alone.
//
// Memory, whatever the draws: up to `kept` draws (DifferenceKeptDraws, 2^21: 16 MiB) every
// zhat is kept and the quantiles read from them; beyond, the driver finds the four order
// statistics the quantiles need by its exact selection (a bracket about each quantile
// collected in the first pass, then, if a rank falls outside it, histograms of the keys
// over the draws made again): the same numbers as if every draw were kept, so this adds no
// error to the Monte Carlo error; at most `kept` zhat held at once for the brackets and
// for one range of ranks, the driver's histograms, and 32 bytes of sums a block.
#include <cstdint>

#include "Difference.h"
#include "MonteCarlo.h"

inline constexpr int64_t DifferenceBlockSize = MonteCarloBlockSize;
inline constexpr int64_t DifferenceKeptDraws = int64_t{1} << 21;
// The driver uses at most this many threads; the numbers do not depend on it.
inline constexpr int64_t DifferenceMostThreads = MonteCarloMostThreads;

struct DifferenceBayesEstimate {
    double percentBelow = 0;       // 100 * mean of the p
    double percentBelowError = 0;  // 100 * sd(p) / sqrt(N), its Monte Carlo standard error
    double lowerPct = 0;           // two-sided limits at the level
    double upperPct = 0;
    double effectLower = 0;
    double effectUpper = 0;
};

// The inputs as CheckDifference accepts them (n >= 4, SDs above 0, |r| < 1, draws >= 1,
// level in [50, 99.9]); throws std::invalid_argument otherwise. threads = 0 uses as many
// as the machine has (at most DifferenceMostThreads). `kept` (at least 1) bounds the draws
// held at once; the numbers do not depend on it.
DifferenceBayesEstimate EstimateDifferenceBayes(const DifferenceInputs& in, DifferenceScale scale,
                                                DifferencePrior prior, double levelPercent, int64_t draws,
                                                uint32_t seed, unsigned threads = 0,
                                                int64_t kept = DifferenceKeptDraws);
