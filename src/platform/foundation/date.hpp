#pragma once

#include <compare>
#include <cstdint>

namespace foundation {

// A point in time: seconds since 1970-01-01T00:00:00Z, as the phone's Date keeps it.
struct Date {
    double secondsSince1970 = 0;

    // The span ICU's Gregorian calendar covers, about 5.8 million years either side of 1970. Only a
    // point inside it has a calendar date and a time of day; further out ICU writes a wrong time.
    static constexpr double earliestCalendarSeconds = -184303902528000.0;
    static constexpr double latestCalendarSeconds = 183882168921600.0;

    static constexpr Date fromSeconds(std::int64_t seconds) { return Date{static_cast<double>(seconds)}; }
    constexpr double timeIntervalSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }
    // False for NaN too.
    constexpr bool hasCalendarDate() const {
        return secondsSince1970 >= earliestCalendarSeconds && secondsSince1970 <= latestCalendarSeconds;
    }

    friend constexpr auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace foundation
