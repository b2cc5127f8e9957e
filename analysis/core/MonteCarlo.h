#pragma once
// The one Monte Carlo driver of the analyses: N draws in seeded blocks over the thread pool
// (ParallelFor.h), per-block sums added in block order, and the exact sample quantiles of
// one or more per-draw values in bounded memory.
//
// The draws come in blocks of MonteCarloBlockSize: block b holds draws b B to
// min(N, (b + 1) B) - 1 and is drawn from the stream tRandomStream::ForBlock(seed, b).
// Blocks run on any threads; each block's sums are its own, and they are added in block
// order, so the answer depends on the seed alone, never on the threads.
//
// An analysis gives two callables:
//   draw(stream, block)  fills block.Values(v), for every value v, with the block's draws
//                        in order, from the block's fresh stream; it must give the same
//                        numbers on every call (the draws may be made more than once);
//   sum(block) -> Sums   the block's sums from its values (called once a block), Sums being
//                        default-constructible (zero) with +=.
// and for each value the probabilities of its quantiles. A quantile at q is the sample
// quantile that interpolates linearly between the order statistics at floor(h) and
// floor(h) + 1 (0-based), h = (N - 1) q; the driver gives the two order statistics and the
// weight, so that a caller may interpolate a function of them too (Phi of an effect).
//
// Memory, whatever the draws: up to `kept` values in all (N times the values a draw) every
// value is held and the order statistics read from them (nth_element). Beyond, each order
// statistic is found exactly by a selection on the values' bits (MonteCarlo.cpp): the
// first pass collects a bracket about each quantile, placed by the values of the first
// blocks (at most 2^18 draws), and usually finds them there; otherwise the draws are made
// again, block by block, pass by pass. Held at once: the first blocks' values, at most
// `kept` values for the brackets together and `kept` for one range of ranks later,
// histograms of 2^20 counts (4 MiB) a worker at the first level and 2^16 after, and one
// Sums a block. The order statistics are those of all the draws, as if every draw were
// kept: the selection adds no error to the Monte Carlo error. No Qt.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "RandomStream.h"

inline constexpr int64_t MonteCarloBlockSize = 8192;
// Up to this many values are held at once (8 MiB).
inline constexpr int64_t MonteCarloKeptValues = int64_t{1} << 20;
// More threads than this cannot speed a draw's arithmetic and would only multiply the
// histograms; the answer does not depend on the number.
inline constexpr unsigned MonteCarloMostThreads = 16;
// The draws a run takes at most: a worker's histogram counts them in 32 bits.
inline constexpr int64_t MonteCarloMostDraws = (int64_t{1} << 32) - 1;

struct MonteCarloRun {
    int64_t draws = 0;     // N, 1 to MonteCarloMostDraws
    uint64_t seed = 0;
    unsigned threads = 0;  // 0: the machine's; at most MonteCarloMostThreads are used
    int64_t kept = MonteCarloKeptValues;  // at least 1; the numbers do not depend on it
    // For each per-draw value (at least one), the probabilities (in [0, 1]) of its quantiles.
    std::vector<std::vector<double>> quantiles;
};

// The order statistics a sample quantile interpolates between, and the weight of the upper
// one: the quantile is below + weight (above - below) (below alone when weight is 0).
struct QuantileBracket {
    double below = 0;
    double above = 0;
    double weight = 0;
    double Interpolated() const { return weight == 0 ? below : below + weight * (above - below); }
};

// One block's draws, as the callables see them.
class MonteCarloBlock {
public:
    MonteCarloBlock(int64_t index, int64_t first, std::size_t size, std::vector<double*> values)
        : index_(index), first_(first), size_(size), values_(std::move(values)) {}
    int64_t Index() const { return index_; }    // b
    int64_t First() const { return first_; }    // the number of its first draw
    std::size_t Size() const { return size_; }  // its draws (B, fewer in the last block)
    std::span<double> Values(std::size_t value) const { return {values_[value], size_}; }

private:
    int64_t index_;
    int64_t first_;
    std::size_t size_;
    std::vector<double*> values_;
};

template <class Sums>
struct MonteCarloResult {
    Sums sums{};  // every block's, added in block order
    // quantiles[v][j]: the j-th quantile asked for value v.
    std::vector<std::vector<QuantileBracket>> quantiles;
};

// The draws without their sums (the driver's passes); see RunMonteCarlo. Throws
// std::invalid_argument for a run outside the ranges above, and what the callables throw.
std::vector<std::vector<QuantileBracket>> RunMonteCarloPasses(
    const MonteCarloRun& run, const std::function<void(stats::tRandomStream&, const MonteCarloBlock&)>& draw,
    const std::function<void(const MonteCarloBlock&)>& firstSight);

// The run's sums and quantiles (see above).
template <class Sums, class Draw, class Sum>
MonteCarloResult<Sums> RunMonteCarlo(const MonteCarloRun& run, Draw&& draw, Sum&& sum)
{
    std::vector<Sums> blockSums(run.draws > 0 ? static_cast<std::size_t>((run.draws + MonteCarloBlockSize - 1) /
                                                                         MonteCarloBlockSize)
                                              : 0);
    MonteCarloResult<Sums> result;
    result.quantiles = RunMonteCarloPasses(
        run, [&](stats::tRandomStream& stream, const MonteCarloBlock& block) { draw(stream, block); },
        [&](const MonteCarloBlock& block) { blockSums[static_cast<std::size_t>(block.Index())] = sum(block); });
    for (const Sums& s : blockSums)
        result.sums += s;
    return result;
}

// The mean of p = phi(value 0) over a run's draws with its Monte Carlo error, for an
// estimate that is the mean of a probability per draw: the blocks' sums (the Sums of
// RunMonteCarlo), each block's from SumOfProbabilities, and the mean and its standard
// error from the run's.
struct ProbabilitySums {
    stats::real sum = 0;
    stats::real sumOfSquares = 0;
    ProbabilitySums& operator+=(const ProbabilitySums& other)
    {
        sum += other.sum;
        sumOfSquares += other.sumOfSquares;
        return *this;
    }
};

template <class Phi>
ProbabilitySums SumOfProbabilities(const MonteCarloBlock& block, Phi&& phi)
{
    ProbabilitySums s;
    for (const double value : block.Values(0)) {
        const stats::real p = phi(value);
        s.sum += p;
        s.sumOfSquares += p * p;
    }
    return s;
}

struct ProbabilityMean {
    stats::real mean = 0;
    stats::real error = 0;  // the standard error of the mean
};
ProbabilityMean MeanOfProbabilities(const ProbabilitySums& sums, int64_t draws);

// The sample quantile of `data` at probability q in [0, 1], as above. `data` is reordered
// (std::nth_element); it must hold at least one value.
double SampleQuantile(std::vector<double>& data, double q);
// Its two order statistics and weight.
QuantileBracket SampleQuantileBracket(std::vector<double>& data, double q);
