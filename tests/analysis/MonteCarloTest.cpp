// Tests of the Monte Carlo driver and its thread pool.
//
// Independent check: every draw is made again here, block by block from
// tRandomStream::ForBlock(seed, b) as the driver's contract defines them, and the expected
// quantiles are the order statistics of all of them sorted, the expected sums those added
// draw by draw in draw order, block by block. The driver must give exactly these on any
// number of threads and for any bound on the values it holds (small bounds force the
// selection's passes, ties force it down to single keys).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "MonteCarlo.h"
#include "ParallelFor.h"
#include "RandomStream.h"

namespace {

using stats::real;

std::string Full(double x)
{
    // Seventeen significant digits tell any two different doubles apart, so comparing these texts
    // demands the same value to the last bit, and a mismatch prints in full. Unlike ==, the text
    // also separates -0 from 0.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}

// Two values a draw: a normal variate u, and a coarse one (u rounded to a quarter, so most
// of its values are tied), both from the block's stream.
void DrawPair(stats::tRandomStream& stream, double* normal, double* coarse)
{
    // One variate serves both values, so a draw advances the stream by a single StandardNormal
    // call. The driver's runs and the reference loop both draw through here, which keeps their
    // streams in step. For u = 0.3, 4u = 1.2 rounds to 1 and the coarse value is 0.25.
    const double u = static_cast<double>(stream.StandardNormal());
    *normal = u;
    *coarse = std::round(4 * u) / 4;
}

// The sums of one block or of several joined. Everything starts at zero, so adding to a fresh Sums
// changes nothing. The totals are real although the values are double, and since rounding depends
// on the order of addition, blocks must be joined in the same order to give the same digits.
struct Sums {
    real normal = 0;
    real coarse = 0;
    int64_t draws = 0;
    Sums& operator+=(const Sums& o)
    {
        normal += o.normal;
        coarse += o.coarse;
        draws += o.draws;
        return *this;
    }
};

// Runs the driver with DrawPair filling value 0 (normal) and value 1 (coarse) of each block, then
// a second function summing the block. Both functions use both values, so run.quantiles needs two
// lists, an empty one where no quantile is wanted.
MonteCarloResult<Sums> RunPairs(const MonteCarloRun& run)
{
    return RunMonteCarlo<Sums>(
        run,
        [](stats::tRandomStream& stream, const MonteCarloBlock& block) {
            const std::span<double> normal = block.Values(0);
            const std::span<double> coarse = block.Values(1);
            for (std::size_t i = 0; i < block.Size(); ++i)
                DrawPair(stream, &normal[i], &coarse[i]);
        },
        [](const MonteCarloBlock& block) {
            Sums s;
            // Each value is added in draw order from zero, as the reference loop does. Going
            // through the two values one after the other changes nothing, because each has its own
            // total.
            for (const double x : block.Values(0))
                s.normal += x;
            for (const double x : block.Values(1))
                s.coarse += x;
            // Counting the draws summed exposes a block that was left out or added twice.
            s.draws = static_cast<int64_t>(block.Size());
            return s;
        });
}

TEST(MonteCarlo, GivesTheOrderStatisticsAndSumsOfAllTheDrawsWhateverTheThreadsAndTheBound)
{
    const int64_t draws = 6 * MonteCarloBlockSize + 777;  // the last block partial
    const uint64_t seed = 20240;
    const std::vector<double> normalQs = {0, 0.025, 0.5, 0.975, 1};
    const std::vector<double> coarseQs = {0.1, 0.9};

    // By the contract, independently: every draw, and the sums block by block in order.
    std::vector<double> normal;
    std::vector<double> coarse;
    real normalSum = 0;
    real coarseSum = 0;
    // Both vectors grow together, so the size of one is enough to end the loops. The inner
    // condition cuts the last block short.
    for (int64_t b = 0; static_cast<int64_t>(normal.size()) < draws; ++b) {
        stats::tRandomStream stream = stats::tRandomStream::ForBlock(seed, static_cast<uint64_t>(b));
        // Each block is summed by itself and then added to the total. Adding the draws straight to
        // the total would group the roundings differently and could change the last digits.
        real blockNormal = 0;
        real blockCoarse = 0;
        for (int64_t i = 0; i < MonteCarloBlockSize && static_cast<int64_t>(normal.size()) < draws; ++i) {
            double u, c;
            DrawPair(stream, &u, &c);
            normal.push_back(u);
            coarse.push_back(c);
            blockNormal += u;
            blockCoarse += c;
        }
        normalSum += blockNormal;
        coarseSum += blockCoarse;
    }
    // Takes its values by copy, so sorting leaves the draws in their original order for the next
    // call.
    auto expected = [](std::vector<double> values, double q) {
        std::sort(values.begin(), values.end());
        // The position among the sorted values, counted from 0: five values at q = 0.625 give h =
        // 2.5, so the bracket is the third and fourth values with weight 0.5. At q = 1, k is
        // already the last index, and the min keeps the upper end inside the vector.
        const double h = static_cast<double>(values.size() - 1) * q;
        const auto k = static_cast<std::size_t>(std::floor(h));
        return QuantileBracket{values[k], values[std::min(k + 1, values.size() - 1)], h - static_cast<double>(k)};
    };

    struct Row {
        const char* name;
        int64_t kept;
        unsigned threads;
    };
    // A draw has two values, so 2 * draws is room for all of them. The lower bounds repeat the
    // same run with far less room, and the results must not move.
    const Row rows[] = {
        {"every value held", 2 * draws, 1},
        {"every value held, 3 threads", 2 * draws, 3},
        {"a first histogram, then collected", 20000, 1},
        {"a first histogram, then collected, 4 threads", 20000, 4},
        {"deep selection and single keys", 50, 3},
        {"one value held at once", 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MonteCarloRun run;
        run.draws = draws;
        run.seed = seed;
        run.threads = row.threads;
        run.kept = row.kept;
        run.quantiles = {normalQs, coarseQs};
        const MonteCarloResult<Sums> r = RunPairs(run);
        EXPECT_EQ(r.sums.draws, draws);
        EXPECT_EQ(Full(static_cast<double>(r.sums.normal)), Full(static_cast<double>(normalSum)));
        EXPECT_EQ(Full(static_cast<double>(r.sums.coarse)), Full(static_cast<double>(coarseSum)));
        // The loops below index into these lists, so a wrong size has to stop the test here.
        ASSERT_EQ(r.quantiles.size(), 2u);
        for (std::size_t v = 0; v < 2; ++v) {
            const std::vector<double>& qs = v == 0 ? normalQs : coarseQs;
            ASSERT_EQ(r.quantiles[v].size(), qs.size());
            for (std::size_t j = 0; j < qs.size(); ++j) {
                const QuantileBracket want = expected(v == 0 ? normal : coarse, qs[j]);
                const QuantileBracket got = r.quantiles[v][j];
                EXPECT_EQ(Full(got.below), Full(want.below)) << "value " << v << " q " << qs[j];
                EXPECT_EQ(Full(got.above), Full(want.above)) << "value " << v << " q " << qs[j];
                EXPECT_EQ(got.weight, want.weight) << "value " << v << " q " << qs[j];
            }
        }
    }
}

TEST(MonteCarlo, ASeedIsItsOwnRunAndADrawsErrorReachesTheCaller)
{
    MonteCarloRun run;
    run.draws = 3 * MonteCarloBlockSize;
    run.threads = 2;
    // The second value asks for no quantiles but keeps its place, and its result must come back as
    // an empty list.
    run.quantiles = {{0.5}, {}};
    run.seed = 1;
    const MonteCarloResult<Sums> one = RunPairs(run);
    run.seed = 2;
    const MonteCarloResult<Sums> two = RunPairs(run);
    EXPECT_NE(Full(static_cast<double>(one.sums.normal)), Full(static_cast<double>(two.sums.normal)));
    EXPECT_NE(Full(one.quantiles[0][0].below), Full(two.quantiles[0][0].below));
    EXPECT_TRUE(one.quantiles[1].empty());

    // Once with a bound of about a million values and once with 10, so the error has to get
    // through with ample room and with hardly any.
    for (const int64_t kept : {int64_t{1} << 20, int64_t{10}}) {
        run.kept = kept;
        EXPECT_THROW(RunMonteCarlo<Sums>(
                         run,
                         [](stats::tRandomStream&, const MonteCarloBlock& block) {
                             // Three full blocks numbered from 0 make this the last one. The
                             // exception must reach the caller with its type intact.
                             if (block.Index() == 2)
                                 throw std::domain_error("block 2");
                             for (double& x : block.Values(0))
                                 x = 0;
                         },
                         [](const MonteCarloBlock&) { return Sums{}; }),
                     std::domain_error)
            << "kept " << kept;
    }
}

TEST(MonteCarlo, RefusesRunsOutsideItsRanges)
{
    // Each refused call below breaks one rule and keeps the other entries acceptable.
    auto runWith = [](int64_t draws, int64_t kept, std::vector<std::vector<double>> quantiles) {
        MonteCarloRun run;
        run.draws = draws;
        run.kept = kept;
        run.threads = 1;
        run.quantiles = std::move(quantiles);
        return RunPairs(run);
    };
    EXPECT_THROW(runWith(0, 100, {{0.5}, {}}), std::invalid_argument);
    EXPECT_THROW(runWith(MonteCarloMostDraws + 1, 100, {{0.5}, {}}), std::invalid_argument);
    EXPECT_THROW(runWith(10, 0, {{0.5}, {}}), std::invalid_argument);
    EXPECT_THROW(runWith(10, 100, {}), std::invalid_argument);
    EXPECT_THROW(runWith(10, 100, {{1.5}, {}}), std::invalid_argument);
    // NaN is false in every ordered comparison, so a range check has to be written to reject it: q
    // < 0 || q > 1 would let it pass.
    EXPECT_THROW(runWith(10, 100, {{std::nan("")}, {}}), std::invalid_argument);
    // One draw: every quantile is that draw.
    const MonteCarloResult<Sums> single = runWith(1, 100, {{0, 0.3, 1}, {}});
    // With one draw h is 0 for every q, so both ends of the bracket are that draw, and the sum of
    // one draw is the draw itself.
    for (const QuantileBracket& b : single.quantiles[0])
        EXPECT_EQ(Full(b.Interpolated()), Full(static_cast<double>(single.sums.normal)));
}

TEST(SampleQuantileBracket, NamesTheOrderStatisticsAndTheWeight)
{
    // By hand: sorted 1 2 3 4 10; h = 4 q.
    struct Row {
        double q;
        double below, above, weight;
    };
    // For q = 0.875, h = 3.5 lies halfway between 4 and 10. The fractions are exact in binary, so
    // the weights can be compared with ==.
    const Row rows[] = {{0, 1, 2, 0}, {0.625, 3, 4, 0.5}, {0.875, 4, 10, 0.5}, {1, 10, 10, 0}};
    for (const Row& row : rows) {
        // Unsorted, and built afresh for each row, so no row depends on what an earlier call did
        // to the order.
        std::vector<double> data = {10, 3, 1, 4, 2};
        const QuantileBracket b = SampleQuantileBracket(data, row.q);
        EXPECT_EQ(b.below, row.below) << "q " << row.q;
        EXPECT_EQ(b.above, row.above) << "q " << row.q;
        EXPECT_EQ(b.weight, row.weight) << "q " << row.q;
    }
}

TEST(ParallelFor, RunsEveryItemOnceOnAnyNumberOfWorkersAndRethrowsAnError)
{
    for (const unsigned workers : {0u, 1u, 2u, 7u}) {
        // Atomic because different workers count in the same vector; the elements start at 0.
        std::vector<std::atomic<int>> runs(1000);
        std::atomic<bool> workerInRange{true};
        ParallelFor(1000, workers, [&](int64_t item, unsigned worker) {
            ++runs[static_cast<std::size_t>(item)];
            // Zero workers still have to run the items, under worker number 0, hence the max with
            // 1.
            if (worker >= std::max(1u, workers))
                workerInRange = false;
        });
        // A count of exactly 1 rules out both skipped and repeated items.
        EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const std::atomic<int>& n) { return n == 1; }))
            << workers << " workers";
        EXPECT_TRUE(workerInRange) << workers << " workers";

        std::atomic<int64_t> after{0};
        EXPECT_THROW(ParallelFor(1000, workers,
                                 [&](int64_t item, unsigned) {
                                     if (item == 10)
                                         throw std::runtime_error("item 10");
                                     if (item > 10 + 7)
                                         ++after;  // items past the error that still ran
                                 }),
                     std::runtime_error)
            << workers << " workers";
        EXPECT_LT(after.load(), 990) << workers << " workers";
    }
    // With no items the function must not be called at all. FAIL returns from the function it
    // stands in, which works here because the lambda returns void.
    ParallelFor(0, 4, [](int64_t, unsigned) { FAIL() << "no item to run"; });
}

}  // namespace
