#include "platform/foundation/date_style.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/foundation/icu_formats.hpp"
#include "platform/foundation/integer_format_style.hpp"

namespace foundation {

namespace {

using TimeAmount = IcuFormats::TimeAmount;
using TimeUnit = IcuFormats::TimeUnit;

// en_US, the device's locale unless a render asks for another, in ICU's short units and unit list:
// written here, a render that shows only such texts never loads ICU's formatting library.
std::string englishTimeAmounts(const std::vector<TimeAmount>& amounts) {
    std::string out;
    for (const TimeAmount& amount : amounts) {
        if (!out.empty()) out += ", ";
        out += formatInteger(amount.value, Locale::enUS());
        switch (amount.unit) {
            case TimeUnit::day:
                out += amount.value == 1 ? " day" : " days";
                break;
            case TimeUnit::hour:
                out += " hr";
                break;
            case TimeUnit::minute:
                out += " min";
                break;
            case TimeUnit::second:
                out += " sec";
                break;
        }
    }
    return out;
}

// en_US in UTC, what a render draws unless asked otherwise: ICU's short time, "h:mm\u202Fa", written
// here, as no zone's rules are needed for it. ICU's calendar counts whole milliseconds, the point's
// floored, so a hair before midnight is still 11:59 PM.
std::string englishTimeInUtc(Date date) {
    constexpr std::int64_t kMillisPerDay = 86400000;
    const auto millis = static_cast<std::int64_t>(std::floor(date.secondsSince1970 * 1000.0));
    const std::int64_t millisInDay = ((millis % kMillisPerDay) + kMillisPerDay) % kMillisPerDay;
    const std::int64_t hour = millisInDay / 3600000, minute = millisInDay / 60000 % 60;
    std::string out = std::to_string(hour % 12 == 0 ? 12 : hour % 12);
    out += ':';
    out += static_cast<char>('0' + minute / 10);
    out += static_cast<char>('0' + minute % 10);
    out += hour < 12 ? "\u202fAM" : "\u202fPM";
    return out;
}

}  // namespace

// ICU 72 puts a narrow no-break space (U+202F) between the time and AM/PM in English, as recent iOS
// does; we keep it rather than second-guess the locale data, so "9:05\u202FAM".
// A point the calendar does not cover has no time of day: the text is empty, and so hidden.
std::string formatTimeStyle(Date date, const Locale& locale, const TimeZone& zone) {
    if (!date.hasCalendarDate()) return {};
    if (locale.identifier == "en_US" && zone.identifier == "UTC") return englishTimeInUtc(date);
    return detail::icuFormats().formatTimeStyle(date, locale, zone);
}

std::string formatRelativeStyle(Date target, Date now, const Locale& locale) {
    return formatTimeAmounts(relativeAmounts(target, now), locale);
}

std::vector<IcuFormats::TimeAmount> relativeAmounts(Date target, Date now) {
    const double distance = std::fabs(target.timeIntervalSince(now));
    // Past the range of a 64-bit count of seconds the days stop growing; no phone shows that.
    constexpr double maxSeconds = 9.2e18;
    const std::int64_t total =
        std::isnan(distance) ? 0 : static_cast<std::int64_t>(std::min(std::floor(distance), maxSeconds));

    const std::int64_t amounts[] = {total / 86400, total / 3600 % 24, total / 60 % 60, total % 60};
    constexpr TimeUnit units[] = {TimeUnit::day, TimeUnit::hour, TimeUnit::minute, TimeUnit::second};
    std::size_t first = 0;
    while (first + 1 < std::size(amounts) && amounts[first] == 0) ++first;
    std::vector<TimeAmount> out{{amounts[first], units[first]}};
    if (first + 1 < std::size(amounts) && amounts[first + 1] != 0)
        out.push_back({amounts[first + 1], units[first + 1]});
    return out;
}

std::string formatTimeAmounts(const std::vector<IcuFormats::TimeAmount>& amounts, const Locale& locale) {
    if (locale.identifier == "en_US") return englishTimeAmounts(amounts);
    return detail::icuFormats().formatTimeAmounts(amounts, locale);
}

}  // namespace foundation
