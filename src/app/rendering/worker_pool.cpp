#include "app/rendering/worker_pool.hpp"

#include <algorithm>
#include <utility>

#include "app/rendering/batch_runner.hpp"

namespace velmoria::app {

WorkerPool::WorkerPool(unsigned maxThreads) : maxThreads_(maxThreads) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

WorkerPool& WorkerPool::shared() {
    // Never destroyed: idle workers need no joining at exit, and nothing runs after main that could
    // still submit to a pool already gone.
    static WorkerPool* pool = new WorkerPool(usableCores() - 1);
    return *pool;
}

void WorkerPool::submit(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
    if (idle_ >= queue_.size()) {
        wake_.notify_one();
    } else if (threads_.size() < maxThreads_) {
        threads_.emplace_back([this] { run(); });
    }
}

unsigned WorkerPool::threadCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<unsigned>(threads_.size());
}

bool WorkerPool::hasRoom() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return idle_ > queue_.size() || threads_.size() < maxThreads_;
}

void WorkerPool::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        ++idle_;
        wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        --idle_;
        if (queue_.empty()) return;  // closing, and nothing left to do
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        task = nullptr;  // whatever it holds goes before the thread sleeps again
        lock.lock();
    }
}

}  // namespace velmoria::app
