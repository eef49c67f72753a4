#include "platform/ui/text/control_characters.hpp"

namespace ui {

namespace {

// The length of the control character that starts at `i`, or 0 when none does.
std::size_t controlAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
    if (c == 0x7F) return 1;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < s.size()) {
        const auto next = static_cast<unsigned char>(s[i + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;
    }
    return 0;
}

}  // namespace

bool hasControlCharacters(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (controlAt(utf8, i) != 0) return true;
    }
    return false;
}

std::string withoutControlCharacters(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (const std::size_t n = controlAt(utf8, i); n != 0) {
            i += n;
        } else {
            out.push_back(utf8[i++]);
        }
    }
    return out;
}

}  // namespace ui
