// The Bayesian estimate of the abnormality of a difference (see DifferenceBayes.h).
//
// The draw of Sigma. Both priors are inverse-Wishart(k A, nu) with A the sample covariance
// matrix: k = n - 1, nu = n (standard) or k = nu = n - 2 (calibrated). In the tasks' own
// units, Sigma = Dg Sigma' Dg with Dg = diag(sd_x, sd_y) and Sigma' ~ inverse-Wishart(k R, nu),
// R the correlation matrix of r. With R = M0 M0^T, M0 = [[s, r], [0, 1]] upper triangular,
// s = sqrt(1 - r^2), and the lower triangular factor B = [[a11, 0], [a21, a22]] of a
// Wishart(I, nu) draw (a11^2 chi-square with nu df, a22^2 chi-square with nu - 1 df, a21
// standard normal, all independent), Sigma'^-1 = M0^-T B B^T M0^-1 is Wishart(R^-1, nu), so
//   Sigma' = k U U^T,   U = M0 B^-T = [[s / a11, (r - s a21 / a11) / a22], [0, 1 / a22]].
// Then sigma'_11 = k (u11^2 + u12^2), sigma'_22 = k u22^2, rho = u12 / sqrt(u11^2 + u12^2)
// and 1 - rho^2 = u11^2 / (u11^2 + u12^2): the calibrated prior's test u^2 <= 1 - rho^2 is
// made in that form, without the cancellation of 1 - rho^2.
//
// The draw of mu enters zhat only through one linear combination. With w the weights of
// zhat's numerator ((1 / sigma_1, -1 / sigma_2) standardized, (1, -1) raw),
// w^T chol(Sigma) z / sqrt(n) is normal with variance w^T Sigma w / n, and w^T Sigma w is the
// square of zhat's denominator (2 - 2 rho standardized, sigma_11 + sigma_22 - 2 sigma_12 raw).
// So, with one standard normal Z in place of the two,
//   standardized  zhat = (z_x / sigma'_1 - z_y / sigma'_2) / sqrt(2 - 2 rho) - Z / sqrt(n),
//   raw           zhat = (sd_x z_x - sd_y z_y) / sqrt(k [(sd_x u11)^2 + (sd_x u12 - sd_y u22)^2]) - Z / sqrt(n),
// the same distribution as the two-normal form (the tests compare it with an independent
// sampler written in that form). 2 - 2 rho is formed as 2 u11^2 / (q (q + u12)),
// q = sqrt(u11^2 + u12^2), when u12 > 0, where 1 - rho would cancel.
//
// p = Phi(zhat) = erfc(-zhat / sqrt 2) / 2 in double: a draw's p needs no more, and its
// mean is summed in extended precision. The quantiles of the p are Phi of those of zhat
// (Phi is increasing), interpolated on the p values; the zhat are the Monte Carlo driver's
// values (MonteCarlo.h), which finds their exact order statistics in bounded memory.
#include "DifferenceBayes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "DifferenceVariates.h"
#include "MonteCarlo.h"
#include "RandomStream.h"

using stats::real;

namespace {


double Phi(double z)
{
    return std::erfc(-z / std::numbers::sqrt2) / 2;
}

// The constants of one run and the draw of one zhat.
class DifferenceSampler {
public:
    DifferenceSampler(const DifferenceInputs& in, DifferenceScale scale, DifferencePrior prior)
        : standardized_(scale == DifferenceScale::Standardized),
          calibrated_(prior == DifferencePrior::Calibrated),
          r_(in.r),
          s_(std::sqrt((1 - in.r) * (1 + in.r))),
          sdX_(in.sdX),
          sdY_(in.sdY),
          zx_(static_cast<double>((static_cast<real>(in.scoreX) - in.meanX) / in.sdX)),
          zy_(static_cast<double>((static_cast<real>(in.scoreY) - in.meanY) / in.sdY)),
          rootK_(std::sqrt(calibrated_ ? in.n - 2 : in.n - 1)),
          inverseRootN_(1 / std::sqrt(in.n)),
          firstHalfChi_((calibrated_ ? in.n - 2 : in.n) / 2),
          secondHalfChi_((calibrated_ ? in.n - 3 : in.n - 1) / 2)
    {
        // The raw numerator sd_x z_x - sd_y z_y = (score_x - mean_x) - (score_y - mean_y).
        rawDifference_ = static_cast<double>((static_cast<real>(in.scoreX) - in.meanX) -
                                             (static_cast<real>(in.scoreY) - in.meanY));
    }

