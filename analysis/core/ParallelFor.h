#pragma once
// The one thread pool of the analyses: a parallel loop over numbered items (blocks of
// draws). Items are handed out in increasing order, one at a time, to whichever worker is
// free; each call of the task knows its worker (0 to workers - 1), so that a worker may
// own its scratch space. What the items compute must not depend on which worker ran them:
// that is how an answer stays the same on any number of threads. No Qt.
#include <cstdint>
#include <functional>

// The threads the machine offers (at least 1).
unsigned MachineThreads();

// Runs task(item, worker) for every item in [0, count) on `workers` threads, the caller's
// thread being worker 0 (workers <= 1: all on the caller's thread, in order). Returns once
// every item ran; if a task throws, no further item starts and the first error is rethrown.
void ParallelFor(int64_t count, unsigned workers, const std::function<void(int64_t item, unsigned worker)>& task);
