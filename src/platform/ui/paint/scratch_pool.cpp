#include "platform/ui/paint/scratch_pool.hpp"

#include <algorithm>
#include <utility>

namespace ui {

ScratchPool& ScratchPool::shared() {
    static ScratchPool* pool = new ScratchPool;  // never destroyed: threads may give back at exit
    return *pool;
}

std::vector<std::uint8_t> ScratchPool::take(std::size_t bytes) {
    std::vector<std::uint8_t> buffer;
    if (bytes < kSmallest) {
        buffer.resize(bytes);
        return buffer;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t best = kept_.size();
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            const std::size_t capacity = kept_[i].capacity();
            if (capacity >= bytes && (best == kept_.size() || capacity < kept_[best].capacity())) best = i;
        }
        if (best < kept_.size()) {
            keptBytes_ -= kept_[best].capacity();
            buffer = std::move(kept_[best]);
            kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(best));  // the rest stay in order
        }
    }
    buffer.resize(bytes);
    return buffer;
}

void ScratchPool::give(std::vector<std::uint8_t>&& buffer) {
    std::vector<std::uint8_t> taken = std::move(buffer);
    if (taken.capacity() < kSmallest) return;
    std::vector<std::vector<std::uint8_t>> dropped;  // freed outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    keptBytes_ += taken.capacity();
    kept_.push_back(std::move(taken));
    // Past the limit the longest unused go first: what is drawn now keeps its buffers.
    std::size_t oldest = 0;
    while (keptBytes_ > kMostKept) {
        keptBytes_ -= kept_[oldest].capacity();
        dropped.push_back(std::move(kept_[oldest++]));
    }
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(oldest));
}

}  // namespace ui
