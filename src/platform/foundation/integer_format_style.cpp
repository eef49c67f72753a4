#include "platform/foundation/integer_format_style.hpp"

#include <charconv>

#include "platform/foundation/icu_formats.hpp"

namespace foundation {

namespace {

// en_US, the locale every score is written in, groups by threes with a comma and writes ASCII digits
// and "-": done here, a render that formats only scores never loads ICU's formatting library.
std::string groupedInThrees(std::int64_t value) {
    const std::string plain = plainDecimal(value);
    const std::size_t sign = value < 0 ? 1 : 0;
    const std::size_t digits = plain.size() - sign;
    std::string out;
    out.reserve(plain.size() + digits / 3);
    out.append(plain, 0, sign);
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0) out.push_back(',');
        out.push_back(plain[sign + i]);
    }
    return out;
}

}  // namespace

std::string formatInteger(std::int64_t value, const Locale& locale) {
    if (locale.identifier == "en_US") return groupedInThrees(value);
    return detail::icuFormats().formatInteger(value, locale).value_or(plainDecimal(value));
}

std::string plainDecimal(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace foundation
