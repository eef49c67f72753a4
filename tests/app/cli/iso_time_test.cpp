#include "app/cli/iso_time.hpp"

#include <gtest/gtest.h>

namespace velmoria::app {
namespace {

TEST(IsoTime, ParsesZonedTimesAndSeconds) {
    struct {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"2026-12-18T09:00:00Z", 1797584400},
        {"2026-12-18T10:00:00+01:00", 1797584400},
        {"2026-12-18T03:30:00-05:30", 1797584400},
        {"1970-01-01T00:00:00.5Z", 0.5},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"1969-12-31T23:59:59Z", -1},
        {"1797584400", 1797584400},
        {"-5", -5},
        {"2026-12-18T09:00:00", std::nullopt},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-12-18T24:00:00Z", std::nullopt},
        {"2026-12-18", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
        {"12e3", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = parseTime(c.text);
        ASSERT_EQ(parsed.has_value(), c.seconds.has_value()) << c.text;
        if (parsed) {
            EXPECT_DOUBLE_EQ(parsed->secondsSince1970, *c.seconds) << c.text;
        }
    }
}

TEST(IsoTime, FormatsUtc) {
    EXPECT_EQ(formatTime(foundation::Date{1797584400}), "2026-12-18T09:00:00Z");
    EXPECT_EQ(formatTime(foundation::Date{-1}), "1969-12-31T23:59:59Z");
    EXPECT_EQ(formatTime(foundation::Date{951782400}), "2000-02-29T00:00:00Z");
}

}  // namespace
}  // namespace velmoria::app
