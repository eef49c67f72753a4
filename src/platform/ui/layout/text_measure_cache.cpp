#include "platform/ui/layout/text_measure_cache.hpp"

#include <cstring>
#include <functional>

namespace ui {

namespace {

template <class T>
void append(std::string& key, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key.append(bytes, sizeof(T));
}

// Every field of the style, then the text: two keys are equal only when all of them are.
std::string keyOf(std::string_view text, const TextStyle& style, bool glyphs) {
    std::string key;
    key.reserve(64 + text.size());
    key.push_back(glyphs ? 'g' : 'm');
    append(key, style.font.size);
    append(key, static_cast<int>(style.font.weight));
    key.push_back(style.font.weightSet ? 'w' : '-');
    append(key, static_cast<int>(style.font.design));
    key.push_back(style.font.monospacedDigits ? 'd' : '-');
    key.push_back(style.maxWidth ? 'W' : '-');
    append(key, style.maxWidth.value_or(0));
    key.push_back(style.lineLimit ? 'L' : '-');
    append(key, style.lineLimit.value_or(0));
    append(key, style.minimumScaleFactor);
    append(key, static_cast<int>(style.alignment));
    append(key, static_cast<int>(style.direction));
    key.append(text);
    return key;
}

}  // namespace

TextMeasureCache::TextMeasureCache(const TextEngine& engine, std::size_t capacity)
    : engine_(engine), shardCapacity_((capacity + kShards - 1) / kShards) {}

TextLayout TextMeasureCache::get(std::string_view text, const TextStyle& style, bool glyphs) const {
    std::string key = keyOf(text, style, glyphs);
    Shard& shard = shards_[std::hash<std::string>{}(key) % kShards];
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        auto found = shard.entries.find(key);
        if (found != shard.entries.end()) return found->second;
    }
    // Measured outside the lock: another thread may measure the same text meanwhile, to the same result.
    TextLayout measured = glyphs ? engine_.layout(text, style) : engine_.measure(text, style);
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (shard.entries.size() < shardCapacity_) shard.entries.emplace(std::move(key), measured);
    return measured;
}

std::size_t TextMeasureCache::size() const {
    std::size_t total = 0;
    for (Shard& shard : shards_) {
        std::lock_guard<std::mutex> lock(shard.mutex);
        total += shard.entries.size();
    }
    return total;
}

}  // namespace ui
