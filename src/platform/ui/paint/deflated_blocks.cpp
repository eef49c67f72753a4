#include "platform/ui/paint/deflated_blocks.hpp"

#include <cstring>

namespace ui {

std::shared_ptr<const DeflatedBlocks::Kept> DeflatedBlocks::find(std::size_t rowLength, std::size_t height,
                                                                 std::size_t first, const std::uint8_t* rows,
                                                                 std::size_t count) const {
    if (rowLength != rowLength_ || height != height_ || rowLength == 0) return nullptr;
    const std::size_t index = first / RowDeflater::rowsPerBlock(rowLength);
    if (index >= blocks_.size() || !blocks_[index]) return nullptr;
    const Kept& kept = *blocks_[index];
    if (kept.block.first != first || kept.block.rows != count || kept.rows.size() != count * rowLength ||
        std::memcmp(kept.rows.data(), rows, kept.rows.size()) != 0)
        return nullptr;
    return blocks_[index];
}

void DeflatedBlocks::keep(std::size_t rowLength, std::size_t height, std::shared_ptr<const Kept> kept) {
    if (rowLength != rowLength_ || height != height_) {
        blocks_.clear();
        bytes_ = 0;
        rowLength_ = rowLength;
        height_ = height;
    }
    const std::size_t index = kept->block.first / RowDeflater::rowsPerBlock(rowLength);
    if (index >= blocks_.size()) blocks_.resize(index + 1);
    if (blocks_[index]) bytes_ -= blocks_[index]->rows.size() + blocks_[index]->block.bytes.size();
    bytes_ += kept->rows.size() + kept->block.bytes.size();
    blocks_[index] = std::move(kept);
}

}  // namespace ui
