#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ui {

struct TextLayout;
struct TextStyle;

// Measured texts (no glyphs) by the text and every field of its style, shared by the threads of one
// engine: a long timeline measures the same labels and counts at every instant. Sharded, each shard
// locked on its own and emptied when it is full, so it holds at most kShards * kPerShard texts.
class MeasureCache {
  public:
    static constexpr std::size_t kShards = 64;
    static constexpr std::size_t kPerShard = 256;
    // Longer texts are not kept: they are rare, and each would hold its lines.
    static constexpr std::size_t kLongestText = 256;

    // The layout kept for the text in the style, else the one `measure` makes, kept for the next time.
    TextLayout get(std::string_view text, const TextStyle& style,
                   const std::function<TextLayout()>& measure) const;

  private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, std::shared_ptr<const TextLayout>, KeyHash, std::equal_to<>> layouts;
    };
    mutable std::array<Shard, kShards> shards_;
};

}  // namespace ui
