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
// (Phi is increasing), interpolated on the p values; only zhat are kept (all of them up
// to the bound of kept draws, else those the selection below needs).
#include "DifferenceBayes.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <exception>
#include <numbers>
#include <optional>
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
// (N - 1) q), on zhat and on Phi(zhat), from the order statistics at floor(h) and
// floor(h) + 1 (the same one when there is none above) and h.
struct Quantile {
    double effect;
    double percent;
};

Quantile Interpolated(double below, double above, double h)
{
    const double weight = h - std::floor(h);
    const double pBelow = Phi(below);
    const double pAbove = Phi(above);
    if (weight == 0)
        return {below, 100 * pBelow};
    return {below + weight * (above - below), 100 * (pBelow + weight * (pAbove - pBelow))};
}

// The ranks (0-based) a quantile at q of N draws interpolates between.
struct QuantileRanks {
    double h;
    int64_t below;
    int64_t above;
};

QuantileRanks RanksAt(int64_t draws, double q)
{
    const double h = static_cast<double>(draws - 1) * q;
    const auto below = static_cast<int64_t>(std::floor(h));
    return {h, below, std::min(below + 1, draws - 1)};
}

Quantile QuantileAt(std::vector<double>& draws, double q)
{
    const QuantileRanks k = RanksAt(static_cast<int64_t>(draws.size()), q);
    const auto at = draws.begin() + static_cast<std::ptrdiff_t>(k.below);
    std::nth_element(draws.begin(), at, draws.end());
    const double below = *at;
    const double above = k.above > k.below ? *std::min_element(at + 1, draws.end()) : below;
    return Interpolated(below, above, k.h);
}

// ---- the order statistics of many draws in bounded memory ------------------------------
//
// Beyond `kept` draws the zhat are not kept. The draws are made again, block by block
// from the same streams (so the same numbers), as often as the search needs, and each
// order statistic wanted is found exactly by a radix selection on the draws' bits:
//   1. a histogram of a range of keys (the whole line at first) by their next 16 bits
//      says which bucket holds the rank wanted, and the rank within that bucket;
//   2. the bucket becomes the range; once a range holds few enough draws (together at most
//      `kept` for the ranges of one pass) its draws are collected and the rank is selected
//      among them (nth_element): the order statistic itself, as if every draw were kept.
// The first pass, which sums the p, also makes the first histogram and collects the draws
// of a bracket about each quantile, placed by the draws of the first blocks (made once more
// beforehand): an order statistic whose rank falls inside its bracket is selected among
// those at once, so that usually no further pass is needed; the others go on by the
// histograms. A bracket spans 8 standard errors of the pilot's quantile either side (about
// 0.5% of the draws at 262144 pilot draws); a rank outside it is a chance of about 1e-15, and
// costs time only. A pass's ranges are counted or
// collected by each worker on its own and added (counts) or joined (draws) after: the
// counts and the set of draws, and so the order statistics, do not depend on the threads.

// A double's bits as an unsigned key in the order of the doubles (negative numbers
// reversed, below the positive ones).
uint64_t OrderedKey(double x)
{
    constexpr uint64_t Sign = uint64_t{1} << 63;
    const auto bits = std::bit_cast<uint64_t>(x);
    return (bits & Sign) != 0 ? ~bits : bits | Sign;
}

double FromOrderedKey(uint64_t key)
{
    constexpr uint64_t Sign = uint64_t{1} << 63;
    return std::bit_cast<double>((key & Sign) != 0 ? key & ~Sign : ~key);
}

constexpr int RangeBits = 16;
constexpr std::size_t RangeBuckets = std::size_t{1} << RangeBits;

