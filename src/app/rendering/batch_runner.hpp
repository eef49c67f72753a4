#pragma once

#include <cstddef>
#include <functional>

namespace velmoria::app {

// Runs job(i) for i in [0, count) on the calling thread and up to `threads` - 1 threads of the process's
// WorkerPool; done(i) is called after each job, one call at a time, in the order jobs finish. Once
// stop() returns true no further job starts; those running finish before this returns. An exception
// from job or done stops the batch the same way and is thrown to the caller when the running jobs have
// finished. A job may run a batch of its own.
void runBatch(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& job,
              const std::function<void(std::size_t)>& done, const std::function<bool()>& stop = {});

// The cores the calling thread may run on (its CPU affinity, as taskset or a container's cpuset
// leave it), at least 1: more workers than that only queue for the same cores.
unsigned usableCores();

// Before a batch of many activities: the malloc arena of each thread made from now on starts a few MB
// large. glibc grows an arena a page at a time, each step an mprotect that holds up the page faults of
// every other thread, and a batch's workers all grow theirs at once; pages never touched cost nothing.
void reserveArenasForWorkers();

// Before one activity is drawn on many threads: blocks from 128 KiB up (a band, a group, a decoded asset)
// are mapped on their own and given back to the kernel when freed. glibc otherwise raises that threshold
// to the largest block freed so far, and from then on keeps such blocks in each thread's arena, where
// what one thread frees no other can use: with bands drawn side by side that held 1.2 MB of the peak.
void returnLargeBlocks();

// Draws "[#####.....] 12/200" on standard error when it is a terminal, and nothing otherwise.
class ProgressBar {
  public:
    ProgressBar(std::size_t total, bool enabled);
    void advance();
    // Takes the bar off the terminal's line, so that the next line printed starts clean; the next
    // advance() draws it again.
    void clear();
    void finish();

  private:
    std::size_t total_;
    std::size_t done_ = 0;
    bool enabled_;
    bool drawn_ = false;
};

}  // namespace velmoria::app
