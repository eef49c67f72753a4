#include "app/cli/markup_text.hpp"

#include <algorithm>
#include <cstdint>

namespace velmoria::app {

std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += '?';
                else
                    out += c;
        }
    }
    return out;
}

namespace {

// Answers inline images of a few hundred KB: the digits are written in place, four from each three bytes.
std::string dataURIWithin(std::string_view mediaType, std::string_view bytes, std::string_view around) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string_view head = "data:", tail = ";base64,";
    std::string out(around.size() + head.size() + mediaType.size() + tail.size() +
                        (bytes.size() + 2) / 3 * 4 + around.size(),
                    '\0');
    char* o = out.data();
    for (std::string_view part : {around, head, mediaType, tail}) o = std::copy(part.begin(), part.end(), o);
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = std::uint32_t(in[i]) << 16 | std::uint32_t(in[i + 1]) << 8 | in[i + 2];
        o[0] = digits[v >> 18];
        o[1] = digits[(v >> 12) & 63];
        o[2] = digits[(v >> 6) & 63];
        o[3] = digits[v & 63];
        o += 4;
    }
    if (i < bytes.size()) {
        std::uint32_t v = std::uint32_t(in[i]) << 16;
        if (i + 1 < bytes.size()) v |= std::uint32_t(in[i + 1]) << 8;
        *o++ = digits[(v >> 18) & 63];
        *o++ = digits[(v >> 12) & 63];
        *o++ = i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    std::copy(around.begin(), around.end(), o);
    return out;
}

}  // namespace

std::string dataURI(std::string_view mediaType, std::string_view bytes) {
    return dataURIWithin(mediaType, bytes, "");
}

std::string quotedDataURI(std::string_view mediaType, std::string_view bytes) {
    return dataURIWithin(mediaType, bytes, "\"");
}

}  // namespace velmoria::app
