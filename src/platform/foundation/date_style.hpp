#pragma once

#include <string>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/foundation/icu_formats.hpp"
#include "platform/foundation/locale.hpp"

namespace foundation {

// The time of day in the locale's short time style (en_US "9:05 PM", de_DE "21:05"), as
// Text(date, style: .time) shows it. An hour-cycle preference on the locale ("en_US@hours=h23",
// "en-US-u-hc-h23") stands for the device's 12/24-hour setting and wins over the locale's default.
std::string formatTimeStyle(Date date, const Locale& locale, const TimeZone& zone);

// The distance between target and now, as Text(date, style: .relative) shows it: the largest
// non-zero unit of days, hours, minutes and seconds and the unit after it, abbreviated
// (en_US "2 hr, 15 min", "3 days, 4 hr"); a zero second unit is left out ("2 hr").
// Past and future read the same. Fractions of a second are cut off.
std::string formatRelativeStyle(Date target, Date now, const Locale& locale);

// The parts formatRelativeStyle writes: the largest non-zero unit, and the next one unless it is zero.
std::vector<IcuFormats::TimeAmount> relativeAmounts(Date target, Date now);
// The amounts in the locale's short units, listed; en_US without ICU, as ICU writes it.
std::string formatTimeAmounts(const std::vector<IcuFormats::TimeAmount>& amounts, const Locale& locale);

}  // namespace foundation
