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
// order statistics is done on the p values. Only z_i are kept: all of them up to
// KeptDraws, else those a RankSelection needs.
#include "BayesEstimate.h"

#include <algorithm>
#include <bit>
#include <optional>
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

namespace {

// Up to this many draws every z_i is kept and the quantiles are read from them at once
// (8 MiB; the default of 1,000,000 draws stays within it). Beyond it no more than this
// many are ever held for one range of ranks: see RankSelection.
constexpr int64_t KeptDraws = int64_t{1} << 20;
// Bits of the ordered key taken by the first level of the selection's histograms (sign,
// exponent and 8 bits of the significand: buckets 1/256 of a binade wide, 4 MiB of counts
// a worker) and by each later one (256 KiB a range and worker). With 18 bits the usual
// posterior at 10^8 draws needed a second counting pass (twice the time of 20 bits).
constexpr int FirstLevelBits = 20;
constexpr int LevelBits = 16;
// More threads than this cannot help a draw's arithmetic and would only multiply the
// histograms (at most 4 MiB a range and worker); the answer does not depend on the number.
constexpr unsigned MostThreads = 16;

// A double's bits as an unsigned key in the same order as the doubles (negative numbers
// reversed and below the positive ones), so that ranges of keys are ranges of values.
uint64_t OrderedKey(double x)
{
    const auto bits = std::bit_cast<uint64_t>(x);
    constexpr uint64_t Sign = uint64_t{1} << 63;
    return (bits & Sign) != 0 ? ~bits : bits | Sign;
}

double FromOrderedKey(uint64_t key)
{
    constexpr uint64_t Sign = uint64_t{1} << 63;
    return std::bit_cast<double>((key & Sign) != 0 ? key & ~Sign : ~key);
}

// The keys whose top (64 - shift) bits are `prefix`: the whole line at shift 64, one
// key at shift 0. Its histogram splits it by its next Bits() bits.
struct KeyRange {
    uint64_t prefix = 0;
    int shift = 64;
    bool Holds(uint64_t key) const { return shift == 64 || (key >> shift) == prefix; }
    int Bits() const { return shift == 64 ? FirstLevelBits : std::min(LevelBits, shift); }
    std::size_t Buckets() const { return std::size_t{1} << Bits(); }
    std::size_t Bucket(uint64_t key) const
    {
        return static_cast<std::size_t>((key >> (shift - Bits())) & (Buckets() - 1));
    }
    KeyRange Narrowed(std::size_t bucket) const
    {
        return {shift == 64 ? bucket : (prefix << Bits()) | bucket, shift - Bits()};
    }
    bool operator==(const KeyRange&) const = default;
};

// Runs task(block, worker) for every block on up to `threads` workers; the first error
// is rethrown.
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

// The order statistics of the z_i at a few ranks, without holding every draw: an exact
// selection by histograms of the ordered keys, each pass regenerating the draws (every
// block's stream is fixed by (seed, block), so each pass sees the same z_i).
//   1. Each rank starts in the whole line of keys.
//   2. A counting pass counts the draws of every open rank's range in the buckets of the
//      range's next key bits (20 at the first level, 16 after); the rank's bucket becomes
//      its range and the counts below it are subtracted from its rank.
//   3. Once a range holds at most KeptDraws draws (or is a single key, whose value is then
//      the answer), the collecting pass keeps the draws of the range and nth_element picks
//      the rank among them.
// The result is exactly the order statistic, the same as sorting every draw: there is no
// error beyond the Monte Carlo error of the draws themselves. The counts are whole numbers,
// added in any order, so it does not depend on the threads. Memory: at most KeptDraws
// doubles a distinct range and one histogram a range and worker. A posterior spread over
// a few units, at 10^8 draws, needs one counting pass and the collecting pass.
class RankSelection {
public:
    explicit RankSelection(const std::vector<int64_t>& ranks)
    {
        for (const int64_t rank : ranks)
            targets_.push_back({KeyRange{}, rank});
    }

    bool NeedsCount() const { return !OpenRanges().empty(); }

