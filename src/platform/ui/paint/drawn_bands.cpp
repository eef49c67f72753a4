#include "platform/ui/paint/drawn_bands.hpp"

namespace ui {

std::shared_ptr<const DrawnBands::Band> DrawnBands::find(std::size_t index, const DrawingKey& key) const {
    if (index >= bands_.size() || !bands_[index] || !(bands_[index]->key == key)) return nullptr;
    return bands_[index];
}

void DrawnBands::keep(std::size_t index, std::shared_ptr<const Band> band) {
    if (index >= bands_.size()) bands_.resize(index + 1);
    if (bands_[index]) bytes_ -= bands_[index]->pixels.size() + bands_[index]->key.bytes();
    bytes_ += band->pixels.size() + band->key.bytes();
    bands_[index] = std::move(band);
}

}  // namespace ui
