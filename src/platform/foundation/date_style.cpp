#include "platform/foundation/date_style.hpp"

#include "platform/foundation/icu_formats.hpp"

namespace foundation {

// ICU 72 puts a narrow no-break space (U+202F) between the time and AM/PM in English, as recent iOS
// does; we keep it rather than second-guess the locale data, so "9:05\u202FAM".
// A point the calendar does not cover has no time of day: the text is empty, and so hidden.
std::string formatTimeStyle(Date date, const Locale& locale, const TimeZone& zone) {
    if (!date.hasCalendarDate()) return {};
    return detail::icuFormats().formatTimeStyle(date, locale, zone);
}

std::string formatRelativeStyle(Date target, Date now, const Locale& locale) {
    return detail::icuFormats().formatRelativeStyle(target, now, locale);
}

}  // namespace foundation