    double operator()(NormalPairs& source) const
    {
        // The squares below overflow only for a11 or a22 under 1e-150, a chi-square draw
        // under 1e-300 (probability about 1e-150 at 1 df): no hypot is needed.
        double u11, u12, u22, q;
        for (;;) {
            const double a11 = std::sqrt(2 * firstHalfChi_(source));
            const double a22 = std::sqrt(2 * secondHalfChi_(source));
            const double a21 = source();
            u11 = s_ / a11;
            u12 = (r_ - s_ * a21 / a11) / a22;
            u22 = 1 / a22;
            q = std::sqrt(u11 * u11 + u12 * u12);
            if (!calibrated_)
                break;
            const double u = source.Uniform();
            if (u * u * (q * q) <= u11 * u11)  // u^2 <= 1 - rho^2
                break;
        }
        const double normal = source();
        if (standardized_) {
            const double twoMinusTwoRho = u12 > 0 ? 2 * u11 * u11 / (q * (q + u12)) : 2 * (q - u12) / q;
            const double sigma1 = rootK_ * q;
            const double sigma2 = rootK_ * u22;
            return (zx_ / sigma1 - zy_ / sigma2) / std::sqrt(twoMinusTwoRho) - normal * inverseRootN_;
        }
        const double e1 = sdX_ * u11;
        const double e2 = sdX_ * u12 - sdY_ * u22;
        const double sdD = rootK_ * std::sqrt(e1 * e1 + e2 * e2);
        return rawDifference_ / sdD - normal * inverseRootN_;
    }

private:
    bool standardized_;
    bool calibrated_;
    double r_;
    double s_;  // sqrt(1 - r^2)
    double sdX_;
    double sdY_;
    double zx_;
    double zy_;
    double rawDifference_ = 0;
    double rootK_;
    double inverseRootN_;
    GammaVariate firstHalfChi_;   // a11^2 / 2
    GammaVariate secondHalfChi_;  // a22^2 / 2
};

}  // namespace

DifferenceBayesEstimate EstimateDifferenceBayes(const DifferenceInputs& in, DifferenceScale scale,
                                                DifferencePrior prior, double levelPercent, int64_t draws,
                                                uint32_t seed, unsigned threads, int64_t kept)
{
    if (!(in.n >= 4))
        throw std::invalid_argument("The Bayesian estimate of a difference needs 4 or more controls.");
    if (!(in.sdX > 0 && in.sdY > 0))
        throw std::invalid_argument("The Bayesian estimate of a difference needs SDs above 0.");
    if (!(in.r > -1 && in.r < 1))
        throw std::invalid_argument("The Bayesian estimate of a difference needs a correlation strictly between -1 and 1.");
    if (draws < 1)
        throw std::invalid_argument("The Bayesian estimate needs at least one draw.");
    if (!(levelPercent >= DifferenceOptions::MinLevelPercent && levelPercent <= DifferenceOptions::MaxLevelPercent))
        throw std::invalid_argument("The level must lie between 50% and 99.9%.");
    if (kept < 1)
        throw std::invalid_argument("The Bayesian estimate must keep at least one draw.");

    const DifferenceSampler sampler(in, scale, prior);
    const double qLower = (100 - levelPercent) / 200;
    const double qUpper = (100 + levelPercent) / 200;

    MonteCarloRun run;
    run.draws = draws;
    run.seed = seed;
    run.threads = threads;
    run.kept = kept;
    run.quantiles = {{qLower, qUpper}};
    const MonteCarloResult<ProbabilitySums> result = RunMonteCarlo<ProbabilitySums>(
        run,
        [&](stats::tRandomStream& stream, const MonteCarloBlock& block) {
            NormalPairs source(stream);
            for (double& zhat : block.Values(0))
                zhat = sampler(source);
        },
        [](const MonteCarloBlock& block) { return SumOfProbabilities(block, Phi); });

    const ProbabilityMean p = MeanOfProbabilities(result.sums, draws);
    DifferenceBayesEstimate estimate;
    estimate.percentBelow = static_cast<double>(100 * p.mean);
    estimate.percentBelowError = static_cast<double>(100 * p.error);
    // The quantile interpolated on zhat, and on Phi of its two order statistics.
    auto percent = [](const QuantileBracket& b) {
        const double pBelow = Phi(b.below);
        const double pAbove = Phi(b.above);
        return 100 * (b.weight == 0 ? pBelow : pBelow + b.weight * (pAbove - pBelow));
    };
    const QuantileBracket& lower = result.quantiles[0][0];
    const QuantileBracket& upper = result.quantiles[0][1];
    estimate.effectLower = lower.Interpolated();
    estimate.lowerPct = percent(lower);
    estimate.effectUpper = upper.Interpolated();
    estimate.upperPct = percent(upper);
    return estimate;
}
