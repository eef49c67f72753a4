#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

class DeflatedBlocks;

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

    // The same stream, given its rows a few at a time: begin, then add the rows in order, then finish.
    // Blocks close where compress closes them, so the bytes do not depend on how the rows are handed in.
    void begin(std::size_t rowLength, std::size_t height);
    void add(const std::uint8_t* rows, std::size_t count);
    const std::uint8_t* finish(std::size_t& size);
    // After begin: the blocks whose rows equal those kept in `previous` are taken from it, not deflated, and
    // every block deflated or taken goes to `kept` (either may be null). The bytes are those of a stream
    // without them.
    void remember(const DeflatedBlocks* previous, DeflatedBlocks* kept);
    // Gives back the output buffer and the scratch, for a thread done with large images.
    void release();

    // One block of a stream deflated apart from it, on any thread, to be joined to the stream in its place:
    // the same bits as add would write there.
    struct DeflatedBlock {
        std::vector<std::uint8_t> bytes{};  // first bit first; the last byte holds what bitCount leaves over
        std::uint64_t bitCount = 0;
        std::uint32_t adler = 1;  // of its rows alone
        std::size_t first = 0, rows = 0;
    };
    // The rows in one block of a stream of rows of that length.
    static std::size_t rowsPerBlock(std::size_t rowLength);
    // Rows [first, first + count) of an image begun with (rowLength, height) as a block of its own; false
    // when they are not one of its blocks, or the block is stored, whose bytes depend on where in the stream
    // it falls: its rows then go to add.
    static bool deflateBlock(const std::uint8_t* rows, std::size_t rowLength, std::size_t height,
                             std::size_t first, std::size_t count, DeflatedBlock& out);
    // Joins a block made by deflateBlock where the stream stands; false, with nothing added, when the stream
    // does not stand at the block's first row.
    bool addDeflated(const DeflatedBlock& block);

    // Input bytes a block gathers before it is closed at a row's end. Public for tests.
    static constexpr std::size_t kBlockBytes = std::size_t{128} << 10;

    // A match: `length` bytes (3 to 258) copied from `distance` back, after `literals` literal bytes.
    struct Sequence {
        std::uint32_t literals;
        std::uint16_t length;
        std::uint16_t distance;
    };

  private:
    // Grows the output to hold `bytes` more past `used`, with room for the bit writer's last word.
    void reserve(std::size_t used, std::size_t bytes);
    // False when the block was stored.
    bool writeBlock(const std::uint8_t* begin, std::size_t bytes, bool last);
    // The block of `count` rows that ends at rowsDone_, written or taken from the blocks remembered.
    void closeBlock(const std::uint8_t* rows, std::size_t count);
    // A block's bits, after the stream's; its rows' checksum is the caller's.
    void appendBits(const DeflatedBlock& block);

    std::vector<Sequence> sequences_{};
    std::unique_ptr<std::uint8_t[]> out_{};
    std::size_t capacity_ = 0;
    // The stream under way: where it stands in out_, the bits not yet stored, its rows and checksum.
    std::size_t used_ = 0;
    std::uint64_t bits_ = 0;
    unsigned bitCount_ = 0;
    std::size_t rowLength_ = 0, height_ = 0, rowsDone_ = 0, rowsPerBlock_ = 1;
    std::uint32_t adler_ = 1;
    bool wroteBlock_ = false;
    std::vector<std::uint8_t> pending_{};  // rows of the next block, when they came apart
    const DeflatedBlocks* previous_ = nullptr;
    DeflatedBlocks* kept_ = nullptr;
};

}  // namespace ui
