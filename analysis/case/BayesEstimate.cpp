// The Bayesian estimate by simulation from the posterior (see BayesEstimate.h).
//
// Each draw: X = 2 G with G gamma of shape nu / 2 (a chi-square with nu degrees of
// freedom), then a standard normal Z, both from the block's stream. With
// sigma = SD sqrt(nu / X) and mu = mean + sigma Z / sqrt(n),
//   z_i = (score - mu) / sigma = z sqrt(X / nu) - Z / sqrt(n),   z = (score - mean) / SD,
// which is how it is formed here: the same number without the large intermediate
// values of mean and score. p_i = Phi(z_i) = erfc(-z_i / sqrt 2) / 2, the lower tail
// computed directly.
//
// The quantiles of the p_i are Phi of the quantiles of the z_i: Phi is increasing, so the
// k-th smallest p_i is Phi of the k-th smallest z_i, and the interpolation between two
// order statistics is done on the p values. Only the z_i are the driver's values.
#include "BayesEstimate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "RandomStream.h"

using stats::real;

namespace {

real Phi(real z)
{
    return std::erfc(-z / std::numbers::sqrt2_v<real>) / 2;
}


}  // namespace

BayesEstimate EstimateBayes(double mean, double sd, int32_t n, double score, double levelPercent, IntervalKind kind,
                            int64_t draws, uint32_t seed, unsigned threads)
{
    if (n < 2)
        throw std::invalid_argument("The Bayesian estimate needs a sample of 2 or more.");
    if (!(sd > 0))
        throw std::invalid_argument("The Bayesian estimate needs an SD above 0.");
    if (draws < 1)
        throw std::invalid_argument("The Bayesian estimate needs at least one draw.");
    if (!(levelPercent >= CaseOptions::MinLevelPercent && levelPercent <= CaseOptions::MaxLevelPercent))
        throw std::invalid_argument("The level must lie between 50% and 99.9%.");

    const real nu = static_cast<real>(n - 1);
    const real rootN = std::sqrt(static_cast<real>(n));
    const real z = (static_cast<real>(score) - mean) / sd;
    const stats::tGammaSampler halfChiSquare(nu / 2);

    // The posterior of the effect puts (1 - L) / 2 of its mass below the two-sided lower
    // limit, 1 - L below the one-sided lower limit, and L below the one-sided upper limit.
    const double level = levelPercent;
    std::optional<double> lowerQ;
    std::optional<double> upperQ;
    if (kind != IntervalKind::Upper)
        lowerQ = kind == IntervalKind::TwoSided ? (100 - level) / 200 : (100 - level) / 100;
    if (kind != IntervalKind::Lower)
        upperQ = kind == IntervalKind::TwoSided ? (100 + level) / 200 : level / 100;

    MonteCarloRun run;
    run.draws = draws;
    run.seed = seed;
    run.threads = threads;
    run.quantiles.emplace_back();
    for (const std::optional<double>& q : {lowerQ, upperQ})
        if (q)
            run.quantiles.front().push_back(*q);

    const MonteCarloResult<ProbabilitySums> result = RunMonteCarlo<ProbabilitySums>(
        run,
        [&](stats::tRandomStream& stream, const MonteCarloBlock& block) {
            for (double& zi : block.Values(0)) {
                const real x = 2 * halfChiSquare(stream);
                const real normal = stream.StandardNormal();
                zi = static_cast<double>(z * std::sqrt(x / nu) - normal / rootN);
            }
        },
        [](const MonteCarloBlock& block) { return SumOfProbabilities(block, Phi); });

    const ProbabilityMean p = MeanOfProbabilities(result.sums, draws);
    BayesEstimate estimate;
    estimate.percentBelow = static_cast<double>(100 * p.mean);
    estimate.percentBelowError = static_cast<double>(100 * p.error);

    auto fill = [&](std::optional<double>& effect, std::optional<double>& percent, const QuantileBracket& b) {
        effect = b.Interpolated();
        const real pBelow = Phi(b.below);
        const real pAbove = Phi(b.above);
        percent = static_cast<double>(100 * (b.weight == 0 ? pBelow : pBelow + b.weight * (pAbove - pBelow)));
    };
    const std::vector<QuantileBracket>& brackets = result.quantiles.front();
    std::size_t next = 0;
    if (lowerQ)
        fill(estimate.limits.effect.lower, estimate.limits.percent.lower, brackets[next++]);
    if (upperQ)
        fill(estimate.limits.effect.upper, estimate.limits.percent.upper, brackets[next++]);
    return estimate;
}
