// The batch runner: every row done once, results delivered in input order whatever order
// the workers finish in, never more rows in flight than the look-ahead, a worker's
// exception thrown on the caller's thread, progress up to the last row. No Qt.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BatchRunner.h"

namespace {

// A source of the numbers 0 .. count - 1 that records how far it has been read.
struct Counter {
    std::size_t count;
    std::size_t read = 0;
    std::optional<std::size_t> operator()()
    {
        if (read >= count)
            return std::nullopt;
        return read++;
    }
};

// Work whose time falls with the row number, so that later rows finish first.
std::size_t SlowerEarly(std::size_t i)
{
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 7)));
    return i * i;
}

TEST(RunInOrder, EveryRowOnceInInputOrderOnAnyNumberOfThreads)
{
    for (const unsigned threads : {1U, 2U, 3U, 8U}) {
        for (const std::size_t lookAhead : {std::size_t{1}, std::size_t{2}, std::size_t{0}}) {
            Counter source{200};
            std::vector<std::size_t> delivered;
            BatchOptions options;
            options.threads = threads;
            options.lookAhead = lookAhead;
            RunInOrder<std::size_t, std::size_t>(std::ref(source), SlowerEarly,
                                                 [&](std::size_t&& out) { delivered.push_back(out); }, options);
            ASSERT_EQ(delivered.size(), 200U) << threads << " threads, look-ahead " << lookAhead;
            for (std::size_t i = 0; i < delivered.size(); ++i)
                ASSERT_EQ(delivered[i], i * i) << "row " << i << ", " << threads << " threads, look-ahead " << lookAhead;
        }
    }
}

TEST(RunInOrder, ReadsNoFurtherAheadThanTheLookAhead)
{
    // When row k is delivered, the source has handed out at most k + 1 + lookAhead rows.
    Counter source{100};
    std::size_t worst = 0;
    std::size_t k = 0;
    BatchOptions options;
    options.threads = 4;
    options.lookAhead = 5;
    RunInOrder<std::size_t, std::size_t>(
        std::ref(source), SlowerEarly,
        [&](std::size_t&&) {
            worst = std::max(worst, source.read - k);
            ++k;
        },
        options);
    EXPECT_EQ(k, 100U);
    EXPECT_LE(worst, 5U);
    EXPECT_GE(worst, 1U);
}

TEST(RunInOrder, NoRowsNoDelivery)
{
    Counter source{0};
    int delivered = 0;
    std::vector<std::size_t> progress;
    BatchOptions options;
    options.progress = [&](std::size_t done, std::size_t) { progress.push_back(done); };
    RunInOrder<std::size_t, std::size_t>(std::ref(source), SlowerEarly, [&](std::size_t&&) { ++delivered; }, options);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(progress, std::vector<std::size_t>{0});
}

TEST(RunInOrder, AWorkersExceptionReachesTheCallerInItsRowsPlace)
{
    Counter source{50};
    std::vector<std::size_t> delivered;
    BatchOptions options;
    options.threads = 3;
    const auto work = [](std::size_t i) -> std::size_t {
        if (i == 20)
            throw std::runtime_error("row 20");
        return i;
    };
    try {
        RunInOrder<std::size_t, std::size_t>(std::ref(source), work,
                                             [&](std::size_t&& out) { delivered.push_back(out); }, options);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "row 20");
    }
    // The rows before it were delivered, none after it.
    ASSERT_EQ(delivered.size(), 20U);
    EXPECT_EQ(delivered.back(), 19U);
}

TEST(RunInOrder, ProgressRisesToTheTotalOnTheCallersThread)
{
    Counter source{300};
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::size_t> seen;
    BatchOptions options;
    options.threads = 2;
    options.total = 300;
    options.progressPeriod = std::chrono::milliseconds(1);
    options.progress = [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_EQ(total, 300U);
        seen.push_back(done);
    };
    RunInOrder<std::size_t, std::size_t>(std::ref(source), SlowerEarly, [](std::size_t&&) {}, options);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 300U);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
