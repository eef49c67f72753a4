#include "platform/json/writer.hpp"

#include <cmath>
#include <cstdio>

namespace json {

void Writer::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_.push_back(',');
        first_.back() = false;
    }
}

Writer& Writer::beginObject() {
    separate();
    out_.push_back('{');
    first_.push_back(true);
    return *this;
}

Writer& Writer::endObject() {
    out_.push_back('}');
    first_.pop_back();
    return *this;
}

Writer& Writer::beginArray() {
    separate();
    out_.push_back('[');
    first_.push_back(true);
    return *this;
}

Writer& Writer::endArray() {
    out_.push_back(']');
    first_.pop_back();
    return *this;
}

Writer& Writer::key(std::string_view name) {
    string(name);
    out_.push_back(':');
    afterKey_ = true;
    return *this;
}

Writer& Writer::integer(std::int64_t value) {
    separate();
    out_.append(std::to_string(value));
    return *this;
}

Writer& Writer::number(double value) {
    separate();
    if (!std::isfinite(value)) {
        out_.append("null");
    } else if (value == std::floor(value) && std::fabs(value) < 1e15) {
        out_.append(std::to_string(static_cast<long long>(value)));
    } else {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6g", value);
        out_.append(buffer);
    }
    return *this;
}

Writer& Writer::boolean(bool value) {
    separate();
    out_.append(value ? "true" : "false");
    return *this;
}

Writer& Writer::raw(std::string_view encoded) {
    separate();
    out_.append(encoded);
    return *this;
}

Writer& Writer::null() {
    separate();
    out_.append("null");
    return *this;
}

namespace {

// The length of the well-formed UTF-8 sequence at `i` (RFC 3629: no overlong forms, no surrogates,
// nothing past U+10FFFF), or 0.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || c > 0xF4 || c == 0xC0 || c == 0xC1 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    const unsigned char second = byte(i + 1);
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
        (c == 0xF4 && second > 0x8F))
        return 0;
    return n;
}

}  // namespace

Writer& Writer::string(std::string_view value) {
    separate();
    out_.push_back('"');
    // Long texts are mostly plain: copy each run of bytes that need no escape at once.
    const auto plain = [this](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && (c != '/' || !escapeSlashes_) &&
               (!forScript_ || (c != '<' && c != '>' && c != '&'));
    };
    for (std::size_t i = 0; i < value.size();) {
        std::size_t end = i;
        while (end < value.size() && plain(value[end])) ++end;
        out_.append(value.substr(i, end - i));
        if (end == value.size()) break;
        i = end + 1;
        auto c = static_cast<unsigned char>(value[end]);
        switch (c) {
            case '"':
                out_.append("\\\"");
                break;
            case '\\':
                out_.append("\\\\");
                break;
            case '/':
                out_.append(escapeSlashes_ ? "\\/" : "/");
                break;
            case '\n':
                out_.append("\\n");
                break;
            case '\r':
                out_.append("\\r");
                break;
            case '\t':
                out_.append("\\t");
                break;
            case '\b':
                out_.append("\\b");
                break;
            case '\f':
                out_.append("\\f");
                break;
            default:
                if (c < 0x20 || c == '<' || c == '>' || c == '&') {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out_.append(buffer);
                } else if (std::size_t n = utf8Length(value, end)) {
                    // U+2028 and U+2029 end a line in a script older than ES2019.
                    if (forScript_ && n == 3 && value.substr(end, 2) == "\xE2\x80" &&
                        (value[end + 2] == '\xA8' || value[end + 2] == '\xA9'))
                        out_.append(value[end + 2] == '\xA8' ? "\\u2028" : "\\u2029");
                    else
                        out_.append(value.substr(end, n));
                    i = end + n;
                } else {
                    // A JSON text is UTF-8: a byte that is no part of a character (a folder's name,
                    // an argument) becomes U+FFFD rather than making the whole document unreadable.
                    out_.append("\xEF\xBF\xBD");
                }
        }
    }
    out_.push_back('"');
    return *this;
}

std::string pretty(std::string_view compact) {
    std::string out;
    int depth = 0;
    bool inString = false;
    auto newline = [&] {
        out.push_back('\n');
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    };
    for (std::size_t i = 0; i < compact.size(); ++i) {
        char c = compact[i];
        if (inString) {
            out.push_back(c);
            if (c == '\\' && i + 1 < compact.size())
                out.push_back(compact[++i]);
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                out.push_back(c);
                break;
            case '{':
            case '[':
                out.push_back(c);
                // Empty containers stay on one line.
                if (i + 1 < compact.size() && (compact[i + 1] == '}' || compact[i + 1] == ']')) {
                    out.push_back(compact[++i]);
                    break;
                }
                ++depth;
                newline();
                break;
            case '}':
            case ']':
                --depth;
                newline();
                out.push_back(c);
                break;
            case ',':
                out.push_back(c);
                newline();
                break;
            case ':':
                out.append(": ");
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace json
