#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/paint/row_deflater.hpp"

namespace ui {

// The deflated blocks of an image's PNG stream, each with the filtered rows it was made from, so that the
// next stream of an image of that size deflates only the blocks whose rows changed (a countdown changes a
// few rows of a lock screen). Rows are compared, not hashed: a block is taken only for the very same rows.
// Read-only once made, it may serve several streams at once; a stream fills a new one.
class DeflatedBlocks {
  public:
    struct Kept {
        RowDeflater::DeflatedBlock block;
        std::vector<std::uint8_t> rows;
    };

    // The block kept for `count` rows from row `first` of a stream of `height` rows of `rowLength` bytes,
    // if those were its rows.
    std::shared_ptr<const Kept> find(std::size_t rowLength, std::size_t height, std::size_t first,
                                     const std::uint8_t* rows, std::size_t count) const;
    void keep(std::size_t rowLength, std::size_t height, std::shared_ptr<const Kept> kept);
    std::size_t bytes() const { return bytes_; }

  private:
    std::size_t rowLength_ = 0, height_ = 0, bytes_ = 0;
    std::vector<std::shared_ptr<const Kept>> blocks_;  // by block, from the top
};

}  // namespace ui
