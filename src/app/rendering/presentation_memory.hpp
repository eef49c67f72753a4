#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/paint/deflated_blocks.hpp"
#include "platform/ui/paint/drawing_key.hpp"
#include "platform/ui/paint/drawn_bands.hpp"
#include "platform/widget/presentation_layout.hpp"

namespace velmoria::app {

// The images last drawn for one page, a presentation each: a drawing whose key equals the one kept is
// answered with the image kept for it, instead of being drawn and encoded again. A page dragging its time
// slider mostly changes the lock screen's countdown, not the island. Thread-safe: a page's requests may
// overlap.
class PresentationMemory {
  public:
    struct Image {
        ui::DrawingKey key;
        std::string bytes;
        std::string imageData;  // the image as a data: URI, written as a JSON string
        // A big PNG's deflated blocks, for its next drawing to take those whose rows did not change.
        std::shared_ptr<const ui::DeflatedBlocks> blocks;
        std::shared_ptr<const ui::DrawnBands>
            bands;  // and its bands' pixels, for it to draw only those changed
    };

    // What the presentation was last answered with, whatever its key.
    std::shared_ptr<const Image> last(widget::PresentationKind kind) const;
    std::shared_ptr<const Image> find(widget::PresentationKind kind, const ui::DrawingKey& key) const;
    void keep(widget::PresentationKind kind, std::shared_ptr<const Image> image);
    // What the kept images hold, keys included.
    std::size_t bytes() const;

  private:
    static constexpr std::size_t kKinds = 6;
    mutable std::mutex mutex_;
    std::array<std::shared_ptr<const Image>, kKinds> images_;
};

}  // namespace velmoria::app
