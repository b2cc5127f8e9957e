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
// The first pass also hands each block to firstSight (the sums), and collects a bracket
// of keys about each quantile, placed by the first blocks' values: a rank that falls inside
// its bracket is picked there, and needs no further pass. The counts are whole numbers
// added in any order and the collected values are the same set whatever worker found them
// (a bracket that would hold too many is not used at all), so the order statistics do not
// depend on the threads. With 18 bits at the first level a usual posterior at 10^8 draws
// needed a second counting pass (twice the time of 20 bits); with 20 a rank its bracket
// misses takes one collecting pass after the first.
#include "MonteCarlo.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "ParallelFor.h"

namespace {

constexpr int FirstLevelBits = 20;
constexpr int LevelBits = 16;
// The blocks whose values place the brackets, at most (262144 draws), and the half-width
// of a bracket in standard errors of the pilot's rank.
constexpr int64_t PilotBlocks = 32;
constexpr double BracketWidth = 8;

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

// The keys in [low, high] of one value, about one quantile: the first pass collects its
// values (at most `most`; beyond, it only counts them) and counts those below it.
struct Bracket {
    std::size_t value = 0;
    uint64_t low = 0;
    uint64_t high = 0;
    int64_t most = 0;
};

// A bracket about the quantile at q of the values the sorted `pilot` samples: BracketWidth
// standard errors of its rank either side, open-ended at the pilot's ends.
Bracket BracketAbout(std::size_t value, const std::vector<double>& pilot, double q, int64_t most)
{
    const auto m = static_cast<double>(pilot.size());
    const double centre = q * (m - 1);
    const double margin = BracketWidth * std::sqrt(q * (1 - q) * m) + 2;
    const double low = std::floor(centre - margin);
    const double high = std::ceil(centre + margin);
    const uint64_t lowKey = low <= 0 ? 0 : OrderedKey(pilot[static_cast<std::size_t>(low)]);
    const uint64_t highKey = high >= m - 1 ? ~uint64_t{0} : OrderedKey(pilot[static_cast<std::size_t>(high)]);
    return {value, lowKey, highKey, most};
}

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

    // Beyond `kept` draws the first pass also collects a bracket about each quantile, placed
    // by the values of the first blocks (drawn once more beforehand), so that an order
    // statistic whose rank falls inside its bracket is picked among those at once: usually
    // no further pass is needed. The brackets together hold at most `kept` values; one that
    // would hold more, or misses its ranks (a chance of about 1e-15 at 8 standard errors),
    // leaves them to the histograms, which costs time only.
    std::vector<Bracket> brackets;
    if (draws > run.kept) {
        const int64_t pilotBlocks = std::clamp<int64_t>(blocks / 16, 1, PilotBlocks);
        const int64_t pilotDraws = std::min(draws, pilotBlocks * MonteCarloBlockSize);
        std::vector<std::vector<double>> pilot(valueCount, std::vector<double>(static_cast<std::size_t>(pilotDraws)));
        ParallelFor(pilotBlocks, threads, [&](int64_t b, unsigned) {
            const int64_t first = b * MonteCarloBlockSize;
            std::vector<double*> columns;
            for (std::vector<double>& column : pilot)
                columns.push_back(column.data() + first);
            const MonteCarloBlock block(b, first, blockSize(b), std::move(columns));
            stats::tRandomStream stream = stats::tRandomStream::ForBlock(run.seed, static_cast<uint64_t>(b));
            draw(stream, block);
        });
        const auto most = std::max<int64_t>(1, run.kept / static_cast<int64_t>(targets.size() / 2));
        for (std::size_t v = 0; v < valueCount; ++v) {
            std::sort(pilot[v].begin(), pilot[v].end());
            for (const double q : run.quantiles[v])
                brackets.push_back(BracketAbout(v, pilot[v], q, most));
        }
    }
    std::vector<std::atomic<int64_t>> inside(brackets.size());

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
            std::vector<int64_t> below;                  // a bracket's, the first pass
            std::vector<std::vector<double>> bracketed;  // a bracket's values
        };
        std::vector<Worker> workers(threads);
        ParallelFor(blocks, threads, [&](int64_t b, unsigned index) {
            Worker& w = workers[index];
            if (w.scratch.empty()) {
                w.scratch.resize(valueCount * static_cast<std::size_t>(MonteCarloBlockSize));
                w.counts.assign(width, 0);
                w.found.resize(searches.size());
                if (firstPass) {
                    w.below.assign(brackets.size(), 0);
                    w.bracketed.resize(brackets.size());
                }
            }
            std::vector<double*> columns;
            for (std::size_t v = 0; v < valueCount; ++v)
                columns.push_back(w.scratch.data() + v * static_cast<std::size_t>(MonteCarloBlockSize));
            const MonteCarloBlock block(b, b * MonteCarloBlockSize, blockSize(b), std::move(columns));
            stats::tRandomStream stream = stats::tRandomStream::ForBlock(run.seed, static_cast<uint64_t>(b));
            draw(stream, block);
            if (firstPass) {
                firstSight(block);
                for (std::size_t r = 0; r < brackets.size(); ++r) {
                    const Bracket& br = brackets[r];
                    for (const double x : block.Values(br.value)) {
                        const uint64_t key = OrderedKey(x);
                        if (key < br.low)
                            ++w.below[r];
                        else if (key <= br.high && inside[r].fetch_add(1, std::memory_order_relaxed) < br.most)
                            w.bracketed[r].push_back(x);
                    }
                }
            }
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

        // The ranks inside their brackets, picked among the brackets' values (a bracket's
        // quantile is targets 2 r and 2 r + 1; their ranks are still of all the values).
        for (std::size_t r = 0; r < brackets.size(); ++r) {
            int64_t below = 0;
            for (const Worker& w : workers)
                below += w.below.empty() ? 0 : w.below[r];
            const int64_t held = inside[r].load();
            std::vector<double> values;
            if (held <= brackets[r].most)
                for (Worker& w : workers) {
                    if (w.bracketed.empty())
                        continue;
                    values.insert(values.end(), w.bracketed[r].begin(), w.bracketed[r].end());
                    std::vector<double>().swap(w.bracketed[r]);
                }
            if (held <= brackets[r].most && static_cast<int64_t>(values.size()) != held)
                throw std::logic_error("A bracket's values are not the values it counted.");
            for (Target* t : {&targets[2 * r], &targets[2 * r + 1]}) {
                if (held > brackets[r].most || t->rank < below || t->rank >= below + held)
                    continue;
                const auto k = values.begin() + static_cast<std::ptrdiff_t>(t->rank - below);
                std::nth_element(values.begin(), k, values.end());
                t->result = *k;
                t->done = true;
            }
        }
        brackets.clear();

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

ProbabilityMean MeanOfProbabilities(const ProbabilitySums& sums, int64_t draws)
{
    const stats::real count = static_cast<stats::real>(draws);
    ProbabilityMean out;
    out.mean = sums.sum / count;
    const stats::real variance =
        draws > 1 ? std::max<stats::real>(0, (sums.sumOfSquares - count * out.mean * out.mean) / (count - 1)) : 0;
    out.error = std::sqrt(variance / count);
    return out;
}
