// The Monte Carlo driver (see MonteCarlo.h): the blocks over the thread pool, and the
// order statistics of the values.
//
// Up to `kept` values every value is held, in draw order, and each order statistic is
// picked from them by nth_element (the k-th smallest does not depend on the order).
//
// Beyond, the order statistics at a few ranks are found without holding every value, by
// an exact selection on histograms of ordered keys (a double's bits read so that ranges of
// keys are ranges of values), each pass drawing every block again from its own stream, so
// that each pass sees the same values:
//   1. every rank starts in the whole line of keys of its value, with N values in it;
//   2. a pass counts the values of each open range in the buckets of the range's next key
//      bits (20 at the first level: sign, exponent and 8 bits of the significand, buckets
//      1/256 of a binade wide; 16 after); the bucket that holds the rank becomes its range,
//      the counts below it are subtracted from its rank, and its count is the range's;
//   3. a range that holds at most `kept` values is collected by the next pass instead, and
//      the rank picked among its values by nth_element (a range narrowed to one key is
//      that key's value at once).
// The first pass also hands each block to firstSight (the sums). The counts are whole
// numbers added in any order and the collected values are the same set whatever worker
// found them, so the order statistics do not depend on the threads. With 18 bits at the
// first level a usual posterior at 10^8 draws needed a second counting pass (twice the
// time of 20 bits); with 20 it takes the first pass and one collecting pass.
#include "MonteCarlo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "ParallelFor.h"

namespace {

constexpr int FirstLevelBits = 20;
constexpr int LevelBits = 16;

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

// The keys whose top (64 - shift) bits are `prefix`: the whole line at shift 64, one key
// at shift 0. Its histogram splits it by its next Bits() bits.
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

// One order statistic wanted: of value `value`, at `rank` within `range`, which holds
// `count` values.
struct Target {
    std::size_t value = 0;
    KeyRange range;
    int64_t rank = 0;
    int64_t count = 0;
    bool done = false;
    double result = 0;
};

// A range a pass looks at: counted (its histogram at `offset` in the pass's counts) or
// collected.
struct Search {
    std::size_t value = 0;
    KeyRange range;
    int64_t count = 0;
    bool collect = false;
    std::size_t offset = 0;
    bool Serves(const Target& t) const { return !t.done && t.value == value && t.range == range; }
};

// The rank's bucket in a range's histogram becomes its range.
void Narrow(Target& t, const uint64_t* counts, std::size_t buckets)
{
    auto below = static_cast<uint64_t>(t.rank);
    std::size_t bucket = 0;
    while (bucket < buckets && below >= counts[bucket])
        below -= counts[bucket++];
    if (bucket == buckets)
        throw std::logic_error("The draws counted again are not the draws counted before.");
    t.range = t.range.Narrowed(bucket);
    t.rank = static_cast<int64_t>(below);
    t.count = static_cast<int64_t>(counts[bucket]);
    if (t.range.shift == 0) {
        t.done = true;
        t.result = FromOrderedKey(t.range.prefix);
    }
}

}  // namespace

QuantileBracket SampleQuantileBracket(std::vector<double>& data, double q)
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

double SampleQuantile(std::vector<double>& data, double q)
{
    return SampleQuantileBracket(data, q).Interpolated();
}