// The keys whose top 64 - shift bits are `prefix` (shift 64: every key).
struct KeyRange {
    uint64_t prefix = 0;
    int shift = 64;
    bool Holds(uint64_t key) const { return shift == 64 || (key >> shift) == prefix; }
    std::size_t Bucket(uint64_t key) const
    {
        return static_cast<std::size_t>((key >> (shift - RangeBits)) & (RangeBuckets - 1));
    }
    KeyRange Narrowed(std::size_t bucket) const
    {
        return {shift == 64 ? bucket : (prefix << RangeBits) | bucket, shift - RangeBits};
    }
    bool operator==(const KeyRange&) const = default;
};

// One order statistic wanted: its rank within its range, which holds `count` draws.
struct Wanted {
    int64_t rank = 0;
    KeyRange range;
    int64_t count = 0;
    std::optional<double> value;
};

// Narrows `w` to the bucket of `counts` (its range's histogram) that holds its rank.
void Narrow(Wanted& w, const std::vector<uint64_t>& counts)
{
    int64_t before = 0;
    for (std::size_t b = 0; b < counts.size(); ++b) {
        const auto c = static_cast<int64_t>(counts[b]);
        if (w.rank < before + c) {
            w.range = w.range.Narrowed(b);
            w.rank -= before;
            w.count = c;
            if (w.range.shift == 0)  // every bit fixed: one value
                w.value = FromOrderedKey(w.range.prefix);
            return;
        }
        before += c;
    }
    throw std::logic_error("The draws counted again are not the draws counted before.");
}

// The blocks whose draws place the brackets, at most (262144 draws), and the half-width of
// a bracket in standard errors of the pilot's quantile.
constexpr int64_t PilotBlocks = 32;
constexpr double BracketWidth = 8;

// The draws whose keys lie in [low, high], collected by the first pass (at most `most`;
// beyond, only counted), and the count of those below `low`: an order statistic whose rank
// r satisfies below <= r < below + inside is the (r - below)-th of the collected draws.
class Bracket {
public:
    Bracket(uint64_t low, uint64_t high, int64_t most) : low_(low), high_(high), most_(most) {}
    Bracket(const Bracket& other) : Bracket(other.low_, other.high_, other.most_) {}

    void Prepare(unsigned workers)
    {
        found_.assign(workers, {});
        below_.assign(workers, 0);
    }

    void Take(uint64_t key, double zhat, unsigned worker)
    {
        if (key < low_) {
            ++below_[worker];
        } else if (key <= high_) {
            if (inside_.fetch_add(1, std::memory_order_relaxed) < most_)
                found_[worker].push_back(zhat);
        }
    }

    // The order statistic of rank r (0-based) of all the draws, when the bracket holds it.
    std::optional<double> Select(int64_t rank)
    {
        const int64_t inside = inside_.load();
        int64_t below = 0;
        for (const int64_t b : below_)
            below += b;
        if (inside > most_ || rank < below || rank >= below + inside)
            return std::nullopt;
        if (all_.empty())
            for (auto& part : found_) {
                all_.insert(all_.end(), part.begin(), part.end());
                std::vector<double>().swap(part);
            }
        const auto at = all_.begin() + static_cast<std::ptrdiff_t>(rank - below);
        std::nth_element(all_.begin(), at, all_.end());
        return *at;
    }

private:
    uint64_t low_;
    uint64_t high_;
    int64_t most_;
    std::atomic<int64_t> inside_{0};
    std::vector<int64_t> below_;
    std::vector<std::vector<double>> found_;
    std::vector<double> all_;
};

// A bracket about the quantile at q of the draws the sorted `pilot` samples: BracketWidth
// standard errors of its rank either side, open-ended at the pilot's ends.
Bracket BracketAbout(const std::vector<double>& pilot, double q, int64_t most)
{
    const auto m = static_cast<double>(pilot.size());
    const double centre = q * (m - 1);
    const double margin = BracketWidth * std::sqrt(q * (1 - q) * m) + 2;
    const double low = std::floor(centre - margin);
    const double high = std::ceil(centre + margin);
    const uint64_t lowKey = low <= 0 ? 0 : OrderedKey(pilot[static_cast<std::size_t>(low)]);
    const uint64_t highKey = high >= m - 1 ? ~uint64_t{0} : OrderedKey(pilot[static_cast<std::size_t>(high)]);
    return Bracket(lowKey, highKey, most);
}

