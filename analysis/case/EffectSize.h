#pragma once
// The effect size of the individual's score, z = (score - mean) / SD, with confidence
// limits at any level in [50%, 99.9%], two-sided or one-sided, and the matching limits on
// the percentage of the population below the score.
//
// With c = sqrt(n) z and nu = n - 1, c is an observation of the non-central t with nu
// degrees of freedom and noncentrality sqrt(n) times the population's effect size. At
// level L the two-sided limits are delta_lo / sqrt(n) and delta_hi / sqrt(n), where c is
// the (1 + L) / 2 point of the distribution at delta_lo and its (1 - L) / 2 point at
// delta_hi; a one-sided lower limit uses the L point alone, an upper limit the 1 - L point
// alone. The percentage limits are 100 Phi of the effect-size limits. At 95% two-sided
// these are the report's limits, to the last bit.
//
// AnalyseCase is the whole analysis of one case under the options: the significance test,
// the effect size and the limits, classical or Bayesian, or a refusal with its message.
// No Qt.
#include <cstdint>
#include <optional>
#include <string>

#include "CaseOptions.h"
#include "Presentation.h"
#include "SingleCase.h"
#include "distrib.h"

// IntervalEnds: the two ends of an interval (Presentation.h).

struct EffectLimits {
    IntervalEnds effect;   // on z
    IntervalEnds percent;  // on the percentage below the score, 100 Phi(effect)
};

// The probabilities at which c is to be the quantile, for the lower and for the upper
// limit; empty for the side an interval omits. Two-sided: (100 + P) / 200 and
// (100 - P) / 200 with P the level in percent, each formed directly in extended precision
// (at 95 they are the extended values nearest 0.975 and 0.025). Lower: P / 100 alone.
// Upper: (100 - P) / 100 alone.
struct LimitProbabilities {
    std::optional<stats::real> forLower;
    std::optional<stats::real> forUpper;
};
LimitProbabilities ProbabilitiesForLimits(double levelPercent, IntervalKind kind);

// z = (score - mean) / SD.
double EffectSize(double mean, double sd, double score);

// Classical limits for a sample of n > 2 through NoncentralityForQuantile. Errors of the
// distribution library pass to the caller.
EffectLimits ClassicalEffectLimits(double mean, double sd, int32_t n, double score, double levelPercent,
                                   IntervalKind kind);

// One analysis under the options.
struct CaseAnalysis {
    CaseOptions options;
    double mean = 0;                // the entries
    double sd = 0;
    double score = 0;
    // The significance test and the classical point estimate, as AnalyseSingleCase gives
    // them. Its limit fields hold the limits only under 95% two-sided classical options
    // (then exactly ComputeConfidenceLimits' values); otherwise they stay unset.
    SingleCaseResult test;
    double effectSize = 0;          // z, always classical
    double percentBelow = 0;        // the classical estimate, or the posterior mean
    bool limitsAvailable = false;   // n > 2
    EffectLimits limits;            // empty when !limitsAvailable
    // Bayesian estimate only: the Monte Carlo standard error of percentBelow.
    std::optional<double> percentBelowError;
};

template <class T>
struct Checked {
    std::optional<T> value;  // set when the computation could be done
    std::string refusal;     // otherwise why not, in one sentence
    bool ok() const { return value.has_value(); }
};

// Mean and score finite, SD finite and > 0, sample size a whole number in [2, 2^31 - 1];
// the options as CheckCaseOptions wants them. Errors of the distribution library become a
// refusal with their message. threads: for the Bayesian estimate (0: as many as the
// machine has); the result does not depend on it.
Checked<CaseAnalysis> AnalyseCase(double mean, double sd, double sampleSizeValue, double score,
                                  const CaseOptions& options, unsigned threads = 0);
