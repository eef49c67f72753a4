#include "platform/foundation/locale.hpp"

#include <gtest/gtest.h>

namespace foundation {
namespace {

TEST(Locale, Known) {
    EXPECT_TRUE(Locale::enUS().isKnown());
    EXPECT_TRUE(Locale::enUSPOSIX().isKnown());
    EXPECT_TRUE(Locale{"de"}.isKnown());
    EXPECT_TRUE(Locale{"de-DE"}.isKnown());
    EXPECT_TRUE(Locale{"pt_BR"}.isKnown());
    EXPECT_TRUE(Locale{"sr_Latn_RS"}.isKnown());
    EXPECT_TRUE(Locale{"en_001"}.isKnown());
    EXPECT_TRUE(Locale{"de_DE@calendar=buddhist"}.isKnown());
    EXPECT_FALSE(Locale{""}.isKnown());
    EXPECT_FALSE(Locale{"xx_YY"}.isKnown());
    EXPECT_FALSE(Locale{"zz"}.isKnown());
    EXPECT_FALSE(Locale{"de_XX"}.isKnown());
    EXPECT_FALSE(Locale{"!!"}.isKnown());
    // Identifiers that ICU reads a known locale out of, ignoring the rest.
    EXPECT_TRUE(Locale{"en_US.UTF-8"}.isKnown());
    EXPECT_FALSE(Locale{"en_US!!"}.isKnown());
    EXPECT_FALSE(Locale{"en_US extra"}.isKnown());
    EXPECT_FALSE(Locale{"de_DE.UTF 8"}.isKnown());
    EXPECT_FALSE(Locale{"de_DE@calendar=buddhist\n"}.isKnown());
}

TEST(Locale, Direction) {
    EXPECT_FALSE(Locale::enUS().isRightToLeft());
    EXPECT_FALSE(Locale{"de_DE"}.isRightToLeft());
    EXPECT_TRUE(Locale{"ar"}.isRightToLeft());
    EXPECT_TRUE(Locale{"he_IL"}.isRightToLeft());
    EXPECT_TRUE(Locale{"fa-IR"}.isRightToLeft());
    EXPECT_FALSE(Locale{"az_Latn"}.isRightToLeft());
    EXPECT_TRUE(Locale{"az_Arab"}.isRightToLeft());
}

TEST(TimeZone, Known) {
    EXPECT_TRUE(TimeZone::utc().isKnown());
    EXPECT_TRUE(TimeZone{"America/Los_Angeles"}.isKnown());
    EXPECT_TRUE(TimeZone{"Pacific/Kiritimati"}.isKnown());
    EXPECT_TRUE(TimeZone{"US/Pacific"}.isKnown());
    EXPECT_FALSE(TimeZone{"Mars/Olympus"}.isKnown());
    EXPECT_FALSE(TimeZone{"Etc/Unknown"}.isKnown());
    EXPECT_FALSE(TimeZone{"GMT+05:00"}.isKnown());
    EXPECT_FALSE(TimeZone{""}.isKnown());
}

}  // namespace
}  // namespace foundation
