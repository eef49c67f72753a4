#include "app/batch_runner.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmoria::app {

void runBatch(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& job,
              const std::function<void(std::size_t)>& done, const std::function<bool()>& stop) {
    std::atomic<std::size_t> next{0};
    std::mutex doneMutex;
    // An exception that leaves a worker thread ends the process: the first is kept, no further
    // job starts, and it is thrown again on the calling thread once every worker has stopped.
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    auto worker = [&] {
        try {
            while (!failed) {
                if (stop && stop()) return;
                std::size_t i = next++;
                if (i >= count) return;
                job(i);
                std::lock_guard<std::mutex> lock(doneMutex);
                done(i);
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(doneMutex);
            if (!failure) failure = std::current_exception();
            failed = true;
        }
    };
    unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(count)));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < n; ++t) pool.emplace_back(worker);
    worker();
    for (auto& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

ProgressBar::ProgressBar(std::size_t total, bool enabled)
    : total_(total), enabled_(enabled && ::isatty(2) == 1) {}

void ProgressBar::advance() {
    ++done_;
    if (!enabled_) return;
    constexpr std::size_t width = 30;
    std::size_t filled = total_ == 0 ? width : done_ * width / total_;
    std::string bar(filled, '#');
    bar.resize(width, '.');
    std::fprintf(stderr, "\r[%s] %zu/%zu", bar.c_str(), done_, total_);
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (enabled_) std::fprintf(stderr, "\r%*s\r", 50, "");
}

}  // namespace velmoria::app