    // One counting pass; draws(block, visit) calls visit(z_i) for each draw of the block.
    template <class Draws>
    void Count(const Draws& draws, int64_t blocks, unsigned threads)
    {
        const std::vector<KeyRange> ranges = OpenRanges();
        std::vector<std::size_t> offsets;
        std::size_t width = 0;
        for (const KeyRange& range : ranges) {
            offsets.push_back(width);
            width += range.Buckets();
        }
        std::vector<std::vector<uint32_t>> perWorker(threads);  // at most MaxDraws (10^8) draws a worker
        RunBlocks(blocks, threads, [&](int64_t block, unsigned worker) {
            std::vector<uint32_t>& counts = perWorker[worker];
            if (counts.empty())
                counts.assign(width, 0);
            draws(block, [&](double zi) {
                const uint64_t key = OrderedKey(zi);
                for (std::size_t r = 0; r < ranges.size(); ++r)
                    if (ranges[r].Holds(key))
                        ++counts[offsets[r] + ranges[r].Bucket(key)];
            });
        });
        std::vector<uint64_t> total(width, 0);
        for (std::vector<uint32_t>& counts : perWorker) {
            for (std::size_t i = 0; i < counts.size(); ++i)
                total[i] += counts[i];
            std::vector<uint32_t>().swap(counts);
        }
        for (Target& t : targets_) {
            const auto at = std::find(ranges.begin(), ranges.end(), t.range);
            if (t.done || t.collect || at == ranges.end())
                continue;
            const uint64_t* counts = total.data() + offsets[static_cast<std::size_t>(at - ranges.begin())];
            std::size_t bucket = 0;
            auto below = static_cast<uint64_t>(t.rank);
            while (below >= counts[bucket]) {
                below -= counts[bucket];
                ++bucket;
            }
            const auto inBucket = static_cast<int64_t>(counts[bucket]);
            t.range = t.range.Narrowed(bucket);
            t.rank = static_cast<int64_t>(below);
            if (t.range.shift == 0) {
                t.done = true;
                t.value = FromOrderedKey(t.range.prefix);
            } else if (inBucket <= KeptDraws) {
                t.collect = true;
            }
        }
    }

    // The collecting pass, once NeedsCount() is false.
    template <class Draws>
    void Collect(const Draws& draws, int64_t blocks, unsigned threads)
    {
        std::vector<KeyRange> ranges;
        for (const Target& t : targets_)
            if (t.collect && std::find(ranges.begin(), ranges.end(), t.range) == ranges.end())
                ranges.push_back(t.range);
        if (ranges.empty())
            return;
        std::vector<std::vector<std::vector<double>>> perWorker(threads);
        RunBlocks(blocks, threads, [&](int64_t block, unsigned worker) {
            std::vector<std::vector<double>>& kept = perWorker[worker];
            if (kept.empty())
                kept.resize(ranges.size());
            draws(block, [&](double zi) {
                const uint64_t key = OrderedKey(zi);
                for (std::size_t r = 0; r < ranges.size(); ++r)
                    if (ranges[r].Holds(key))
                        kept[r].push_back(zi);
            });
        });
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            std::vector<double> values;
            for (std::vector<std::vector<double>>& kept : perWorker) {
                if (kept.empty())
                    continue;
                values.insert(values.end(), kept[r].begin(), kept[r].end());
                std::vector<double>().swap(kept[r]);
            }
            for (Target& t : targets_) {
                if (!t.collect || !(t.range == ranges[r]))
                    continue;
                // The order of the values depends on the threads; the k-th smallest does not.
                const auto k = static_cast<std::ptrdiff_t>(t.rank);
                std::nth_element(values.begin(), values.begin() + k, values.end());
                t.value = values[static_cast<std::size_t>(k)];
                t.done = true;
            }
        }
    }

    // The order statistic at the i-th rank given to the constructor.
    double Value(std::size_t i) const { return targets_[i].value; }

private:
    struct Target {
        KeyRange range;
        int64_t rank = 0;      // within the range
        bool collect = false;  // few enough draws in the range to keep them
        bool done = false;
        double value = 0;
    };

    std::vector<KeyRange> OpenRanges() const
    {
        std::vector<KeyRange> ranges;
        for (const Target& t : targets_)
            if (!t.done && !t.collect && std::find(ranges.begin(), ranges.end(), t.range) == ranges.end())
                ranges.push_back(t.range);
        return ranges;
    }

