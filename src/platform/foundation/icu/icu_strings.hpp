#pragma once

// Conversions between our value types and ICU's, for the ICU backend.

#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/foundation/locale.hpp"

namespace foundation::detail {

inline icu::Locale toIcu(const Locale& locale) {
    return icu::Locale(locale.identifier.c_str());
}

inline std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

inline icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

}  // namespace foundation::detail
