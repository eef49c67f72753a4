#include "platform/json/source_location.hpp"

#include "platform/json/source_locator.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace json {

namespace {

struct Segment {
    std::string key;
    std::optional<std::size_t> index;
};

std::vector<Segment> segmentsOf(std::string_view path) {
    std::vector<Segment> out;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
        } else if (path[i] == '[') {
            std::size_t close = path.find(']', i);
            if (close == std::string_view::npos) break;
            out.push_back(
                {"", std::strtoull(std::string(path.substr(i + 1, close - i - 1)).c_str(), nullptr, 10)});
            i = close + 1;
        } else {
            std::size_t end = path.find_first_of(".[", i);
            if (end == std::string_view::npos) end = path.size();
            out.push_back({std::string(path.substr(i, end - i)), std::nullopt});
            i = end;
        }
    }
    return out;
}

// A small reader of text that is known to be JSON: it only skips and compares.
class Cursor {
  public:
    explicit Cursor(std::string_view text, std::size_t at = 0) : text_(text), i_(at) {}

    std::size_t at() const { return i_; }
    char peek() {
        space();
        return i_ < text_.size() ? text_[i_] : '\0';
    }
    void take() { ++i_; }

    // A string at the cursor, its common escapes undone.
    std::string string() {
        std::string out;
        ++i_;
        while (i_ < text_.size() && text_[i_] != '"') {
            char c = text_[i_++];
            if (c != '\\' || i_ >= text_.size()) {
                out.push_back(c);
                continue;
            }
            char e = text_[i_++];
            switch (e) {
                case 'n':
                    out.push_back('\n');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'u':
                    // Kept as written: a member name with \u escapes is only matched as written.
                    out += "\\u";
                    break;
                default:
                    out.push_back(e);
            }
        }
        ++i_;
        return out;
    }

    void skipValue() {
        char c = peek();
        if (c == '"') {
            string();
            return;
        }
        if (c != '{' && c != '[') {
            while (i_ < text_.size() &&
                   std::string_view(",]} \t\r\n").find(text_[i_]) == std::string_view::npos)
                ++i_;
            return;
        }
        int depth = 0;
        while (i_ < text_.size()) {
            char d = text_[i_];
            if (d == '"') {
                string();
                continue;
            }
            ++i_;
            if (d == '{' || d == '[') ++depth;
            if ((d == '}' || d == ']') && --depth == 0) return;
        }
    }

  private:
    void space() {
        while (i_ < text_.size() && std::string_view(" \t\r\n").find(text_[i_]) != std::string_view::npos)
            ++i_;
    }

    std::string_view text_;
    std::size_t i_ = 0;
};

// Past one byte: a column is a character, so the bytes that continue a UTF-8 sequence do not count.
void step(unsigned char c, std::size_t& line, std::size_t& column) {
    if (c == '\n') {
        ++line;
        column = 1;
    } else if ((c & 0xC0) != 0x80) {
        ++column;
    }
}

// Where the value found begins and ends, when the whole path was found.
void markValue(std::string_view text, bool exact, std::size_t value, SourceLocation& out) {
    out.exact = exact;
    if (!exact) return;
    Cursor end(text, value);
    end.skipValue();
    out.valueBegin = value;
    out.valueEnd = end.at();
}

}  // namespace

void lineAndColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        step(static_cast<unsigned char>(text[i]), line, column);
    }
}

SourceLocation locate(std::string_view text, std::string_view path) {
    SourceLocation out;
    Cursor cursor(text);
    if (cursor.peek() == '\0') return out;
    std::size_t found = cursor.at();  // the deepest member name or element found
    std::size_t value = found;        // where its value begins
    const auto segments = segmentsOf(path);
    bool exact = true;
    for (std::size_t s = 0; s < segments.size() && exact; ++s) {
        const Segment& segment = segments[s];
        const bool last = s + 1 == segments.size();
        exact = false;
        if (segment.index) {
            if (cursor.peek() != '[') break;
            cursor.take();
            for (std::size_t i = 0; cursor.peek() != ']' && cursor.peek() != '\0'; ++i) {
                if (i == *segment.index) {
                    found = value = cursor.at();
                    exact = true;
                    break;
                }
                cursor.skipValue();
                if (cursor.peek() == ',') cursor.take();
            }
            continue;
        }
        if (cursor.peek() != '{') break;
        const std::size_t object = value;
        cursor.take();
        std::optional<std::size_t> name, valueAt;
        while (cursor.peek() == '"') {
            const std::size_t at = cursor.at();
            std::string key = cursor.string();
            if (last) out.siblings.push_back(key);
            cursor.peek();
            cursor.take();  // the colon
            if (!name && key == segment.key) {
                name = at;
                cursor.peek();
                valueAt = cursor.at();
                if (!last) break;
            }
            cursor.skipValue();
            if (cursor.peek() == ',') cursor.take();
        }
        if (!name) {
            found = object;
            break;
        }
        found = *name;
        value = *valueAt;
        cursor = Cursor(text, value);
        exact = true;
    }
    markValue(text, exact, value, out);
    lineAndColumn(text, found, out.line, out.column);
    return out;
}

