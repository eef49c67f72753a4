#include "platform/ui/text/font_file.hpp"

#include <mutex>
#include <unordered_map>

namespace ui {

hb_blob_t* fontFileBytes(const std::string& path) {
    static std::mutex mutex;
    // Never freed: faces made over the bytes live as long as the process.
    static auto* files = new std::unordered_map<std::string, hb_blob_t*>();
    std::lock_guard<std::mutex> lock(mutex);
    if (auto found = files->find(path); found != files->end()) return found->second;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (blob == nullptr) return nullptr;
    hb_blob_make_immutable(blob);
    files->emplace(path, blob);
    return blob;
}

}  // namespace ui
