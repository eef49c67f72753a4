#include "platform/foundation/integer_format_style.hpp"

#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/icu_formats.hpp"

namespace foundation {
namespace {

constexpr std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t max64 = std::numeric_limits<std::int64_t>::max();

TEST(FormatInteger, EnglishGroupsWithCommas) {
    EXPECT_EQ(formatInteger(0, Locale::enUS()), "0");
    EXPECT_EQ(formatInteger(999, Locale::enUS()), "999");
    EXPECT_EQ(formatInteger(1000, Locale::enUS()), "1,000");
    EXPECT_EQ(formatInteger(1234567, Locale::enUS()), "1,234,567");
    EXPECT_EQ(formatInteger(-4200, Locale::enUS()), "-4,200");
    EXPECT_EQ(formatInteger(min64, Locale::enUS()), "-9,223,372,036,854,775,808");
    EXPECT_EQ(formatInteger(max64, Locale::enUS()), "9,223,372,036,854,775,807");
}

// en_US is written without ICU; what ICU writes for it is the reference, at every count of digits and
// on both sides of each group's edge.
TEST(FormatInteger, EnglishWithoutIcuIsWhatIcuWrites) {
    std::vector<std::int64_t> values = {0, min64, max64, min64 + 1, max64 - 1};
    for (std::int64_t power = 1; power <= 1'000'000'000'000'000'000; power *= 10) {
        for (std::int64_t v : {power - 1, power, power + 1, 2 * power - 1, 5 * power + 3}) {
            values.push_back(v);
            values.push_back(-v);
        }
        if (power > max64 / 10) break;
    }
    const auto& icu = detail::icuFormats();
    for (std::int64_t v : values) {
        EXPECT_EQ(formatInteger(v, Locale::enUS()), icu.formatInteger(v, Locale::enUS()).value_or("?")) << v;
    }
}

TEST(FormatInteger, FollowsTheLocale) {
    EXPECT_EQ(formatInteger(1234567, Locale{"de_DE"}), "1.234.567");
    EXPECT_EQ(formatInteger(-1234567, Locale{"de_CH"}), "-1’234’567");
    EXPECT_EQ(formatInteger(1234567, Locale{"fr_FR"}), "1\u202f234\u202f567");
    EXPECT_EQ(formatInteger(1234567, Locale{"en_IN"}), "12,34,567");
    // Spanish groups only from five digits on.
    EXPECT_EQ(formatInteger(1234, Locale{"es_ES"}), "1234");
    EXPECT_EQ(formatInteger(12345, Locale{"es_ES"}), "12.345");
}

TEST(FormatInteger, AlternatingLocalesKeepTheirOwnFormat) {
    for (int round = 0; round < 4; ++round) {
        EXPECT_EQ(formatInteger(5000, Locale::enUS()), "5,000");
        EXPECT_EQ(formatInteger(5000, Locale{"de_DE"}), "5.000");
    }
}

TEST(PlainDecimal, NoGrouping) {
    EXPECT_EQ(plainDecimal(0), "0");
    EXPECT_EQ(plainDecimal(1234567), "1234567");
    EXPECT_EQ(plainDecimal(-4200), "-4200");
    EXPECT_EQ(plainDecimal(min64), "-9223372036854775808");
    EXPECT_EQ(plainDecimal(max64), "9223372036854775807");
}

}  // namespace
}  // namespace foundation
