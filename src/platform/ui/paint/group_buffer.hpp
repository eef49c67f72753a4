#pragma once

// Internal to the painter: the pixels of an opacity or mask group it draws into itself.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ui::detail {

// A group's pixels. Not zeroed when made: cairo clears the group's extents, and the room past them that a
// bigger group may use later is never touched until then.
class GroupBuffer {
  public:
    GroupBuffer() = default;
    explicit GroupBuffer(std::size_t words) : words_(new std::uint32_t[words]), size_(words) {}
    std::uint32_t* data() const { return words_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

  private:
    std::unique_ptr<std::uint32_t[]> words_{};
    std::size_t size_ = 0;
};

}  // namespace ui::detail
