#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace json {

// Writes compact JSON. Records encode through `void encode(Writer&) const`, members in
// declaration order; absent optionals are left out, never written as null.
// For JSON placed inside an HTML <script>: "<", ">", "&", "/" and U+2028/9 written as escapes, so that no
// text can close the script or open a comment there ("</script>", "<!--").
struct ForScript {};
inline constexpr ForScript forScript{};

class Writer {
  public:
    // The phone's encoder writes "/" as "\/"; ask for that when a byte count must match it.
    explicit Writer(bool escapeSlashes = false) : escapeSlashes_(escapeSlashes) {}
    explicit Writer(ForScript) : escapeSlashes_(true), forScript_(true) {}

    Writer& beginObject();
    Writer& endObject();
    Writer& beginArray();
    Writer& endArray();
    Writer& key(std::string_view name);
    Writer& integer(std::int64_t value);
    // Whole numbers print without a fraction; others with up to six significant decimals.
    Writer& number(double value);
    Writer& boolean(bool value);
    Writer& string(std::string_view value);
    Writer& null();
    // A value already encoded, such as one kept from an earlier encode().
    Writer& raw(std::string_view encoded);

    template <class T>
    Writer& member(std::string_view name, const T& value);
    template <class T>
    Writer& member(std::string_view name, const std::optional<T>& value) {
        if (value) member(name, *value);
        return *this;
    }

    const std::string& str() const { return out_; }
    std::string take() { return std::move(out_); }

  private:
    void separate();
    std::string out_;
    std::vector<bool> first_;
    bool afterKey_ = false;
    bool escapeSlashes_ = false;
    bool forScript_ = false;
};

template <class T>
void encodeValue(Writer& w, const T& value) {
    if constexpr (std::is_same_v<T, std::int64_t>)
        w.integer(value);
    else if constexpr (std::is_same_v<T, bool>)
        w.boolean(value);
    else if constexpr (std::is_convertible_v<const T&, std::string_view>)
        w.string(value);
    else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
        w.beginObject();
        for (const auto& [k, v] : value) w.key(k).string(v);
        w.endObject();
    } else if constexpr (requires {
                             value.begin();
                             value.end();
                         }) {
        w.beginArray();
        for (const auto& element : value) encodeValue(w, element);
        w.endArray();
    } else if constexpr (requires { value.encode(w); }) {
        value.encode(w);
    } else {
        encodeJson(w, value);  // found by ADL, for enumerations
    }
}

template <class T>
Writer& Writer::member(std::string_view name, const T& value) {
    key(name);
    encodeValue(*this, value);
    return *this;
}

// Compact JSON text indented by two spaces a level, for people to read.
std::string pretty(std::string_view compact);

template <class T>
std::string encode(const T& value, bool escapeSlashes = false) {
    Writer w(escapeSlashes);
    encodeValue(w, value);
    return w.take();
}

}  // namespace json
