#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/text/text_engine.hpp"

namespace ui {

// The texts one text engine measured, for the layouts of one render: its presentations show the same
// texts at the same sizes, and a long list shows thousands. An entry is found only by everything the
// engine measures with: the text, every part of the style, and whether glyphs were made. Thread-safe,
// in shards locked apart so that layouts on several threads seldom wait for each other; past
// `capacity` entries texts are measured afresh and not kept.
class TextMeasureCache {
  public:
    static constexpr std::size_t kDefaultCapacity = 16384;

    explicit TextMeasureCache(const TextEngine& engine, std::size_t capacity = kDefaultCapacity);
    TextMeasureCache(const TextMeasureCache&) = delete;
    TextMeasureCache& operator=(const TextMeasureCache&) = delete;

    // What engine().measure (glyphs false) or engine().layout (glyphs true) gives. A copy: entries are
    // read by several threads, and sharing them would make every read write to a shared count.
    TextLayout get(std::string_view text, const TextStyle& style, bool glyphs) const;

    const TextEngine& engine() const { return engine_; }
    std::size_t size() const;

  private:
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, TextLayout> entries;
    };
    static constexpr std::size_t kShards = 16;

    const TextEngine& engine_;
    std::size_t shardCapacity_;
    mutable std::array<Shard, kShards> shards_;
};

}  // namespace ui
