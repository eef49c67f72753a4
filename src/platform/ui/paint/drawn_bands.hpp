#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/paint/drawing_key.hpp"

namespace ui {

// The bands of an image's last drawing, each with the key of what could reach its rows and its pixels, so
// that the next drawing of the image copies a band whose key is the same instead of drawing it again (a
// countdown reaches one band of a lock screen). Read-only once made, it may serve several drawings at once;
// a drawing fills a new one.
class DrawnBands {
  public:
    struct Band {
        DrawingKey key;
        int stride = 0;
        std::vector<std::uint8_t> pixels;  // its rows, premultiplied, as the band drew them
    };

    std::shared_ptr<const Band> find(std::size_t index, const DrawingKey& key) const;
    void keep(std::size_t index, std::shared_ptr<const Band> band);
    std::size_t bytes() const { return bytes_; }
    const Band* band(std::size_t index) const {
        return index < bands_.size() ? bands_[index].get() : nullptr;
    }

  private:
    std::vector<std::shared_ptr<const Band>> bands_;  // from the top
    std::size_t bytes_ = 0;
};

}  // namespace ui