std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > limit) return limit + 1;
    // Three rows of the optimal-string-alignment table.
    std::vector<std::size_t> before(m + 1), previous(m + 1), current(m + 1);
    for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = i;
        std::size_t best = current[0];
        for (std::size_t j = 1; j <= m; ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
            best = std::min(best, current[j]);
        }
        if (best > limit) return limit + 1;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[m], limit + 1);
}

// SourceLocator shares the cursor above, and walks as `locate` walks; only what it finds is kept.

namespace {
// Close enough that a lint on each of thousands of items counts few bytes from its mark.
constexpr std::size_t kMarkSpacing = 256;
}  // namespace

const std::vector<std::size_t>& SourceLocator::elements(std::size_t array) {
    auto [it, added] = elements_.try_emplace(array);
    if (!added) return it->second;
    Cursor cursor(text_, array);
    cursor.take();
    while (cursor.peek() != ']' && cursor.peek() != '\0') {
        it->second.push_back(cursor.at());
        cursor.skipValue();
        if (cursor.peek() == ',') cursor.take();
    }
    return it->second;
}

const std::vector<SourceLocator::Member>& SourceLocator::members(std::size_t object) {
    auto [it, added] = members_.try_emplace(object);
    if (!added) return it->second;
    Cursor cursor(text_, object);
    cursor.take();
    while (cursor.peek() == '"') {
        const std::size_t at = cursor.at();
        std::string key = cursor.string();
        cursor.peek();
        cursor.take();  // the colon
        cursor.peek();
        it->second.push_back({std::move(key), at, cursor.at()});
        cursor.skipValue();
        if (cursor.peek() == ',') cursor.take();
    }
    return it->second;
}

void SourceLocator::lineAndColumn(std::size_t offset, std::size_t& line, std::size_t& column) {
    if (marks_.empty()) {
        Mark mark;
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (i % kMarkSpacing == 0) marks_.push_back(mark);
            step(static_cast<unsigned char>(text_[i]), mark.line, mark.column);
        }
        if (marks_.empty()) marks_.push_back(mark);
    }
    std::size_t from = std::min(offset, text_.size()) / kMarkSpacing * kMarkSpacing;
    if (from / kMarkSpacing >= marks_.size()) from = (marks_.size() - 1) * kMarkSpacing;
    line = marks_[from / kMarkSpacing].line;
    column = marks_[from / kMarkSpacing].column;
    for (std::size_t i = from; i < offset && i < text_.size(); ++i) {
        step(static_cast<unsigned char>(text_[i]), line, column);
    }
}

SourceLocation SourceLocator::locate(std::string_view path) {
    SourceLocation out;
    Cursor cursor(text_);
    if (cursor.peek() == '\0') return out;
    std::size_t found = cursor.at();
    std::size_t value = found;
    const auto segments = segmentsOf(path);
    bool exact = true;
    for (std::size_t s = 0; s < segments.size() && exact; ++s) {
        const Segment& segment = segments[s];
        const bool last = s + 1 == segments.size();
        exact = false;
        cursor = Cursor(text_, value);
        if (segment.index) {
            if (cursor.peek() != '[') break;
            const auto& all = elements(cursor.at());
            if (*segment.index < all.size()) {
                found = value = all[*segment.index];
                exact = true;
            }
            continue;
        }
        if (cursor.peek() != '{') break;
        const auto& all = members(cursor.at());
        const Member* match = nullptr;
        for (const Member& member : all) {
            if (member.key == segment.key) {
                match = &member;
                break;
            }
        }
        if (last)
            for (const Member& member : all) out.siblings.push_back(member.key);
        if (!match) {
            found = value;
            break;
        }
        found = match->name;
        value = match->value;
        exact = true;
    }
    markValue(text_, exact, value, out);
    lineAndColumn(found, out.line, out.column);
    return out;
}

}  // namespace json
