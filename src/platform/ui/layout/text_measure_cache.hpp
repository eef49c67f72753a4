#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/text/text_engine.hpp"

namespace ui {

// The texts one text engine measured, for the layouts of one render: its presentations show the same
// texts at the same sizes, and a long list shows thousands. An entry is found only by everything the
// engine measures with: the text, every part of the style, and whether glyphs were made. Thread-safe;
// past `capacity` entries texts are measured afresh and not kept.
class TextMeasureCache {
  public:
    static constexpr std::size_t kDefaultCapacity = 16384;

    explicit TextMeasureCache(const TextEngine& engine, std::size_t capacity = kDefaultCapacity);
    TextMeasureCache(const TextMeasureCache&) = delete;
    TextMeasureCache& operator=(const TextMeasureCache&) = delete;

    // What engine().measure (glyphs false) or engine().layout (glyphs true) gives.
    std::shared_ptr<const TextLayout> get(std::string_view text, const TextStyle& style, bool glyphs) const;

    const TextEngine& engine() const { return engine_; }
    std::size_t size() const;

  private:
    const TextEngine& engine_;
    std::size_t capacity_;
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, std::shared_ptr<const TextLayout>> entries_;
};

}  // namespace ui
