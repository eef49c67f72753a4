#include "platform/foundation/locale.hpp"

#include <cstring>
#include <string_view>

#include <unicode/uloc.h>

#include "platform/foundation/detail/icu.hpp"
#include "platform/foundation/icu_formats.hpp"

namespace foundation {

namespace {

bool isAvailable(const char* name) {
    for (std::int32_t i = 0, n = uloc_countAvailable(); i < n; ++i) {
        if (std::strcmp(uloc_getAvailable(i), name) == 0) return true;
    }
    return false;
}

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

bool isCountry(const char* code) {
    for (const char* const* country = uloc_getISOCountries(); *country != nullptr; ++country) {
        if (std::strcmp(*country, code) == 0) return true;
    }
    return false;
}

}  // namespace

bool Locale::isRightToLeft() const {
    return uloc_isRightToLeft(detail::toIcu(*this).getName());
}

bool Locale::isKnown() const {
    if (!isWellFormed(identifier)) return false;
    const icu::Locale locale = detail::toIcu(*this);
    if (locale.isBogus() || *locale.getLanguage() == '\0') return false;
    // ICU accepts any well-formed name, so ask its data: either the locale is listed as it is
    // ("en_US_POSIX", "en_001"), or its language is and the region is a real country.
    if (isAvailable(locale.getBaseName())) return true;
    std::string language = locale.getLanguage();
    if (*locale.getScript() != '\0') language = language + "_" + locale.getScript();
    if (!isAvailable(language.c_str())) return false;
    return *locale.getCountry() == '\0' || isCountry(locale.getCountry());
}

bool TimeZone::isKnown() const {
    return detail::icuFormats().isKnownTimeZone(identifier);
}

}  // namespace foundation
