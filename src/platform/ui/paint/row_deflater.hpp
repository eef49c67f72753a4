#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

// A deflate encoder for PNG image data of 4-byte pixels, many times faster than a general one at its fastest
// level. Drawn images repeat where a general matcher need not search: runs of one pixel (flat fills, and
// after the Up filter, anything that equals the row above). So matches are only runs at distance 4 inside a
// row; each block gets Huffman codes built from its own counts, and a block that would not shrink (noise,
// photographs) is stored as it is. The stream is plain zlib, readable by any inflater.
//
// One per thread: its buffers are kept between images, so a worker does not fault in fresh pages for each.
class RowDeflater {
  public:
    // `rows` holds `height` rows of `rowLength` bytes, each a filter byte and then 4-byte pixels. The zlib
    // stream (header, blocks, adler32) stays valid until the next call.
    const std::uint8_t* compress(const std::uint8_t* rows, std::size_t rowLength, std::size_t height,
                                 std::size_t& size);

    // Input bytes a block gathers before it is closed at a row's end. Public for tests.
    static constexpr std::size_t kBlockBytes = std::size_t{128} << 10;

    // A match: `length` bytes (3 to 258) copied from `distance` back, after `literals` literal bytes.
    struct Sequence {
        std::uint32_t literals;
        std::uint16_t length;
        std::uint16_t distance;
    };

  private:
    std::vector<Sequence> sequences_{};
    std::unique_ptr<std::uint8_t[]> out_{};
    std::size_t capacity_ = 0;
};

}  // namespace ui
