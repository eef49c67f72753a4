#include "platform/ui/text/character_set.hpp"

#include <algorithm>
#include <iterator>

namespace ui {

CharacterSet CharacterSet::of(std::vector<std::uint32_t> codePoints) {
    std::sort(codePoints.begin(), codePoints.end());
    CharacterSet set;
    for (std::uint32_t c : codePoints) {
        if (!set.ranges_.empty() && c <= std::uint64_t{set.ranges_.back().second} + 1) {
            set.ranges_.back().second = std::max(set.ranges_.back().second, c);
        } else {
            set.ranges_.emplace_back(c, c);
        }
    }
    return set;
}

bool CharacterSet::has(std::uint32_t c) const {
    // The first range that ends at or after c.
    auto it = std::lower_bound(
        ranges_.begin(), ranges_.end(), c,
        [](const std::pair<std::uint32_t, std::uint32_t>& r, std::uint32_t v) { return r.second < v; });
    return it != ranges_.end() && it->first <= c;
}

CharacterSet CharacterSet::intersection(const CharacterSet& other) const {
    CharacterSet out;
    auto a = ranges_.begin();
    auto b = other.ranges_.begin();
    while (a != ranges_.end() && b != other.ranges_.end()) {
        const std::uint32_t first = std::max(a->first, b->first);
        const std::uint32_t last = std::min(a->second, b->second);
        if (first <= last) out.ranges_.emplace_back(first, last);
        if (a->second < b->second) {
            ++a;
        } else {
            ++b;
        }
    }
    return out;
}

void CharacterSet::merge(const CharacterSet& other) {
    if (other.ranges_.empty()) return;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
    all.reserve(ranges_.size() + other.ranges_.size());
    std::merge(ranges_.begin(), ranges_.end(), other.ranges_.begin(), other.ranges_.end(),
               std::back_inserter(all));
    ranges_.clear();
    for (const auto& r : all) {
        // Overlapping or adjacent ranges join.
        if (!ranges_.empty() && r.first <= std::uint64_t{ranges_.back().second} + 1) {
            ranges_.back().second = std::max(ranges_.back().second, r.second);
        } else {
            ranges_.push_back(r);
        }
    }
}

void CharacterSet::add(std::uint32_t first, std::uint32_t last) {
    if (first > last) return;
    CharacterSet one;
    one.ranges_.emplace_back(first, last);
    merge(one);
}

}  // namespace ui
