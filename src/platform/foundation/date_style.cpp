#include "platform/foundation/date_style.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/smpdtfmt.h>

#include "platform/foundation/detail/icu.hpp"

namespace foundation {

namespace {

bool hasHourCycle(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    char value[16];
    const std::int32_t length = locale.getKeywordValue("hours", value, sizeof value, status);
    return U_SUCCESS(status) && length > 0;
}

// ICU's short time style does not look at the hour-cycle keyword; its pattern generator does.
std::unique_ptr<icu::DateFormat> timeFormat(const icu::Locale& locale) {
    if (hasHourCycle(locale)) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_SUCCESS(status)) {
            const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"jmm"), status);
            auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
            if (U_SUCCESS(status)) return format;
        }
    }
    return std::unique_ptr<icu::DateFormat>(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
}

}  // namespace

// ICU 72 puts a narrow no-break space (U+202F) between the time and AM/PM in English, as recent iOS
// does; we keep it rather than second-guess the locale data, so "9:05\u202FAM".
// A point the calendar does not cover has no time of day: the text is empty, and so hidden.
std::string formatTimeStyle(Date date, const Locale& locale, const TimeZone& zone) {
    if (!date.hasCalendarDate()) return {};
    std::unique_ptr<icu::DateFormat> format = timeFormat(detail::toIcu(locale));
    if (!format) return {};
    format->adoptTimeZone(detail::toIcu(zone).release());
    icu::UnicodeString out;
    icu::FieldPosition position;
    UErrorCode status = U_ZERO_ERROR;
    format->format(date.secondsSince1970 * 1000.0, out, position, status);
    if (U_FAILURE(status)) return {};
    return detail::toUtf8(out);
}

std::string formatRelativeStyle(Date target, Date now, const Locale& locale) {
    const double distance = std::fabs(target.timeIntervalSince(now));
    // Past the range of a 64-bit count of seconds the days stop growing; no phone shows that.
    constexpr double maxSeconds = 9.2e18;
    const std::int64_t total =
        std::isnan(distance) ? 0 : static_cast<std::int64_t>(std::min(std::floor(distance), maxSeconds));

    const std::int64_t amounts[] = {total / 86400, total / 3600 % 24, total / 60 % 60, total % 60};
    icu::MeasureUnit* (*const units[])(UErrorCode&) = {
        icu::MeasureUnit::createDay, icu::MeasureUnit::createHour, icu::MeasureUnit::createMinute,
        icu::MeasureUnit::createSecond};
    std::size_t first = 0;
    while (first + 1 < std::size(amounts) && amounts[first] == 0) ++first;

    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    measures.emplace_back(icu::Formattable(amounts[first]), units[first](status), status);
    if (first + 1 < std::size(amounts) && amounts[first + 1] != 0) {
        measures.emplace_back(icu::Formattable(amounts[first + 1]), units[first + 1](status), status);
    }
    const icu::MeasureFormat format(detail::toIcu(locale), UMEASFMT_WIDTH_SHORT, status);
    icu::UnicodeString out;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), static_cast<std::int32_t>(measures.size()), out, position, status);
    if (U_FAILURE(status)) return {};
    return detail::toUtf8(out);
}

}  // namespace foundation
