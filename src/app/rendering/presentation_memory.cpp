#include "app/rendering/presentation_memory.hpp"

namespace velmoria::app {

std::shared_ptr<const PresentationMemory::Image> PresentationMemory::find(widget::PresentationKind kind,
                                                                          const ui::DrawingKey& key) const {
    std::lock_guard lock(mutex_);
    const auto& kept = images_.at(static_cast<std::size_t>(kind));
    if (kept && kept->key == key) return kept;
    return nullptr;
}

std::shared_ptr<const PresentationMemory::Image> PresentationMemory::last(
    widget::PresentationKind kind) const {
    std::lock_guard lock(mutex_);
    return images_.at(static_cast<std::size_t>(kind));
}

void PresentationMemory::keep(widget::PresentationKind kind, std::shared_ptr<const Image> image) {
    std::lock_guard lock(mutex_);
    images_.at(static_cast<std::size_t>(kind)) = std::move(image);
}

std::size_t PresentationMemory::bytes() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& image : images_) {
        if (image) n += image->key.bytes() + image->bytes.size() + image->imageData.size();
        if (image && image->blocks) n += image->blocks->bytes();
        if (image && image->bands) n += image->bands->bytes();
    }
    return n;
}

}  // namespace velmoria::app