std::vector<std::vector<QuantileBracket>> RunMonteCarloPasses(
    const MonteCarloRun& run, const std::function<void(stats::tRandomStream&, const MonteCarloBlock&)>& draw,
    const std::function<void(const MonteCarloBlock&)>& firstSight)
{
    if (run.draws < 1 || run.draws > MonteCarloMostDraws)
        throw std::invalid_argument("A Monte Carlo run needs 1 to 4294967295 draws.");
    if (run.kept < 1)
        throw std::invalid_argument("A Monte Carlo run must keep at least one value.");
    if (run.quantiles.empty())
        throw std::invalid_argument("A Monte Carlo run needs at least one value a draw.");
    for (const std::vector<double>& qs : run.quantiles)
        for (const double q : qs)
            if (!(q >= 0 && q <= 1))
                throw std::invalid_argument("A quantile's probability must lie between 0 and 1.");

    const int64_t draws = run.draws;
    const std::size_t valueCount = run.quantiles.size();
    const int64_t blocks = (draws + MonteCarloBlockSize - 1) / MonteCarloBlockSize;
    const unsigned threads = static_cast<unsigned>(
        std::min<int64_t>({run.threads == 0 ? MachineThreads() : run.threads, MonteCarloMostThreads, blocks}));
    auto blockSize = [&](int64_t block) {
        return static_cast<std::size_t>(std::min(MonteCarloBlockSize, draws - block * MonteCarloBlockSize));
    };

    std::vector<std::vector<QuantileBracket>> result(valueCount);

    // Few enough: every value held.
    if (draws <= run.kept / static_cast<int64_t>(valueCount)) {
        std::vector<std::vector<double>> all(valueCount, std::vector<double>(static_cast<std::size_t>(draws)));
        ParallelFor(blocks, threads, [&](int64_t b, unsigned) {
            const int64_t first = b * MonteCarloBlockSize;
            std::vector<double*> columns;
            for (std::vector<double>& column : all)
                columns.push_back(column.data() + first);
            const MonteCarloBlock block(b, first, blockSize(b), std::move(columns));
            stats::tRandomStream stream = stats::tRandomStream::ForBlock(run.seed, static_cast<uint64_t>(b));
            draw(stream, block);
            firstSight(block);
        });
        for (std::size_t v = 0; v < valueCount; ++v)
            for (const double q : run.quantiles[v])
                result[v].push_back(SampleQuantileBracket(all[v], q));
        return result;
    }

    // Each quantile's two order statistics, at floor(h) and floor(h) + 1 (the last draw at
    // most), h = (N - 1) q.
    std::vector<Target> targets;
    for (std::size_t v = 0; v < valueCount; ++v)
        for (const double q : run.quantiles[v]) {
            const double h = static_cast<double>(draws - 1) * q;
            const auto k = static_cast<int64_t>(std::floor(h));
            targets.push_back({v, KeyRange{}, k, draws});
            targets.push_back({v, KeyRange{}, std::min(k + 1, draws - 1), draws});
            result[v].push_back({0, 0, h - static_cast<double>(k)});
        }

    for (bool firstPass = true;; firstPass = false) {
        // The pass's ranges, each once.
        std::vector<Search> searches;
        std::size_t width = 0;
        for (const Target& t : targets) {
            if (t.done || std::any_of(searches.begin(), searches.end(), [&](const Search& s) { return s.Serves(t); }))
                continue;
            Search s{t.value, t.range, t.count, t.count <= run.kept, width};
            if (!s.collect)
                width += s.range.Buckets();
            searches.push_back(s);
        }
        if (searches.empty() && !firstPass)
            break;

        struct Worker {
            std::vector<double> scratch;
            std::vector<uint32_t> counts;  // at most MonteCarloMostDraws a worker
            std::vector<std::vector<double>> found;
        };
        std::vector<Worker> workers(threads);
        ParallelFor(blocks, threads, [&](int64_t b, unsigned index) {
            Worker& w = workers[index];
            if (w.scratch.empty()) {
                w.scratch.resize(valueCount * static_cast<std::size_t>(MonteCarloBlockSize));
                w.counts.assign(width, 0);
                w.found.resize(searches.size());
            }
            std::vector<double*> columns;
            for (std::size_t v = 0; v < valueCount; ++v)
                columns.push_back(w.scratch.data() + v * static_cast<std::size_t>(MonteCarloBlockSize));
            const MonteCarloBlock block(b, b * MonteCarloBlockSize, blockSize(b), std::move(columns));
            stats::tRandomStream stream = stats::tRandomStream::ForBlock(run.seed, static_cast<uint64_t>(b));
            draw(stream, block);
            if (firstPass)
                firstSight(block);
            for (std::size_t r = 0; r < searches.size(); ++r) {
                const Search& s = searches[r];
                for (const double x : block.Values(s.value)) {
                    const uint64_t key = OrderedKey(x);
                    if (!s.range.Holds(key))
                        continue;
                    if (s.collect)
                        w.found[r].push_back(x);
                    else
                        ++w.counts[s.offset + s.range.Bucket(key)];
                }
            }
        });

        std::vector<uint64_t> total(width, 0);
        for (Worker& w : workers) {
            for (std::size_t i = 0; i < w.counts.size(); ++i)
                total[i] += w.counts[i];
            std::vector<uint32_t>().swap(w.counts);
            std::vector<double>().swap(w.scratch);
        }
        for (std::size_t r = 0; r < searches.size(); ++r) {
            const Search& s = searches[r];
            if (!s.collect) {
                for (Target& t : targets)
                    if (s.Serves(t))
                        Narrow(t, total.data() + s.offset, s.range.Buckets());
                continue;
            }
            std::vector<double> values;
            values.reserve(static_cast<std::size_t>(s.count));
            for (Worker& w : workers) {
                if (w.found.empty())
                    continue;
                values.insert(values.end(), w.found[r].begin(), w.found[r].end());
                std::vector<double>().swap(w.found[r]);
            }
            if (static_cast<int64_t>(values.size()) != s.count)
                throw std::logic_error("The draws made again are not the draws counted before.");
            for (Target& t : targets) {
                if (!s.Serves(t))
                    continue;
                // The order of the values depends on the threads; the k-th smallest does not.
                const auto k = values.begin() + static_cast<std::ptrdiff_t>(t.rank);
                std::nth_element(values.begin(), k, values.end());
                t.result = *k;
                t.done = true;
            }
        }
    }

    std::size_t next = 0;
    for (std::size_t v = 0; v < valueCount; ++v)
        for (QuantileBracket& b : result[v]) {
            b.below = targets[next++].result;
            b.above = targets[next++].result;
        }
    return result;
}
