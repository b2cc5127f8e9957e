// The block runner: every block done once, results delivered in input order whatever order
// the workers finish in, never more bytes in flight than the budget (a block larger than the
// budget alone), a worker's exception thrown on the caller's thread after the blocks before
// it, a writer that stops ends the reading, ticks on the writer's thread. No Qt.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BatchRunner.h"

namespace {

// A block: its number and the bytes it claims to hold.
struct Item {
    std::size_t number = 0;
    std::size_t bytes = 1;
    std::size_t Bytes() const { return bytes; }
};

// The bytes in flight as the runner's own accounting must see them: counted up when the
// reader hands a block over, down when its result is delivered. The block read last may
// still wait for room: Held() leaves it out, so a runner within its budget holds at least
// that much.
struct Flight {
    std::mutex mutex;
    std::size_t now = 0;
    std::size_t last = 0;
    void Add(std::size_t n)
    {
        const std::lock_guard lock(mutex);
        now += n;
        last = n;
    }
    void Remove(std::size_t n)
    {
        const std::lock_guard lock(mutex);
        now -= n;
    }
    std::size_t Held()
    {
        const std::lock_guard lock(mutex);
        return now - std::min(now, last);
    }
};

// A source of blocks 0 .. count - 1 of `bytes(i)` bytes that records how far it was read.
template <class Bytes>
struct Source {
    std::size_t count;
    Bytes bytes;
    Flight* flight = nullptr;
    std::size_t read = 0;
    std::optional<Item> operator()()
    {
        if (read >= count)
            return std::nullopt;
        Item item{read, bytes(read)};
        ++read;
        if (flight != nullptr)
            flight->Add(item.bytes);
        return item;
    }
};

// Work whose time falls with the block number, so that later blocks finish first; the
// result holds as many bytes as the block.
Item SlowerEarly(Item&& item)
{
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (item.number % 7)));
    return Item{item.number * item.number, item.bytes};
}

TEST(RunBlocksInOrder, EveryBlockOnceInInputOrderOnAnyNumberOfThreads)
{
    for (const unsigned threads : {1U, 2U, 3U, 16U}) {
        for (const std::size_t count : {0UL, 1UL, 5UL, 300UL}) {
            Source source{count, [](std::size_t) { return std::size_t{10}; }};
            std::vector<std::size_t> delivered;
            BlockRunOptions options;
            options.threads = threads;
            options.bytesInFlight = 1000;
            RunBlocksInOrder<Item, Item>(std::ref(source), SlowerEarly, [&](Item&& out) {
                delivered.push_back(out.number);
                return true;
            }, options);
            ASSERT_EQ(delivered.size(), count) << threads << " threads";
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(delivered[i], i * i) << threads << " threads, block " << i;
        }
    }
}

