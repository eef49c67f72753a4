#include "platform/foundation/date_formatter.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace foundation {
namespace {

// Parses "yyyy-MM" and writes "MMMM yyyy" with the same formatter, as the monthly hero does.
std::optional<std::string> monthOf(const char* zone, const char* text) {
    DateFormatter formatter{TimeZone{zone}};
    formatter.setLocale(Locale::enUSPOSIX());
    formatter.setDateFormat("yyyy-MM");
    const std::optional<Date> date = formatter.date(text);
    if (!date) return std::nullopt;
    formatter.setDateFormat("MMMM yyyy");
    return formatter.string(*date);
}

TEST(DateFormatter, MonthRoundTrip) {
    EXPECT_EQ(monthOf("UTC", "2024-12"), "December 2024");
    EXPECT_EQ(monthOf("UTC", "2025-03"), "March 2025");
    EXPECT_EQ(monthOf("America/Los_Angeles", "2024-12"), "December 2024");
    EXPECT_EQ(monthOf("America/Los_Angeles", "2025-03"), "March 2025");
    EXPECT_EQ(monthOf("Pacific/Kiritimati", "2024-12"), "December 2024");
    EXPECT_EQ(monthOf("Pacific/Kiritimati", "2025-01"), "January 2025");
}

// Only a point the calendar covers has a month; further out ICU writes nothing, so a month label
// never shows a wrong month. The last covered second is 5828963-12-19 23:59:59 UTC.
TEST(DateFormatter, WritesOnlyDatesInsideTheCalendar) {
    DateFormatter formatter{TimeZone{"UTC"}};
    formatter.setLocale(Locale::enUSPOSIX());
    formatter.setDateFormat("MMMM yyyy");
    EXPECT_EQ(formatter.string(Date{183882168921599}), "December 5828963");
    EXPECT_EQ(formatter.string(Date{1.85e14}), "");
    EXPECT_EQ(formatter.string(Date{-1.85e14}), "");
    EXPECT_EQ(formatter.string(Date{-9.2e18}), "");
    EXPECT_EQ(monthOf("UTC", "99999-06"), "June 99999");
}

TEST(DateFormatter, StrictWholeTextParse) {
    EXPECT_EQ(monthOf("UTC", "Winter"), std::nullopt);
    EXPECT_EQ(monthOf("UTC", ""), std::nullopt);
    EXPECT_EQ(monthOf("UTC", "2024-13"), std::nullopt);
    EXPECT_EQ(monthOf("UTC", "2024-00"), std::nullopt);
    EXPECT_EQ(monthOf("UTC", "2024-12x"), std::nullopt);
    EXPECT_EQ(monthOf("UTC", "2024/12"), std::nullopt);
    EXPECT_EQ(monthOf("UTC", "December 2024"), std::nullopt);
}

TEST(DateFormatter, ParsesTheStartOfTheMonthInItsZone) {
    // 2024-12-01T00:00:00Z is 20058 days after 1970-01-01.
    DateFormatter formatter{TimeZone::utc(), Locale::enUSPOSIX()};
    formatter.setDateFormat("yyyy-MM");
    EXPECT_EQ(formatter.date("2024-12"), Date{1733011200});
    formatter.setTimeZone(TimeZone{"America/Los_Angeles"});
    EXPECT_EQ(formatter.date("2024-12"), Date{1733011200 + 8 * 3600});
    formatter.setTimeZone(TimeZone{"Pacific/Kiritimati"});
    EXPECT_EQ(formatter.date("2024-12"), Date{1733011200 - 14 * 3600});
}

TEST(DateFormatter, WritesInItsLocaleAndZone) {
    DateFormatter formatter{TimeZone{"America/Los_Angeles"}, Locale::enUSPOSIX()};
    formatter.setDateFormat("yyyy-MM-dd HH:mm");
    EXPECT_EQ(formatter.string(Date{0}), "1969-12-31 16:00");
    formatter.setLocale(Locale{"de_DE"});
    formatter.setTimeZone(TimeZone::utc());
    formatter.setDateFormat("MMMM yyyy");
    EXPECT_EQ(formatter.string(Date{1733011200}), "Dezember 2024");
}

TEST(DateFormatter, CopiesKeepTheirSettings) {
    DateFormatter original{TimeZone::utc(), Locale::enUSPOSIX()};
    original.setDateFormat("yyyy");
    DateFormatter copy = original;
    original.setDateFormat("MM");
    EXPECT_EQ(copy.string(Date{1733011200}), "2024");
    EXPECT_EQ(original.string(Date{1733011200}), "12");
}

}  // namespace
}  // namespace foundation
