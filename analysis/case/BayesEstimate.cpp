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
// order statistics is done on the p values. Only the z_i are kept.
#include "BayesEstimate.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <numbers>
#include <stdexcept>
#include <thread>

#include "RandomStream.h"

using stats::real;

namespace {

real Phi(real z)
{
    return std::erfc(-z / std::numbers::sqrt2_v<real>) / 2;
}

// The order statistics at positions floor(h) and floor(h) + 1 (0-based, h = (N - 1) q)
// and the weight of the second.
struct Bracket {
    double below;
    double above;
    double weight;
};

Bracket OrderStatistics(std::vector<double>& data, double q)
{
    const double h = static_cast<double>(data.size() - 1) * q;
    const auto k = static_cast<std::size_t>(std::floor(h));
    std::nth_element(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(k), data.end());
    const double below = data[k];
    double above = below;
    if (k + 1 < data.size())
        above = *std::min_element(data.begin() + static_cast<std::ptrdiff_t>(k) + 1, data.end());
    return {below, above, h - static_cast<double>(k)};
}

struct BlockSums {
    real sum = 0;
    real sumOfSquares = 0;
};

}  // namespace

double SampleQuantile(std::vector<double>& data, double q)
{
    const Bracket b = OrderStatistics(data, q);
    return b.weight == 0 ? b.below : b.below + b.weight * (b.above - b.below);
}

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

    const int64_t blocks = (draws + BayesBlockSize - 1) / BayesBlockSize;
    std::vector<double> effects(static_cast<std::size_t>(draws));
    std::vector<BlockSums> sums(static_cast<std::size_t>(blocks));

    auto runBlock = [&](int64_t block) {
        stats::tRandomStream stream = stats::tRandomStream::ForBlock(seed, static_cast<uint64_t>(block));
        const int64_t first = block * BayesBlockSize;
        const int64_t last = std::min(draws, first + BayesBlockSize);
        BlockSums s;
        for (int64_t i = first; i < last; ++i) {
            const real x = 2 * halfChiSquare(stream);
            const real normal = stream.StandardNormal();
            const double zi = static_cast<double>(z * std::sqrt(x / nu) - normal / rootN);
            const real pi = Phi(zi);
            effects[static_cast<std::size_t>(i)] = zi;
            s.sum += pi;
            s.sumOfSquares += pi * pi;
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

    BayesEstimate estimate;
    estimate.percentBelow = static_cast<double>(100 * meanP);
    estimate.percentBelowError = static_cast<double>(100 * std::sqrt(variance / count));

    // The posterior of the effect puts (1 - L) / 2 of its mass below the two-sided lower
    // limit, 1 - L below the one-sided lower limit, and L below the one-sided upper limit.
    auto fill = [&](std::optional<double>& effect, std::optional<double>& percent, double q) {
        const Bracket b = OrderStatistics(effects, q);
        effect = b.weight == 0 ? b.below : b.below + b.weight * (b.above - b.below);
        const real pBelow = Phi(b.below);
        const real pAbove = Phi(b.above);
        percent = static_cast<double>(100 * (b.weight == 0 ? pBelow : pBelow + b.weight * (pAbove - pBelow)));
    };
    const double level = levelPercent;
    if (kind != IntervalKind::Upper)
        fill(estimate.limits.effect.lower, estimate.limits.percent.lower,
             kind == IntervalKind::TwoSided ? (100 - level) / 200 : (100 - level) / 100);
    if (kind != IntervalKind::Lower)
        fill(estimate.limits.effect.upper, estimate.limits.percent.upper,
             kind == IntervalKind::TwoSided ? (100 + level) / 200 : level / 100);
    return estimate;
}
