#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmoria::app {

// Threads that live as long as the process, so each keeps what it warmed (its pango context, shaped
// fonts, raster and deflate scratch) from one task to the next instead of building it again cold.
// Threads start only when a task finds none idle, up to the limit.
class WorkerPool {
  public:
    explicit WorkerPool(unsigned maxThreads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // The process's pool: one thread fewer than usableCores(), since whoever submits works too.
    static WorkerPool& shared();

    // Queues the task; it must not throw. With a limit of 0 nothing ever runs it: callers that submit
    // must be able to finish without it.
    void submit(std::function<void()> task);

    unsigned maxThreads() const { return maxThreads_; }
    // Threads started so far.
    unsigned threadCount() const;
    // Whether a task submitted now would start at once: a thread is idle with no task before it, or
    // another may still be started.
    bool hasRoom() const;

  private:
    void run();

    const unsigned maxThreads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    unsigned idle_ = 0;
    bool closing_ = false;
};

}  // namespace velmoria::app
