#include "platform/ui/text/measure_cache.hpp"

#include <cstring>
#include <optional>

#include "platform/ui/text/text_engine.hpp"

namespace ui {

namespace {

template <typename T>
void append(std::string& key, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key.append(bytes, sizeof(T));
}

template <typename T>
void appendOptional(std::string& key, const std::optional<T>& value) {
    key.push_back(value ? 'y' : 'n');
    if (value) append(key, *value);
}

// Every field of the style, then the text: equal keys only for equal requests. Doubles by their bits,
// so two that compare equal but differ in bits (0 and -0) are kept apart, never confused.
void makeKey(std::string& key, std::string_view text, const TextStyle& style) {
    const Font& f = style.font;
    append(key, f.size);
    append(key, f.weight);
    key.push_back(f.weightSet ? 'w' : '-');
    append(key, f.design);
    key.push_back(f.monospacedDigits ? 'm' : '-');
    appendOptional(key, style.maxWidth);
    appendOptional(key, style.lineLimit);
    append(key, style.minimumScaleFactor);
    append(key, style.alignment);
    append(key, style.direction);
    key.append(text);
}

}  // namespace

TextLayout MeasureCache::get(std::string_view text, const TextStyle& style,
                             const std::function<TextLayout()>& measure) const {
    if (text.size() > kLongestText) return measure();
    thread_local std::string key;
    key.clear();
    makeKey(key, text, style);
    Shard& shard = shards_[KeyHash{}(key) % kShards];
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        auto found = shard.layouts.find(std::string_view(key));
        if (found != shard.layouts.end()) return *found->second;
    }
    auto made = std::make_shared<const TextLayout>(measure());
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (shard.layouts.size() >= kPerShard) shard.layouts.clear();
    shard.layouts.emplace(key, made);
    return *made;
}

}  // namespace ui
