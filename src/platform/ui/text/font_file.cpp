#include "platform/ui/text/font_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <mutex>
#include <unordered_map>

namespace ui {

namespace {

struct Mapping {
    void* data = nullptr;
    std::size_t length = 0;
    hb_blob_t* blob = nullptr;
};

std::mutex mutex;
// Never freed: faces made over the bytes live as long as the process.
auto* const files = new std::unordered_map<std::string, Mapping>();

// Read-only and private: the pages are the page cache's, which the kernel may drop and bring back.
Mapping* mapped(const std::string& path) {
    if (auto found = files->find(path); found != files->end()) return &found->second;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    void* data = MAP_FAILED;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::uintmax_t>(info.st_size) <= std::numeric_limits<unsigned>::max())
        data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (data == MAP_FAILED) return nullptr;
    Mapping mapping{data, static_cast<std::size_t>(info.st_size), nullptr};
    mapping.blob = hb_blob_create(static_cast<const char*>(data), static_cast<unsigned>(mapping.length),
                                  HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_blob_make_immutable(mapping.blob);
    return &files->emplace(path, mapping).first->second;
}

}  // namespace

hb_blob_t* fontFileBytes(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    const Mapping* mapping = mapped(path);
    return mapping != nullptr ? mapping->blob : nullptr;
}

void releaseFontFilePages(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    if (auto found = files->find(path); found != files->end())
        madvise(found->second.data, found->second.length, MADV_DONTNEED);
}

}  // namespace ui
