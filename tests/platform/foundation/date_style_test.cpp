#include "platform/foundation/date_style.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace foundation {
namespace {

constexpr double minute = 60;
constexpr double hour = 3600;
constexpr double day = 86400;

// 09:05 and 21:30 on 1970-01-01 UTC.
constexpr Date morning{9 * hour + 5 * minute};
constexpr Date evening{21 * hour + 30 * minute};

TEST(TimeStyle, ShortTimeOfTheLocale) {
    EXPECT_EQ(formatTimeStyle(morning, Locale::enUS(), TimeZone::utc()), "9:05\u202fAM");
    EXPECT_EQ(formatTimeStyle(evening, Locale::enUS(), TimeZone::utc()), "9:30\u202fPM");
    EXPECT_EQ(formatTimeStyle(morning, Locale{"de_DE"}, TimeZone::utc()), "09:05");
    EXPECT_EQ(formatTimeStyle(evening, Locale{"de_DE"}, TimeZone::utc()), "21:30");
    EXPECT_EQ(formatTimeStyle(morning, Locale{"en_GB"}, TimeZone::utc()), "09:05");
    EXPECT_EQ(formatTimeStyle(morning, Locale{"ja_JP"}, TimeZone::utc()), "9:05");
}

TEST(TimeStyle, InTheDeviceZone) {
    EXPECT_EQ(formatTimeStyle(Date{0}, Locale::enUS(), TimeZone{"America/Los_Angeles"}), "4:00\u202fPM");
    EXPECT_EQ(formatTimeStyle(Date{0}, Locale{"de_DE"}, TimeZone{"Asia/Kolkata"}), "05:30");
    // Kiritimati kept UTC-10:40 until 1995 and has been UTC+14 since.
    EXPECT_EQ(formatTimeStyle(Date{0}, Locale{"de_DE"}, TimeZone{"Pacific/Kiritimati"}), "13:20");
    EXPECT_EQ(formatTimeStyle(Date{1733011200}, Locale{"de_DE"}, TimeZone{"Pacific/Kiritimati"}), "14:00");
}

TEST(TimeStyle, HourCyclePreferenceWins) {
    EXPECT_EQ(formatTimeStyle(evening, Locale{"en_US@hours=h23"}, TimeZone::utc()), "21:30");
    EXPECT_EQ(formatTimeStyle(evening, Locale{"en-US-u-hc-h23"}, TimeZone::utc()), "21:30");
    EXPECT_EQ(formatTimeStyle(evening, Locale{"de_DE@hours=h12"}, TimeZone::utc()), "9:30\u202fPM");
}

// en_US in UTC is written without ICU; what ICU writes for it is the reference, at the turns of the
// hours of AM and PM, either side of 1970, at fractions of a second and out to the calendar's ends.
TEST(TimeStyle, EnglishInUtcWithoutIcuIsWhatIcuWrites) {
    std::vector<double> points = {1.8e14,     -1.8e14,        1.8e14 + 59.5,     -1.8e14 - 0.25,
                                  1797580800, 1797580800.999, 59.99999999999999, 3599.9999999999995,
                                  -1e-13};
    for (double base : {0.0, -day, 20000 * day, -20000 * day + 0.5}) {
        for (double at :
             {0.0, 1.0, 5 * minute, hour - 0.001, 11 * hour + 59 * minute, 12 * hour, 12 * hour + 30 * minute,
              13 * hour, 23 * hour + 59 * minute + 59.999, -0.001, -minute}) {
            points.push_back(base + at);
        }
    }
    const auto& icu = detail::icuFormats();
    for (double seconds : points) {
        EXPECT_EQ(formatTimeStyle(Date{seconds}, Locale::enUS(), TimeZone::utc()),
                  icu.formatTimeStyle(Date{seconds}, Locale::enUS(), TimeZone::utc()))
            << std::to_string(seconds);
    }
}

std::string relative(double seconds) {
    return formatRelativeStyle(Date{1000000 + seconds}, Date{1000000}, Locale::enUS());
}

// Only a point the calendar covers (about 5.8 million years either side of 1970) has a time of day;
// further out the time style writes nothing, so the text is hidden rather than showing a wrong time.
// 1.8e14 s is 2,083,333,333 days and 8 hours; -1.8e14 s is 2,083,333,334 days back and 16 hours on.
TEST(TimeStyle, OnlyInsideTheCalendar) {
    struct Row {
        double seconds;
        const char* zone;
        const char* expected;
    };
    const Row rows[] = {
        {1.8e14, "UTC", "8:00\u202fAM"},
        {-1.8e14, "UTC", "4:00\u202fPM"},
        {1.8e14, "Asia/Kolkata", "1:30\u202fPM"},
        {1.85e14, "UTC", ""},
        {-1.85e14, "UTC", ""},
        {9.2e18, "UTC", ""},
        {-9.2e18, "Pacific/Kiritimati", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(formatTimeStyle(Date{r.seconds}, Locale::enUS(), TimeZone{r.zone}), r.expected)
            << r.seconds << " " << r.zone;
    }
}

TEST(RelativeStyle, TwoLargestUnits) {
    EXPECT_EQ(relative(2 * hour + 15 * minute), "2 hr, 15 min");
    EXPECT_EQ(relative(5 * minute + 3), "5 min, 3 sec");
    EXPECT_EQ(relative(3 * day + 4 * hour + 59 * minute), "3 days, 4 hr");
    EXPECT_EQ(relative(day + hour), "1 day, 1 hr");
    EXPECT_EQ(relative(400 * day + 23 * hour), "400 days, 23 hr");
    EXPECT_EQ(relative(59), "59 sec");
    EXPECT_EQ(relative(0), "0 sec");
}

TEST(RelativeStyle, ZeroSecondUnitIsDropped) {
    EXPECT_EQ(relative(2 * hour), "2 hr");
    EXPECT_EQ(relative(2 * hour + 5), "2 hr");
    EXPECT_EQ(relative(day + 30 * minute), "1 day");
    EXPECT_EQ(relative(minute), "1 min");
}

TEST(RelativeStyle, PastReadsLikeFutureAndFractionsAreCut) {
    EXPECT_EQ(relative(-(2 * hour + 15 * minute)), "2 hr, 15 min");
    EXPECT_EQ(relative(-59.9), "59 sec");
    EXPECT_EQ(relative(minute - 0.5), "59 sec");
    EXPECT_EQ(relative(0.9), "0 sec");
}

// en_US is written without ICU; what ICU writes for it is the reference: each unit alone and after the
// one above it, at one, at other counts English names alike, and with its digits grouped.
TEST(RelativeStyle, EnglishWithoutIcuIsWhatIcuWrites) {
    using Unit = IcuFormats::TimeUnit;
    const Unit units[] = {Unit::day, Unit::hour, Unit::minute, Unit::second};
    const std::int64_t values[] = {0, 1, 2, 11, 21, 101, 999, 1000, 1234567, 106751991167300};
    const auto& icu = detail::icuFormats();
    for (std::size_t u = 0; u < std::size(units); ++u) {
        for (std::int64_t value : values) {
            std::vector<IcuFormats::TimeAmount> amounts = {{value, units[u]}};
            EXPECT_EQ(formatTimeAmounts(amounts, Locale::enUS()),
                      icu.formatTimeAmounts(amounts, Locale::enUS()))
                << value << " of unit " << u;
            if (u + 1 == std::size(units)) continue;
            amounts.push_back({value % 60 + 1, units[u + 1]});
            EXPECT_EQ(formatTimeAmounts(amounts, Locale::enUS()),
                      icu.formatTimeAmounts(amounts, Locale::enUS()))
                << value << " of unit " << u << " and the next";
        }
    }
}

TEST(RelativeStyle, OtherLocales) {
    EXPECT_EQ(formatRelativeStyle(Date{2 * hour + 15 * minute}, Date{0}, Locale{"de_DE"}), "2 Std., 15 Min.");
    EXPECT_EQ(formatRelativeStyle(Date{3 * day + 4 * hour}, Date{0}, Locale{"de_DE"}), "3 Tg., 4 Std.");
}

}  // namespace
}  // namespace foundation
