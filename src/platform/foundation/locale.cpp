#include "platform/foundation/locale.hpp"

#include <string_view>

#include "platform/foundation/icu_formats.hpp"

namespace foundation {

namespace {

// ICU reads past characters that no locale identifier holds ("en_US!!" is en_US): only letters,
// digits and separators before the keywords, a POSIX codeset after a dot, keywords after "@".
bool isWellFormed(std::string_view id) {
    const auto at = id.find('@');
    const std::string_view head = id.substr(0, at);
    const std::string_view keywords = at == std::string_view::npos ? std::string_view{} : id.substr(at + 1);
    const auto dot = head.find('.');
    auto only = [](std::string_view text, std::string_view extra) {
        for (char c : text) {
            const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!alnum && extra.find(c) == std::string_view::npos) return false;
        }
        return true;
    };
    if (dot != std::string_view::npos && !only(head.substr(dot + 1), "-")) return false;
    return only(head.substr(0, dot), "_-") && only(keywords, "=;-_/");
}

}  // namespace

// en_US, the device's locale unless a render asks for another, is answered without loading ICU.
bool Locale::isRightToLeft() const {
    if (identifier == "en_US") return false;
    return detail::icuFormats().isRightToLeftLocale(identifier);
}

bool Locale::isKnown() const {
    return isWellFormed(identifier) && detail::icuFormats().isKnownLocale(identifier);
}

bool TimeZone::isKnown() const {
    return detail::icuFormats().isKnownTimeZone(identifier);
}

}  // namespace foundation
