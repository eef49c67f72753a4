#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace velmoria::app {

// Removes folders on a thread of its own, so that a batch's workers do not wait for the file system to
// delete the earlier output folders their results replace (on a disk that discards freed blocks, a
// removal waits for the device). finish() returns when every folder given is gone.
class FolderSweeper {
  public:
    FolderSweeper() = default;
    FolderSweeper(const FolderSweeper&) = delete;
    FolderSweeper& operator=(const FolderSweeper&) = delete;
    ~FolderSweeper();

    // Removes `folder` and all it holds, later; a folder that cannot be removed is left (as it would be
    // by a removal in place).
    void remove(std::filesystem::path folder);
    // Waits until every folder given so far is removed.
    void finish();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::filesystem::path> queue_;
    std::thread thread_;
    bool closing_ = false;
};

}  // namespace velmoria::app
