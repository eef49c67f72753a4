#pragma once

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace velmoria::fixtures {

// Every file under `root` by its path relative to it, with its bytes.
inline std::map<std::string, std::string> folderBytes(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[std::filesystem::relative(entry.path(), root).string()] = bytes.str();
    }
    return files;
}

// While it lives, the programs this process starts may run on one core only, and so draw on one thread.
class OneCore {
  public:
    OneCore() {
        CPU_ZERO(&saved_);
        ok_ = ::sched_getaffinity(0, sizeof saved_, &saved_) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &saved_)) continue;
            CPU_SET(cpu, &one);
            break;
        }
        ok_ = ok_ && ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCore() {
        if (ok_) ::sched_setaffinity(0, sizeof saved_, &saved_);
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;
    bool ok() const { return ok_; }

  private:
    cpu_set_t saved_;
    bool ok_ = false;
};

}  // namespace velmoria::fixtures