    std::vector<Target> targets_;
};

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

    const int64_t blocks = (draws + BayesBlockSize - 1) / BayesBlockSize;
    const bool keepAll = draws <= KeptDraws;
    std::vector<double> effects(keepAll ? static_cast<std::size_t>(draws) : 0);
    std::vector<BlockSums> sums(static_cast<std::size_t>(blocks));

    // The z_i of one block, in order, each passed to visit: the same numbers on every call.
    auto drawBlock = [&](int64_t block, auto&& visit) {
        stats::tRandomStream stream = stats::tRandomStream::ForBlock(seed, static_cast<uint64_t>(block));
        const int64_t first = block * BayesBlockSize;
        const int64_t last = std::min(draws, first + BayesBlockSize);
        for (int64_t i = first; i < last; ++i) {
            const real x = 2 * halfChiSquare(stream);
            const real normal = stream.StandardNormal();
            visit(i, static_cast<double>(z * std::sqrt(x / nu) - normal / rootN));
        }
    };

    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<int64_t>(std::min(threads, MostThreads), blocks));

    // The posterior of the effect puts (1 - L) / 2 of its mass below the two-sided lower
    // limit, 1 - L below the one-sided lower limit, and L below the one-sided upper limit.
    const double level = levelPercent;
    std::optional<double> lowerQ;
    std::optional<double> upperQ;
    if (kind != IntervalKind::Upper)
        lowerQ = kind == IntervalKind::TwoSided ? (100 - level) / 200 : (100 - level) / 100;
    if (kind != IntervalKind::Lower)
        upperQ = kind == IntervalKind::TwoSided ? (100 + level) / 200 : level / 100;

    // Each quantile's two order statistics, at ranks floor(h) and floor(h) + 1 with
    // h = (N - 1) q, for RankSelection when the draws are not kept.
    std::vector<int64_t> ranks;
    std::vector<double> weights;
    for (const std::optional<double>& q : {lowerQ, upperQ}) {
        if (!q)
            continue;
        const double h = static_cast<double>(draws - 1) * *q;
        const auto k = static_cast<int64_t>(std::floor(h));
        ranks.push_back(k);
        ranks.push_back(std::min(k + 1, draws - 1));
        weights.push_back(h - static_cast<double>(k));
    }
    RankSelection selection(ranks);

    // The first pass: the sums, and every z_i when they are few enough to keep, else the
    // selection's first count.
    auto withSums = [&](int64_t block, auto&& visit) {
        BlockSums s;
        drawBlock(block, [&](int64_t i, double zi) {
            const real pi = Phi(zi);
            if (keepAll)
                effects[static_cast<std::size_t>(i)] = zi;
            else
                visit(zi);
            s.sum += pi;
            s.sumOfSquares += pi * pi;
        });
        sums[static_cast<std::size_t>(block)] = s;
    };
    auto zOnly = [&](int64_t block, auto&& visit) {
        drawBlock(block, [&](int64_t, double zi) { visit(zi); });
    };
    if (keepAll) {
        RunBlocks(blocks, threads, [&](int64_t block, unsigned) { withSums(block, [](double) {}); });
    } else {
        selection.Count(withSums, blocks, threads);
        while (selection.NeedsCount())
            selection.Count(zOnly, blocks, threads);
        selection.Collect(zOnly, blocks, threads);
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

    std::vector<Bracket> brackets;
    std::size_t w = 0;
    for (const std::optional<double>& q : {lowerQ, upperQ}) {
        if (!q)
            continue;
        if (keepAll)
            brackets.push_back(OrderStatistics(effects, *q));
        else
            brackets.push_back({selection.Value(2 * w), selection.Value(2 * w + 1), weights[w]});
        ++w;
    }

    auto fill = [&](std::optional<double>& effect, std::optional<double>& percent, const Bracket& b) {
        effect = b.weight == 0 ? b.below : b.below + b.weight * (b.above - b.below);
        const real pBelow = Phi(b.below);
        const real pAbove = Phi(b.above);
        percent = static_cast<double>(100 * (b.weight == 0 ? pBelow : pBelow + b.weight * (pAbove - pBelow)));
    };
    std::size_t next = 0;
    if (lowerQ)
        fill(estimate.limits.effect.lower, estimate.limits.percent.lower, brackets[next++]);
    if (upperQ)
        fill(estimate.limits.effect.upper, estimate.limits.percent.upper, brackets[next++]);
    return estimate;
}
