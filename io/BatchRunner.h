#pragma once
// Runs one job per row on every core and hands the results back in input order, as they
// complete: rows are taken from a source one at a time, at most a bounded number of them
// are in flight, and each result is delivered to the caller's thread as soon as every row
// before it has been delivered. A table can therefore be read, computed and written row
// by row in bounded memory. No Qt.
//
// Threads: `next`, `deliver` and `progress` run on the calling thread only; `work` runs on
// the workers and must be safe to call on several threads at once. An exception of `work`
// is kept and thrown again on the calling thread in that row's place; one of `next` or
// `deliver` ends the run (the workers are stopped and joined first).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Rows delivered so far of `total` (0 when the source does not know its length).
using ProgressCallback = std::function<void(std::size_t done, std::size_t total)>;

struct BatchOptions {
    unsigned threads = 0;        // 0: one per core
    std::size_t lookAhead = 0;   // rows in flight at most; 0: 64 per thread
    std::size_t total = 0;       // rows the source holds, for progress; 0 when unknown
    ProgressCallback progress;   // about every progressPeriod, and once at the end
    std::chrono::milliseconds progressPeriod{200};
};

// next():           std::optional<In>, the next row, or nothing at the end
// work(const In&):  Out, on any worker
// deliver(Out&&):   the results in input order, on the calling thread
template <class In, class Out, class Next, class Work, class Deliver>
void RunInOrder(Next&& next, Work&& work, Deliver&& deliver, const BatchOptions& options = {})
{
    struct Row {
        In in;
        std::optional<Out> out;
        std::exception_ptr failure;  // out or failure is set only by the worker that took the row
    };

    unsigned threads = options.threads != 0 ? options.threads : std::max(1U, std::thread::hardware_concurrency());
    const std::size_t lookAhead = options.lookAhead != 0 ? options.lookAhead : std::size_t{64} * threads;
    if (options.total != 0)
        threads = static_cast<unsigned>(std::min<std::size_t>(threads, options.total));

    std::mutex mutex;
    std::condition_variable rowWaiting;  // a worker may take a row, or the run ends
    std::condition_variable rowDone;     // a row's result is in
    std::deque<Row> window;              // rows in flight, oldest first; references stay valid
    std::size_t untaken = 0;             // index in `window` of the first row no worker has taken
    bool stopping = false;

    const auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            rowWaiting.wait(lock, [&] { return stopping || untaken < window.size(); });
            if (untaken >= window.size())
                return;  // stopping, and nothing left to take
            Row& row = window[untaken++];
            lock.unlock();
            std::optional<Out> out;
            std::exception_ptr failure;
            try {
                out.emplace(work(static_cast<const In&>(row.in)));
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            row.out = std::move(out);
            row.failure = failure;
            rowDone.notify_one();
        }
    };

    std::vector<std::thread> pool;
    const auto stop = [&] {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        rowWaiting.notify_all();
        for (std::thread& t : pool)
            t.join();
        pool.clear();
    };
    struct StopOnExit {
        const decltype(stop)& f;
        ~StopOnExit() { f(); }
    } stopOnExit{stop};

    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);

    std::size_t delivered = 0;
    bool ended = false;
    auto lastProgress = std::chrono::steady_clock::now();
    for (;;) {
        // 1. Fill the window from the source (outside the lock: the source may block).
        while (!ended) {
            {
                const std::lock_guard lock(mutex);
                if (window.size() >= lookAhead)
                    break;
            }
            std::optional<In> in = next();
            if (!in) {
                ended = true;
                break;
            }
            {
                const std::lock_guard lock(mutex);
                window.push_back(Row{std::move(*in), std::nullopt, nullptr});
            }
            rowWaiting.notify_one();
        }

        // 2. Deliver the finished rows at the front, in order.
        std::unique_lock lock(mutex);
        if (ended && window.empty())
            break;
        const bool ready = rowDone.wait_for(lock, options.progressPeriod, [&] {
            return !window.empty() && (window.front().out || window.front().failure);
        });
        while (ready && !window.empty() && (window.front().out || window.front().failure)) {
            Row row = std::move(window.front());
            window.pop_front();
            --untaken;
            lock.unlock();
            if (row.failure)
                std::rethrow_exception(row.failure);
            deliver(std::move(*row.out));
            ++delivered;
            lock.lock();
        }
        lock.unlock();

        // 3. Progress, about every period.
        const auto now = std::chrono::steady_clock::now();
        if (options.progress && now - lastProgress >= options.progressPeriod) {
            options.progress(delivered, options.total);
            lastProgress = now;
        }
    }
    stop();
    if (options.progress)
        options.progress(delivered, options.total);
}
