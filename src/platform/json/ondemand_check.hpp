#pragma once

// Private to the json layer: only files built with VELMORIA_SIMD_FLAGS may include this, as
// On-Demand picks its kernel when it is compiled.

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/json/document.hpp"
#include "platform/json/syntax_checker.hpp"

namespace json::ondemand {

namespace od = simdjson::ondemand;

inline bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline std::string_view trimmed(std::string_view token) {
    while (!token.empty() && isJsonSpace(token.back())) token.remove_suffix(1);
    return token;
}

inline ValueType valueType(od::json_type type) {
    switch (type) {
        case od::json_type::object:
            return ValueType::object;
        case od::json_type::array:
            return ValueType::array;
        case od::json_type::string:
            return ValueType::string;
        case od::json_type::number:
            return ValueType::number;
        case od::json_type::boolean:
            return ValueType::boolean;
        case od::json_type::null:
            return ValueType::null;
    }
    return ValueType::null;
}

// On-Demand checks a scalar only when it is read, so each of these reads its token in full.
template <class Source>
simdjson::error_code numberToken(Source& source, std::string_view& token) {
    token = trimmed(source.raw_json_token());
    return isNumberLiteral(token) ? simdjson::SUCCESS : simdjson::NUMBER_ERROR;
}

template <class Source>
simdjson::error_code booleanToken(Source& source, bool& value) {
    std::string_view token = trimmed(source.raw_json_token());
    if (token != "true" && token != "false") return simdjson::T_ATOM_ERROR;
    value = token == "true";
    return simdjson::SUCCESS;
}

template <class Source>
simdjson::error_code nullToken(Source& source) {
    return trimmed(source.raw_json_token()) == "null" ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
}

// The text of a string whose raw form (from just after its opening quote) holds no escape.
// Stage 1 has already checked its UTF-8 and control characters, so it needs no unescaping, and
// takes no room in the parser's string buffer.
// Looks at eight bytes at a time: the padding after the text keeps the loads inside the buffer.
inline bool plainString(const char* raw, std::string_view& text) {
    // Each byte's high bit is set where the byte is zero; the lowest one set is exact.
    auto zeroBytes = [](std::uint64_t x) { return (x - 0x0101010101010101) & ~x & 0x8080808080808080; };
    for (const char* p = raw;; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t quote = zeroBytes(word ^ 0x2222222222222222);
        const std::uint64_t backslash = zeroBytes(word ^ 0x5C5C5C5C5C5C5C5C);
        if ((quote | backslash) == 0) continue;
        // A backslash before the quote, or with no quote in these bytes, means an escape.
        if (quote == 0 || (backslash != 0 && __builtin_ctzll(backslash) < __builtin_ctzll(quote)))
            return false;
        text = std::string_view(raw, static_cast<std::size_t>(p - raw) + __builtin_ctzll(quote) / 8);
        return true;
    }
}

inline simdjson::error_code memberName(od::field& field, std::string_view& key) {
    if (plainString(field.key().raw(), key)) return simdjson::SUCCESS;
    return field.unescaped_key().get(key);
}

// A string value's text, unescaped only when it must be. The value is read either way: when
// On-Demand steps over an unread string, it takes a ':' after it for the end of a member name.
inline simdjson::error_code stringText(od::value& value, std::string_view& text) {
    if (plainString(value.raw_json_token().data() + 1, text)) {
        od::raw_json_string raw;
        return value.get_raw_json_string().get(raw);
    }
    return value.get_string().get(text);
}

simdjson::error_code check(od::value& value, std::size_t depth);

// The members of an object that is already open, each name and value checked.
inline simdjson::error_code checkMembers(od::object& object, std::size_t depth) {
    for (auto member : object) {
        // Taken in place: copying the fresh result stalls on its stores.
        if (auto e = member.error()) return e;
        od::field& field = member.value_unsafe();
        std::string_view key;
        if (auto e = memberName(field, key)) return e;
        if (auto e = check(field.value(), depth + 1)) return e;
    }
    return simdjson::SUCCESS;
}

// Reads a value to its end, building nothing: skipping it would leave its syntax unchecked.
// `depth` is the value's own, the root's being 0.
inline simdjson::error_code check(od::value& value, std::size_t depth) {
    od::json_type type;
    if (auto e = value.type().get(type)) return e;
    switch (type) {
        case od::json_type::object: {
            if (depth + 1 > Document::maxDepth) return simdjson::DEPTH_ERROR;
            od::object object;
            if (auto e = value.get_object().get(object)) return e;
            return checkMembers(object, depth);
        }
        case od::json_type::array: {
            if (depth + 1 > Document::maxDepth) return simdjson::DEPTH_ERROR;
            od::array array;
            if (auto e = value.get_array().get(array)) return e;
            for (auto element : array) {
                if (auto e = element.error()) return e;
                if (auto e = check(element.value_unsafe(), depth + 1)) return e;
            }
            return simdjson::SUCCESS;
        }
        case od::json_type::string: {
            std::string_view text;
            return stringText(value, text);
        }
        case od::json_type::number: {
            std::string_view token;
            return numberToken(value, token);
        }
        case od::json_type::boolean: {
            bool flag = false;
            return booleanToken(value, flag);
        }
        case od::json_type::null:
            return nullToken(value);
    }
    return simdjson::INCORRECT_TYPE;
}

}  // namespace json::ondemand
