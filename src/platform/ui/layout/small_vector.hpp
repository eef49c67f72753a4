#pragma once

// Internal to the layout engine: the short lists its elements keep.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ui::detail {

// A vector that keeps its first N values in place: most elements have one or two children, and a long
// strip builds thousands of them for a while, so their per-child lists should not each allocate.
template <class T, std::size_t N>
class SmallVector {
  public:
    SmallVector() = default;
    SmallVector(std::initializer_list<T> values) {
        for (const T& v : values) push_back(v);
    }
    explicit SmallVector(std::size_t n, const T& value = T()) { resize(n, value); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return spilled() ? heap_.data() : inline_.data(); }
    T* end() { return begin() + size_; }
    const T* begin() const { return spilled() ? heap_.data() : inline_.data(); }
    const T* end() const { return begin() + size_; }
    T& operator[](std::size_t i) { return begin()[i]; }
    const T& operator[](std::size_t i) const { return begin()[i]; }

    void push_back(T value) {
        if (!spilled() && size_ < N) {
            inline_[size_++] = std::move(value);
            return;
        }
        spill();
        heap_.push_back(std::move(value));
        ++size_;
    }
    void resize(std::size_t n, const T& value = T()) {
        if (!spilled() && n <= N) {
            for (std::size_t i = size_; i < n; ++i) inline_[i] = value;
            for (std::size_t i = n; i < size_; ++i) inline_[i] = T();
            size_ = n;
            return;
        }
        spill();
        heap_.resize(n, value);
        size_ = n;
    }

  private:
    bool spilled() const { return !heap_.empty() || size_ > N; }
    void spill() {
        if (spilled()) return;
        heap_.reserve(2 * N + 1);
        for (std::size_t i = 0; i < size_; ++i) heap_.push_back(std::move(inline_[i]));
        for (std::size_t i = 0; i < size_; ++i) inline_[i] = T();
    }

    std::array<T, N> inline_{};
    std::vector<T> heap_;
    std::size_t size_ = 0;
};

}  // namespace ui::detail
