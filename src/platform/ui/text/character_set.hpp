#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace ui {

// A set of Unicode code points, kept as sorted, disjoint, non-adjacent ranges: what a face draws.
class CharacterSet {
  public:
    CharacterSet() = default;
    // From code points in any order, repeats allowed.
    static CharacterSet of(std::vector<std::uint32_t> codePoints);

    bool has(std::uint32_t c) const;
    bool empty() const { return ranges_.empty(); }
    // The code points in both sets.
    CharacterSet intersection(const CharacterSet& other) const;
    // Adds every code point of `other`.
    void merge(const CharacterSet& other);
    // Adds the range [first, last].
    void add(std::uint32_t first, std::uint32_t last);

    // Inclusive ranges, in order.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges() const { return ranges_; }
    friend bool operator==(const CharacterSet&, const CharacterSet&) = default;

  private:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_{};
};

}  // namespace ui
