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
// (Phi is increasing), interpolated on the p values; only the zhat are kept.
#include "DifferenceBayes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

#include "DifferenceVariates.h"
#include "RandomStream.h"

using stats::real;

namespace {

struct BlockSums {
    real sum = 0;
    real sumOfSquares = 0;
};

double Phi(double z)
{
    return std::erfc(-z / std::numbers::sqrt2) / 2;
}

// The sample quantile at q (linear interpolation between the order statistics at
// (N - 1) q), on zhat and on Phi(zhat).
struct Quantile {
    double effect;
    double percent;
};

Quantile QuantileAt(std::vector<double>& draws, double q)
{
    const double h = static_cast<double>(draws.size() - 1) * q;
    const auto k = static_cast<std::size_t>(std::floor(h));
    std::nth_element(draws.begin(), draws.begin() + static_cast<std::ptrdiff_t>(k), draws.end());
    const double below = draws[k];
    double above = below;
    if (k + 1 < draws.size())
        above = *std::min_element(draws.begin() + static_cast<std::ptrdiff_t>(k) + 1, draws.end());
    const double weight = h - static_cast<double>(k);
    const double pBelow = Phi(below);
    const double pAbove = Phi(above);
    if (weight == 0)
        return {below, 100 * pBelow};
    return {below + weight * (above - below), 100 * (pBelow + weight * (pAbove - pBelow))};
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
                                                uint32_t seed, unsigned threads)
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

    const DifferenceSampler sampler(in, scale, prior);
    const int64_t blocks = (draws + DifferenceBlockSize - 1) / DifferenceBlockSize;
    std::vector<double> effects(static_cast<std::size_t>(draws));
    std::vector<BlockSums> sums(static_cast<std::size_t>(blocks));

    auto runBlock = [&](int64_t block) {
        stats::tRandomStream stream = stats::tRandomStream::ForBlock(seed, static_cast<uint64_t>(block));
        NormalPairs source(stream);
        const int64_t first = block * DifferenceBlockSize;
        const int64_t last = std::min(draws, first + DifferenceBlockSize);
        BlockSums s;
        for (int64_t i = first; i < last; ++i) {
            const double zhat = sampler(source);
            const real p = Phi(zhat);
            effects[static_cast<std::size_t>(i)] = zhat;
            s.sum += p;
            s.sumOfSquares += p * p;
        }
        sums[static_cast<std::size_t>(block)] = s;
    };

    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<int64_t>(threads, blocks));
    if (threads <= 1) {
        for (int64_t block = 0; block < blocks; ++block)
            runBlock(block);
    } else {
        std::atomic<int64_t> next{0};
        std::vector<std::exception_ptr> errors(threads);
        auto worker = [&](unsigned index) {
            try {
                for (int64_t block = next++; block < blocks; block = next++)
                    runBlock(block);
            } catch (...) {
                errors[index] = std::current_exception();
                next = blocks;
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(worker, t);
        worker(0);
        for (auto& thread : pool)
            thread.join();
        for (const auto& error : errors)
            if (error)
                std::rethrow_exception(error);
    }

    // Sums in block order: the same additions whatever thread ran which block.
    real sum = 0;
    real sumOfSquares = 0;
    for (const BlockSums& s : sums) {
        sum += s.sum;
        sumOfSquares += s.sumOfSquares;
    }
    const real count = static_cast<real>(draws);
    const real meanP = sum / count;
    const real variance = draws > 1 ? std::max<real>(0, (sumOfSquares - count * meanP * meanP) / (count - 1)) : 0;

    DifferenceBayesEstimate estimate;
    estimate.percentBelow = static_cast<double>(100 * meanP);
    estimate.percentBelowError = static_cast<double>(100 * std::sqrt(variance / count));
    const Quantile lower = QuantileAt(effects, (100 - levelPercent) / 200);
    const Quantile upper = QuantileAt(effects, (100 + levelPercent) / 200);
    estimate.effectLower = lower.effect;
    estimate.lowerPct = lower.percent;
    estimate.effectUpper = upper.effect;
    estimate.upperPct = upper.percent;
    return estimate;
}
