#pragma once
// Runs one job per block of work on every core and hands the results back in input order,
// each as soon as it and every one before it are done. The calling thread reads blocks
// from a source, the workers compute them, one writer thread delivers them: a table is
// read, computed and written block by block, and what is in flight (the blocks read and
// not yet delivered, and the results waiting for an earlier one) is bounded in bytes, not
// in blocks, so that a few huge records take no more memory than many small ones. No Qt.
//
// Threads: `next` runs on the calling thread; `work` on the workers (it must be safe to
// call on several threads at once); `deliver` and `tick` on the writer thread, one at a
// time. An exception of any of them ends the run (reading stops, the threads are joined)
// and is thrown again on the calling thread; a block a worker failed on is thrown in its
// place, after the blocks before it were delivered. A run that ends early stops reading at
// the next block: a source that blocks (a terminal, a slow pipe) is waited for first.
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

struct BlockRunOptions {
    unsigned threads = 0;                        // workers; 0: one per core
    std::size_t bytesInFlight = 8 * 1024 * 1024;  // blocks read and results undelivered, at most
                                                 // (one block more when a single one is larger)
    std::function<void()> tick;                  // about every tickPeriod, on the writer thread
    std::chrono::milliseconds tickPeriod{200};
};

// next():            std::optional<In>, the next block, or nothing at the end
// work(In&&):        Out, on any worker
// deliver(Out&&):    bool, the results in input order on the writer thread; false ends the run
// In and Out:        std::size_t Bytes() const, the memory they hold (the runner adds its
//                    own for each block)
template <class In, class Out, class Next, class Work, class Deliver>
void RunBlocksInOrder(Next&& next, Work&& work, Deliver&& deliver, const BlockRunOptions& options = {})
{
    struct Slot {
        std::optional<In> in;
        std::optional<Out> out;
        std::exception_ptr failure;
        std::size_t weight = 0;  // the bytes this slot counts in `held`
        bool done = false;
    };

    const unsigned threads = options.threads != 0 ? options.threads : std::max(1U, std::thread::hardware_concurrency());
    const std::size_t budget = std::max<std::size_t>(options.bytesInFlight, 1);

    std::mutex mutex;
    std::condition_variable canTake;  // a worker may take a block, or the run ends
    std::condition_variable frontDone;  // the oldest block is done, or the input ended
    std::condition_variable room;     // bytes were freed, or the run ends
    std::deque<Slot> window;          // blocks read and not delivered, oldest first; references stay valid
    std::size_t untaken = 0;          // index in `window` of the first block no worker has taken
    std::size_t held = 0;             // the bytes of `window`
    bool inputEnded = false;
    bool stopping = false;
    bool finished = false;            // every block was delivered
    std::exception_ptr stopReason;    // why the writer ended the run

    // A worker takes the next block while the bytes held are within the budget; the oldest
    // undelivered block is always taken, so the run never waits on itself.
    const auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            canTake.wait(lock, [&] { return stopping || (untaken < window.size() && (held <= budget || untaken == 0)); });
            if (stopping)
                return;
            Slot& slot = window[untaken++];
            In in = std::move(*slot.in);
            slot.in.reset();
            const bool more = untaken < window.size() && held <= budget;
            lock.unlock();
            if (more)
                canTake.notify_one();  // the next idle worker takes the next block
            std::optional<Out> out;
            std::exception_ptr failure;
            try {
                out.emplace(work(std::move(in)));
            } catch (...) {
                failure = std::current_exception();
            }
            const std::size_t outBytes = sizeof(Slot) + (out ? out->Bytes() : 0);
            {
                [[maybe_unused]] In gone = std::move(in);  // freed outside the lock
            }
            lock.lock();
            held = held - slot.weight + outBytes;
            slot.weight = outBytes;
            slot.out = std::move(out);
            slot.failure = failure;
            slot.done = true;
            if (&slot == &window.front())
                frontDone.notify_one();
            room.notify_one();
            if (held <= budget)
                canTake.notify_one();
        }
    };

    const auto writer = [&] {
        std::unique_lock lock(mutex);
        auto lastTick = std::chrono::steady_clock::now();
        for (;;) {
            frontDone.wait_for(lock, options.tickPeriod, [&] {
                return stopping || (!window.empty() && window.front().done) || (inputEnded && window.empty());
            });
            if (stopping)
                return;
            if (inputEnded && window.empty()) {
                finished = true;
                break;
            }
            try {
                while (!window.empty() && window.front().done) {
                    Slot slot = std::move(window.front());
                    window.pop_front();
                    --untaken;
                    held -= slot.weight;
                    room.notify_one();
                    canTake.notify_one();  // the new oldest block may be taken whatever is held
                    lock.unlock();
                    if (slot.failure)
                        std::rethrow_exception(slot.failure);
                    const bool more = deliver(std::move(*slot.out));
                    slot.out.reset();
                    lock.lock();
                    if (!more) {
                        stopping = true;
                        break;
                    }
                }
                if (stopping)
                    break;
                const auto now = std::chrono::steady_clock::now();
                if (options.tick && now - lastTick >= options.tickPeriod) {
                    lock.unlock();
                    options.tick();
                    lock.lock();
                    lastTick = now;
                }
            } catch (...) {
                if (!lock.owns_lock())
                    lock.lock();
                stopReason = std::current_exception();
                stopping = true;
                break;
            }
        }
        lock.unlock();
        canTake.notify_all();
        room.notify_all();
    };

    std::vector<std::thread> pool;
    std::thread writing;
    const auto stop = [&] {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        canTake.notify_all();
        frontDone.notify_all();
        room.notify_all();
        for (std::thread& t : pool)
            t.join();
        pool.clear();
        if (writing.joinable())
            writing.join();
    };
    struct StopOnExit {
        const decltype(stop)& f;
        ~StopOnExit() { f(); }
    } stopOnExit{stop};

    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    writing = std::thread(writer);

    // The reader: a block is added while the bytes held leave room for it (or nothing is
    // held: a block larger than the budget goes alone).
    for (;;) {
        {
            const std::lock_guard lock(mutex);
            if (stopping)
                break;
        }
        std::optional<In> in = next();
        if (!in)
            break;
        const std::size_t weight = sizeof(Slot) + in->Bytes();
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return stopping || window.empty() || held + weight <= budget; });
        if (stopping)
            break;
        Slot slot;
        slot.in = std::move(in);
        slot.weight = weight;
        window.push_back(std::move(slot));
        held += weight;
        lock.unlock();
        canTake.notify_one();
    }
    {
        const std::lock_guard lock(mutex);
        inputEnded = true;
    }
    frontDone.notify_all();
    if (writing.joinable())
        writing.join();
    if (options.tick && finished)
        options.tick();
    stop();
    if (stopReason)
        std::rethrow_exception(stopReason);
}
