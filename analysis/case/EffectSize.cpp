// The effect size and its limits at any level and kind, and the analysis of one case
// under the options (see EffectSize.h for the mathematics).
#include "EffectSize.h"

#include <cmath>
#include <exception>
#include <limits>

#include "BayesEstimate.h"
#include "ConfidenceLimits.h"

using stats::real;

LimitProbabilities ProbabilitiesForLimits(double levelPercent, IntervalKind kind)
{
    const real level = levelPercent;
    switch (kind) {
    case IntervalKind::Lower:
        return {level / 100, std::nullopt};
    case IntervalKind::Upper:
        return {std::nullopt, (100 - level) / 100};
    default:
        return {(100 + level) / 200, (100 - level) / 200};
    }
}

double EffectSize(double mean, double sd, double score)
{
    // In extended precision: score - mean may exceed the largest double (mean -1e308,
    // score 1e308) while z is finite (SD 1e308: z = 2).
    return static_cast<double>((static_cast<real>(score) - mean) / sd);
}

namespace {

// NoncentralityForQuantile searches |delta| up to 1e300. Beyond this |c| the equation is
// solved for c scaled by a power of two down to about ScaledStatistic, and the root scaled
// back: there Z is nothing beside delta in T = (Z + delta) / S (1e-230 of it), so
// G(c; nu, delta) = P(S >= delta / c) depends on delta / c alone, and the root is c times
// a constant, to far below the rounding of a double.
constexpr real LargestSearchedStatistic = 1e280L;
constexpr real ScaledStatistic = 1e250L;

real NoncentralityAtAnyStatistic(real df, real c, real p)
{
    if (!(std::fabs(c) > LargestSearchedStatistic))
        return NoncentralityForQuantile(df, c, p);
    const int shift = std::ilogb(c) - std::ilogb(ScaledStatistic);
    return std::scalbn(NoncentralityForQuantile(df, std::scalbn(c, -shift), p), shift);
}

}  // namespace

EffectLimits ClassicalEffectLimits(double mean, double sd, int32_t n, double score, double levelPercent,
                                   IntervalKind kind)
{
    // The same steps, in the same precision, as ComputeConfidenceLimits: c and each delta
    // in extended precision, then Phi(delta / sqrt(n)) of the standard normal.
    const real rootN = std::sqrt(static_cast<real>(n));
    const real c = rootN * ((static_cast<real>(score) - mean) / sd);
    const real df = static_cast<real>(n - 1);
    const LimitProbabilities p = ProbabilitiesForLimits(levelPercent, kind);
    const stats::tNormal_distribution normal(0, 1);

    EffectLimits limits;
    auto fill = [&](const std::optional<real>& probability, std::optional<double>& effect,
                    std::optional<double>& percent) {
        if (!probability)
            return;
        const real delta = NoncentralityAtAnyStatistic(df, c, *probability);
        effect = static_cast<double>(delta / rootN);
        percent = static_cast<double>(normal.Cdf(delta / rootN) * 100);
    };
    fill(p.forLower, limits.effect.lower, limits.percent.lower);
    fill(p.forUpper, limits.effect.upper, limits.percent.upper);
    return limits;
}

namespace {

std::optional<std::string> CheckEntries(double mean, double sd, double sampleSizeValue, double score)
{
    if (!std::isfinite(mean))
        return "The mean must be a finite number.";
    if (!std::isfinite(sd) || !(sd > 0))
        return "The standard deviation must be a finite number above 0.";
    if (!(sampleSizeValue >= 2 && sampleSizeValue <= std::numeric_limits<int32_t>::max() &&
          sampleSizeValue == std::floor(sampleSizeValue)))
        return "The sample size must be a whole number from 2 to 2147483647.";
    if (!std::isfinite(score))
        return "The score must be a finite number.";
    return std::nullopt;
}

}  // namespace

Checked<CaseAnalysis> AnalyseCase(double mean, double sd, double sampleSizeValue, double score,
                                  const CaseOptions& options, unsigned threads)
{
    Checked<CaseAnalysis> outcome;
    if (auto refusal = CheckEntries(mean, sd, sampleSizeValue, score)) {
        outcome.refusal = *refusal;
        return outcome;
    }
    if (auto refusal = CheckCaseOptions(options)) {
        outcome.refusal = *refusal;
        return outcome;
    }
    try {
        CaseAnalysis a;
        a.options = options;
        a.mean = mean;
        a.sd = sd;
        a.score = score;
        a.test = AnalyseSingleCase(mean, sd, sampleSizeValue, score);
        const int32_t n = a.test.SampleSize;
        a.effectSize = EffectSize(mean, sd, score);
        a.percentBelow = a.test.PercentBelow;
        a.limitsAvailable = n > 2;
        if (options.method == EstimateMethod::Bayes) {
            const BayesEstimate bayes = EstimateBayes(mean, sd, n, score, options.levelPercent, options.interval,
                                                      options.draws, options.seed, threads);
            a.percentBelow = bayes.percentBelow;
            a.percentBelowError = bayes.percentBelowError;
            if (a.limitsAvailable)
                a.limits = bayes.limits;
        } else if (a.limitsAvailable) {
            a.limits = ClassicalEffectLimits(mean, sd, n, score, options.levelPercent, options.interval);
            if (options.levelPercent == CaseOptions::DefaultLevelPercent && options.interval == IntervalKind::TwoSided) {
                a.test.LowerLimitPercent = *a.limits.percent.lower;
                a.test.UpperLimitPercent = *a.limits.percent.upper;
            }
        }
        outcome.value = a;
    } catch (const std::exception& error) {
        outcome.refusal = error.what();
    }
    return outcome;
}