TEST(RunBlocksInOrder, BytesInFlightStayWithinTheBudget)
{
    // Blocks of 1 to 40 kB, and one of 500 kB (larger than the budget: it goes alone). The
    // first block is slow, so that the later ones pile up behind it up to the budget.
    constexpr std::size_t Budget = 100'000;
    Flight flight;
    Source source{200, [](std::size_t i) { return i == 50 ? std::size_t{500'000} : 1000 * (1 + i * 7 % 40); }, &flight};
    std::vector<std::size_t> atDelivery;  // the bytes held when each block is delivered
    BlockRunOptions options;
    options.threads = 8;
    options.bytesInFlight = Budget;
    RunBlocksInOrder<Item, Item>(
        std::ref(source),
        [](Item&& item) {
            std::this_thread::sleep_for(std::chrono::milliseconds(item.number == 0 ? 50 : 0));
            return item;
        },
        [&](Item&& out) {
            // The runner counts a block out before delivering it, and may admit another.
            flight.Remove(out.bytes);
            atDelivery.push_back(out.bytes > Budget ? 0 : flight.Held());
            return true;
        },
        options);
    ASSERT_EQ(atDelivery.size(), 200U);
    // Within the budget, or the large block alone (it may be taken in as soon as the block
    // before it is counted out, before that one's delivery is seen here).
    for (std::size_t i = 0; i < atDelivery.size(); ++i)
        EXPECT_TRUE(atDelivery[i] <= Budget || atDelivery[i] == 500'000U) << "block " << i << ": " << atDelivery[i];
    EXPECT_GE(atDelivery[0], Budget / 2);  // the blocks did pile up behind the slow one
}

TEST(RunBlocksInOrder, ResultsWaitingBehindASlowBlockCountAgainstTheBudget)
{
    // Small blocks with large results, the first slow: without counting the results, every
    // block would be computed and held while the first one runs.
    constexpr std::size_t Budget = 100'000;
    std::atomic<std::size_t> computedDuringFirst{0};
    std::atomic<bool> firstDone{false};
    Source source{10000, [](std::size_t) { return std::size_t{1}; }};
    BlockRunOptions options;
    options.threads = 4;
    options.bytesInFlight = Budget;
    RunBlocksInOrder<Item, Item>(
        std::ref(source),
        [&](Item&& item) {
            if (item.number == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                firstDone = true;
            } else if (!firstDone) {
                ++computedDuringFirst;
            }
            return Item{item.number, 10'000};  // each result holds 10 kB
        },
        [](Item&&) { return true; }, options);
    // About Budget / 10 kB results fit, and one more a worker that began under the budget.
    EXPECT_LE(computedDuringFirst.load(), Budget / 10'000 + options.threads);
    EXPECT_EQ(source.read, 10000U);
}

TEST(RunBlocksInOrder, AWorkersExceptionReachesTheCallerAfterTheBlocksBeforeIt)
{
    for (const unsigned threads : {1U, 4U}) {
        Source source{1000, [](std::size_t) { return std::size_t{1}; }};
        std::vector<std::size_t> delivered;
        BlockRunOptions options;
        options.threads = threads;
        options.bytesInFlight = 4096;
        const auto work = [](Item&& item) {
            if (item.number == 17)
                throw std::runtime_error("block 17");
            return SlowerEarly(std::move(item));
        };
        try {
            RunBlocksInOrder<Item, Item>(std::ref(source), work, [&](Item&& out) {
                delivered.push_back(out.number);
                return true;
            }, options);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "block 17");
        }
        ASSERT_EQ(delivered.size(), 17U) << threads << " threads";
        EXPECT_EQ(delivered.back(), 16U * 16U);
        EXPECT_LT(source.read, 1000U);  // reading stopped
    }
}

TEST(RunBlocksInOrder, AWriterThatStopsEndsTheReading)
{
    Source source{100000, [](std::size_t) { return std::size_t{10}; }};
    std::size_t delivered = 0;
    BlockRunOptions options;
    options.threads = 2;
    options.bytesInFlight = 1000;
    RunBlocksInOrder<Item, Item>(std::ref(source), [](Item&& item) { return item; },
                                 [&](Item&&) { return ++delivered < 3; }, options);
    EXPECT_EQ(delivered, 3U);
    EXPECT_LT(source.read, 100000U);
}

TEST(RunBlocksInOrder, TicksOnTheWritersThreadWhileABlockIsSlowAndOnceAtTheEnd)
{
    Source source{3, [](std::size_t) { return std::size_t{1}; }};
    std::mutex mutex;
    std::vector<std::thread::id> tickers;
    std::thread::id writer;
    BlockRunOptions options;
    options.threads = 2;
    options.tickPeriod = std::chrono::milliseconds(10);
    options.tick = [&] {
        const std::lock_guard lock(mutex);
        tickers.push_back(std::this_thread::get_id());
    };
    RunBlocksInOrder<Item, Item>(
        std::ref(source),
        [](Item&& item) {
            std::this_thread::sleep_for(std::chrono::milliseconds(item.number == 1 ? 100 : 0));
            return item;
        },
        [&](Item&&) {
            writer = std::this_thread::get_id();
            return true;
        },
        options);
    ASSERT_GE(tickers.size(), 3U);  // while block 1 ran, and at the end
    EXPECT_NE(writer, std::this_thread::get_id());
    for (std::size_t i = 0; i + 1 < tickers.size(); ++i)
        EXPECT_EQ(tickers[i], writer);
}

}  // namespace
