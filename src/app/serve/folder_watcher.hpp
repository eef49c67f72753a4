#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velmoria::app {

// Watches folders (not their subfolders) through inotify on a thread of its own and reports each
// file written, moved in, moved out or deleted.
class FolderWatcher {
  public:
    using Callback = std::function<void(std::size_t folder, const std::string& file)>;

    FolderWatcher(const std::vector<std::filesystem::path>& folders, Callback onChange);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Why watching failed, if it did; the folders are then not watched.
    const std::string& error() const { return error_; }

  private:
    void run();

    Callback onChange_;
    int inotify_ = -1;
    int wake_ = -1;  // an eventfd that ends run()
    std::vector<int> watches_;
    std::string error_;
    std::thread thread_;
};

}  // namespace velmoria::app
