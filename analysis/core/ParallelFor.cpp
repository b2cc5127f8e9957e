/*
 * Hands out item numbers from one shared atomic counter, so a worker that finishes early simply
 * takes the next, and holds errors back until every thread has joined.
 */
#include "ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

unsigned MachineThreads()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelFor(int64_t count, unsigned workers, const std::function<void(int64_t, unsigned)>& task)
{
    if (workers <= 1) {
        for (int64_t item = 0; item < count; ++item)
            task(item, 0u);
        return;
    }
    std::atomic<int64_t> next{0};
    std::vector<std::exception_ptr> errors(workers);
    auto work = [&](unsigned worker) {
        try {
            for (int64_t item = next++; item < count; item = next++)
                task(item, worker);
        } catch (...) {
            errors[worker] = std::current_exception();
            // Pushing the counter to the end stops new items; those already started still finish.
            next = count;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned w = 1; w < workers; ++w)
        pool.emplace_back(work, w);
    work(0);
    for (std::thread& thread : pool)
        thread.join();
    // Slots are read by worker number, so the lowest-numbered failing worker's error wins, not the
    // earliest.
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}
