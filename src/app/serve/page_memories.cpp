#include "app/serve/page_memories.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace velmoria::app {

std::shared_ptr<PresentationMemory> PageMemories::of(const std::string& page) {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(recent_.begin(), recent_.end(), [&](const auto& p) { return p.first == page; });
    if (found != recent_.end()) {
        recent_.splice(recent_.begin(), recent_, found);
    } else {
        recent_.emplace_front(page, std::make_shared<PresentationMemory>());
        if (recent_.size() > pages_) recent_.pop_back();
    }
    std::vector<std::size_t> sizes;
    for (const auto& p : recent_) sizes.push_back(p.second->bytes());
    std::size_t held = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0});
    while (recent_.size() > 1 && held > bytes_) {
        held -= sizes.back();
        sizes.pop_back();
        recent_.pop_back();
    }
    return recent_.front().second;
}

}  // namespace velmoria::app
