#include "app/output/folder_sweeper.hpp"

#include <system_error>
#include <utility>

namespace velmoria::app {

FolderSweeper::~FolderSweeper() {
    finish();
}

void FolderSweeper::remove(std::filesystem::path folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(folder));
    if (!thread_.joinable()) {
        closing_ = false;
        thread_ = std::thread([this] { run(); });
    }
    changed_.notify_one();
}

void FolderSweeper::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) return;
        closing_ = true;
    }
    changed_.notify_one();
    thread_.join();
    thread_ = std::thread();
}

void FolderSweeper::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) return;  // closing, and nothing left
        std::filesystem::path folder = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        lock.lock();
    }
}

}  // namespace velmoria::app