// Runs task(block, worker) for every block on `threads` workers (worker 0 the caller's
// thread); the first error is rethrown.
template <class Task>
void RunBlocks(int64_t blocks, unsigned threads, Task&& task)
{
    if (threads <= 1) {
        for (int64_t block = 0; block < blocks; ++block)
            task(block, 0u);
        return;
    }
    std::atomic<int64_t> next{0};
    std::vector<std::exception_ptr> errors(threads);
    auto worker = [&](unsigned index) {
        try {
            for (int64_t block = next++; block < blocks; block = next++)
                task(block, index);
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
    const int64_t blocks = (draws + DifferenceBlockSize - 1) / DifferenceBlockSize;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<int64_t>({threads, blocks, DifferenceMostThreads}));

    // Block b's draws, each handed to use(zhat).
    auto drawBlock = [&](int64_t block, auto&& use) {
        stats::tRandomStream stream = stats::tRandomStream::ForBlock(seed, static_cast<uint64_t>(block));
        NormalPairs source(stream);
        const int64_t first = block * DifferenceBlockSize;
        const int64_t last = std::min(draws, first + DifferenceBlockSize);
        for (int64_t i = first; i < last; ++i)
            use(i, sampler(source));
    };

    const bool keepAll = draws <= kept;
    const double qLower = (100 - levelPercent) / 200;
    const double qUpper = (100 + levelPercent) / 200;
    // Without them: a bracket about each quantile from the first blocks' draws, whose draws
    // the first pass collects (together at most `kept`).
    std::vector<Bracket> brackets;
    if (!keepAll) {
        const int64_t pilotBlocks = std::clamp<int64_t>(blocks / 16, 1, PilotBlocks);
        std::vector<double> pilot;
        for (int64_t block = 0; block < pilotBlocks; ++block)
            drawBlock(block, [&](int64_t, double zhat) { pilot.push_back(zhat); });
        std::sort(pilot.begin(), pilot.end());
        for (const double q : {qLower, qUpper})
            brackets.push_back(BracketAbout(pilot, q, kept / 2));
    }
    std::vector<double> effects(keepAll ? static_cast<std::size_t>(draws) : 0);
    // Without them: the first histogram, of the whole line, a worker's own.
    std::vector<std::vector<uint64_t>> firstCounts(keepAll ? 0 : threads, std::vector<uint64_t>(keepAll ? 0 : RangeBuckets));
    for (Bracket& b : brackets)
        b.Prepare(threads);
    std::vector<BlockSums> sums(static_cast<std::size_t>(blocks));
    RunBlocks(blocks, threads, [&](int64_t block, unsigned worker) {
        BlockSums s;
        drawBlock(block, [&](int64_t i, double zhat) {
            const real p = Phi(zhat);
            s.sum += p;
            s.sumOfSquares += p * p;
            if (keepAll) {
                effects[static_cast<std::size_t>(i)] = zhat;
                return;
            }
            const uint64_t key = OrderedKey(zhat);
            ++firstCounts[worker][KeyRange{}.Bucket(key)];
            for (Bracket& b : brackets)
                b.Take(key, zhat, worker);
        });
        sums[static_cast<std::size_t>(block)] = s;
    });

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
    if (keepAll) {
        const Quantile lower = QuantileAt(effects, qLower);
        const Quantile upper = QuantileAt(effects, qUpper);
        estimate.effectLower = lower.effect;
        estimate.lowerPct = lower.percent;
        estimate.effectUpper = upper.effect;
        estimate.upperPct = upper.percent;
        return estimate;
    }

    // The four order statistics, narrowed by the first histogram.
    const QuantileRanks lowerRanks = RanksAt(draws, qLower);
    const QuantileRanks upperRanks = RanksAt(draws, qUpper);
    std::vector<Wanted> wanted;
    for (const int64_t rank : {lowerRanks.below, lowerRanks.above, upperRanks.below, upperRanks.above})
        wanted.push_back({rank, KeyRange{}, draws, std::nullopt});
    std::vector<uint64_t> merged(RangeBuckets, 0);
    for (const auto& counts : firstCounts)
        for (std::size_t b = 0; b < RangeBuckets; ++b)
            merged[b] += counts[b];
    firstCounts.clear();
    // An order statistic whose rank falls among a bracket's collected draws is one of them;
    // the others (a rank outside its bracket, a bracket holding too many) are narrowed by
    // the first histogram and searched for by the passes below.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        Wanted& w = wanted[i];
        if (const auto value = brackets[i / 2].Select(w.rank))
            w.value = value;
        else
            Narrow(w, merged);
    }
    brackets.clear();

    for (;;) {
        // This pass's ranges, each once: collected when they fit together, else counted.
        std::vector<KeyRange> ranges;
        std::vector<int64_t> sizes;
        for (const Wanted& w : wanted)
            if (!w.value && std::find(ranges.begin(), ranges.end(), w.range) == ranges.end()) {
                ranges.push_back(w.range);
                sizes.push_back(w.count);
            }
        if (ranges.empty())
            break;
        const int64_t share = kept / static_cast<int64_t>(ranges.size());
        std::vector<bool> collect(ranges.size());
        for (std::size_t j = 0; j < ranges.size(); ++j)
            collect[j] = sizes[j] <= share;
        // [range][worker]: counts or draws.
        std::vector<std::vector<std::vector<uint64_t>>> counts(ranges.size());
        std::vector<std::vector<std::vector<double>>> found(ranges.size());
        for (std::size_t j = 0; j < ranges.size(); ++j) {
            if (collect[j])
                found[j].resize(threads);
            else
                counts[j].assign(threads, std::vector<uint64_t>(RangeBuckets, 0));
        }
        RunBlocks(blocks, threads, [&](int64_t block, unsigned worker) {
            drawBlock(block, [&](int64_t, double zhat) {
                const uint64_t key = OrderedKey(zhat);
                for (std::size_t j = 0; j < ranges.size(); ++j) {
                    if (!ranges[j].Holds(key))
                        continue;
                    if (collect[j])
                        found[j][worker].push_back(zhat);
                    else
                        ++counts[j][worker][ranges[j].Bucket(key)];
                }
            });
        });
        for (std::size_t j = 0; j < ranges.size(); ++j) {
            if (collect[j]) {
                std::vector<double> all;
                all.reserve(static_cast<std::size_t>(sizes[j]));
                for (auto& part : found[j]) {
                    all.insert(all.end(), part.begin(), part.end());
                    std::vector<double>().swap(part);
                }
                if (static_cast<int64_t>(all.size()) != sizes[j])
                    throw std::logic_error("The draws made again are not the draws counted before.");
                for (Wanted& w : wanted)
                    if (!w.value && w.range == ranges[j]) {
                        const auto at = all.begin() + static_cast<std::ptrdiff_t>(w.rank);
                        std::nth_element(all.begin(), at, all.end());
                        w.value = *at;
                    }
            } else {
                std::fill(merged.begin(), merged.end(), 0);
                for (const auto& part : counts[j])
                    for (std::size_t b = 0; b < RangeBuckets; ++b)
                        merged[b] += part[b];
                for (Wanted& w : wanted)
                    if (!w.value && w.range == ranges[j])
                        Narrow(w, merged);
            }
        }
    }

    const Quantile lower = Interpolated(*wanted[0].value, *wanted[1].value, lowerRanks.h);
    const Quantile upper = Interpolated(*wanted[2].value, *wanted[3].value, upperRanks.h);
    estimate.effectLower = lower.effect;
    estimate.lowerPct = lower.percent;
    estimate.effectUpper = upper.effect;
    estimate.upperPct = upper.percent;
    return estimate;
}
