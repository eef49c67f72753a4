#pragma once

#include <sys/types.h>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmoria::app {

// Watches folders (not their subfolders) through inotify on a thread of its own and reports each
// file written, moved in, moved out or deleted. A folder replaced by another at its path (moved away and
// copied back) is watched again within a second, and each of its files reported.
class FolderWatcher {
  public:
    using Callback = std::function<void(std::size_t folder, const std::string& file)>;

    FolderWatcher(const std::vector<std::filesystem::path>& folders, Callback onChange);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Why watching failed, if it did; the folders are then not watched.
    const std::string& error() const { return error_; }

    static constexpr int kRecheckMilliseconds = 1000;

  private:
    void run();
    void recheck();

    Callback onChange_;
    int inotify_ = -1;
    int wake_ = -1;  // an eventfd that ends run()
    std::vector<std::filesystem::path> folders_;
    std::vector<int> watches_;
    std::vector<std::pair<dev_t, ino_t>> identities_;
    std::string error_;
    std::thread thread_;
};

}  // namespace velmoria::app
