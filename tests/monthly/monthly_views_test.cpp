/*
 * Builds the monthly ranking views from prepared records and inspects the resulting view trees for
 * texts, accessibility labels, fonts, colours and layout. Most records come from ranking(), which
 * varies the rank and its neighbours and fixes the scores, so an expected text shows which side it
 * belongs to. Views that show times are read with an environment pinned to kNow, which keeps
 * relative times repeatable. Month labels are checked separately, against fixed texts and against
 * the ICU version.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/items.hpp"
#include "../support/presentations.hpp"
#include "../support/tree.hpp"
#include "monthly/month_label.hpp"
#include "monthly/monthly_island_details.hpp"
#include "monthly/monthly_neighbors.hpp"
#include "monthly/monthly_ranking_hero.hpp"
#include "monthly/monthly_season_time.hpp"
#include "monthly/monthly_secondary.hpp"
#include "monthly/monthly_updated.hpp"

namespace velmoria {
namespace {

using Strings = std::vector<std::string>;

// 2026-12-18T08:00:00Z.
constexpr std::int64_t kNow = 1797580800;
// Shared by the tests and never changed; a test that needs another locale or time zone copies it
// first.
const ui::EnvironmentValues device = testing::deviceAt(foundation::Date::fromSeconds(kNow));

// The two neighbour scores differ on purpose in size: 900 marks the row above, and 1234567 marks
// the row below and shows whether digits are grouped.
VelmoriaMonthlyRanking ranking(std::int64_t rank, std::int64_t previousRank, std::int64_t nextRank) {
    VelmoriaMonthlyRanking m = fixtures::monthly("ranking.eu", "2026-12", 3, rank);
    m.previousRank = previousRank;
    m.nextRank = nextRank;
    m.previousScore = 900;
    m.nextScore = 1234567;
    return m;
}

TEST(MonthLabel, ParsesYearAndMonthElseShowsTheTextAsItIs) {
    EXPECT_EQ(monthLabel("2024-12"), "December 2024");
    EXPECT_EQ(monthLabel("2025-03"), "March 2025");
    EXPECT_EQ(monthLabel("Winter"), "Winter");
    EXPECT_EQ(monthLabel(""), "");
    EXPECT_EQ(monthLabel("2024-13"), "2024-13");
}

// The months named without ICU are named as ICU names them: every month of years at the edges of four
// digits and of the Gregorian reform, and texts either side of the plain form.
TEST(MonthLabel, NamedWithoutIcuAsIcuNamesThem) {
    // Near misses of the four-digit year, hyphen, two-digit month form: months 00, 13 and 99,
    // short and long years, full-width digits, spaces, a sign and a letter. Together with twelve
    // months for each of eight years they make 109 texts.
    Strings texts = {"2024-00",     "2024-13",  "0999-05",  "999-05",   "10000-05", "2024-5", "2024/05",
                     "２０２４-05", "2024-05 ", " 2024-05", "+2024-05", "2024-1a",  "2024-99"};
    for (const char* year : {"1000", "1582", "1583", "1969", "1970", "2024", "2026", "9999"}) {
        for (int month = 1; month <= 12; ++month)
            texts.push_back(std::string(year) + (month < 10 ? "-0" : "-") + std::to_string(month));
    }
    // Compares the two implementations with each other instead of with fixed texts, so the
    // expected label follows whatever the linked ICU produces.
    for (const std::string& text : texts) EXPECT_EQ(monthLabel(text), monthLabelByIcu(text)) << text;
}

// A neighbour row needs a rank from 1 to 100 and a side that can exist. Rank 1 shows nothing above
// even when previousRank is 1, and rank 100 shows nothing below even when nextRank is 100. With 0
// and 101 no text is left at all.
TEST(MonthlyNeighbors, ShowsOnlyNeighboursInTheTopHundred) {
    const struct {
        const char* name;
        std::int64_t rank;
        std::int64_t previousRank;
        std::int64_t nextRank;
        Strings texts;
    } cases[] = {
        {"first", 1, 0, 2, {"Below #2", "1,234,567"}},
        {"firstIgnoresAnAbove", 1, 1, 2, {"Below #2", "1,234,567"}},
        {"last", 100, 99, 101, {"Above #99", "900"}},
        {"lastIgnoresABelow", 100, 99, 100, {"Above #99", "900"}},
        {"aboveOutside", 50, 101, 51, {"Below #51", "1,234,567"}},
        {"belowOutside", 50, 49, 0, {"Above #49", "900"}},
        {"both", 42, 41, 43, {"Above #41", "900", "Below #43", "1,234,567"}},
        {"neither", 50, 0, 101, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            testing::strings(MonthlyNeighbors{ranking(c.rank, c.previousRank, c.nextRank), false, false}),
            c.texts);
    }
}

TEST(MonthlyNeighbors, ContainerAndTypeByTheFlags) {
    // Vertical takes precedence over compact for spacing and score size: 9 and 16 in both vertical
    // rows. Only horizontally does compact tighten them, from 14 to 10 and from 12 to 10. The
    // label size depends on compact alone, 10 or 9.
    const struct {
        bool vertical;
        bool compact;
        ui::StackAxis axis;
        double spacing;
        double label;
        double score;
    } cases[] = {
        {true, false, ui::StackAxis::vertical, 9, 10, 16},
        {false, false, ui::StackAxis::horizontal, 14, 10, 12},
        {false, true, ui::StackAxis::horizontal, 10, 9, 10},
        {true, true, ui::StackAxis::vertical, 9, 9, 16},
    };
    for (const auto& c : cases) {
        const ui::View view = MonthlyNeighbors{ranking(42, 41, 43), c.vertical, c.compact};
        // The stack may be wrapped in modifiers, so they are peeled off before the base node is
        // read as a StackNode.
        const ui::PeeledView body = ui::peel(testing::bodyOf(view, "MonthlyNeighbors"));
        const auto* stack = body.base.as<ui::StackNode>();
        EXPECT_EQ(stack->axis, c.axis);
        EXPECT_EQ(stack->spacing, c.spacing);
        const auto above = ui::findText(view, "Above #41");
        EXPECT_EQ(above->font, ui::Font::system(c.label, ui::Font::Weight::medium));
        EXPECT_EQ(above->foregroundStyle.color()->hex(), "#FFFFFFCC");
        EXPECT_EQ(above->lineLimit, 1);
        EXPECT_EQ(above->minimumScaleFactor, 0.65);
        const auto score = ui::findText(view, "900");
        EXPECT_EQ(score->font, ui::Font::system(c.score, ui::Font::Weight::bold).monospacedDigit());
        EXPECT_EQ(score->foregroundStyle.color()->hex(), "#FFF0BE");
        EXPECT_EQ(ui::findText(view, "1,234,567")->foregroundStyle.color()->hex(), "#D8E8FF");
    }
}

// Two labels for four texts: each row is merged into one element. The spoken score stays
// ungrouped, 1234567, where the visible text is 1,234,567.
TEST(MonthlyNeighbors, EachRowReadsAsOneElementWithThePlainScore) {
    EXPECT_EQ(testing::labels(MonthlyNeighbors{ranking(7, 6, 8), true, false}),
              (Strings{"Above, rank 6, 900 points", "Below, rank 8, 1234567 points"}));
}

TEST(MonthlyUpdatedAndSeasonTime, DeviceTimeAndUsEnglishRelativeTime) {
    ui::EnvironmentValues german = device;
    german.locale = foundation::Locale{"de_DE"};
    german.timeZone = foundation::TimeZone{"Europe/Berlin"};
    VelmoriaMonthlyRanking m = fixtures::monthly();
    // Second 0 is midnight UTC. Berlin was one hour ahead, so the German environment shows 01:00
    // in 24-hour form, while the device shows 12:00 AM with a narrow no-break space before AM.
    m.updatedAt = 0;
    EXPECT_EQ(testing::strings(MonthlyUpdated{m}, german), (Strings{"Updated", "01:00"}));
    EXPECT_EQ(testing::strings(MonthlyUpdated{m}, device), (Strings{"Updated", "12:00\u202FAM"}));
    const auto updated = ui::findText(MonthlyUpdated{m}, "Updated", device);
    EXPECT_EQ(updated->font, ui::Font::system(9));
    EXPECT_EQ(updated->foregroundStyle.color()->hex(), "#FFFFFFA6");

    // Exactly two days and three hours after the pinned clock. It is rendered in the German
    // environment, yet the result has to be English, because this view sets en_US for its texts
    // whatever the surrounding locale.
    const VelmoriaActivityItem item = fixtures::monthlyItem(202612, kNow + 2 * 86400 + 3 * 3600);
    const auto season = testing::strings(MonthlySeasonTime{item}, german);
    ASSERT_EQ(season.size(), 2u);
    EXPECT_EQ(season[0], "Ends in");
    EXPECT_EQ(season[1], "2 days, 3 hr");
    const auto ends = ui::findText(MonthlySeasonTime{item}, "Ends in", german);
    EXPECT_EQ(ends->locale.identifier, "en_US");
    EXPECT_EQ(ends->minimumScaleFactor, 0.7);
    EXPECT_EQ(ends->foregroundStyle.color()->hex(), "#FFFFFFCC");
}

TEST(MonthlyRankingHero, RankMonthBadgeAndScore) {
    VelmoriaMonthlyRanking m = ranking(12, 11, 13);
    m.month = "2024-12";
    m.score = 1234;
    const ui::View hero = MonthlyRankingHero{fixtures::monthlyItem(202412, kNow + 86400, m), m};
    const auto rank = ui::findText(hero, "#12", device);
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->font,
              ui::Font::system(50, ui::Font::Weight::heavy, ui::Font::Design::rounded).monospacedDigit());
    EXPECT_EQ(rank->foregroundStyle.color()->hex(), "#FFE6A2");
    EXPECT_EQ(rank->minimumScaleFactor, 0.65);
    EXPECT_EQ(ui::findText(hero, "December 2024", device)->minimumScaleFactor, 0.75);
    EXPECT_EQ(ui::findText(hero, "TOP 100", device)->foregroundStyle.color()->hex(), "#FFE6A2");
    EXPECT_TRUE(ui::findText(hero, "Score 1,234", device));
    // Labels are looked up by position, so another accessible element placed before the rank would
    // shift index 3.
    const Strings labels = testing::labels(hero, device);
    EXPECT_EQ(labels.at(0), "Monthly Ranking");
    EXPECT_EQ(labels.at(3), "Your monthly rank 12");
    const auto neighbors = ui::findComponent(hero, "MonthlyNeighbors")->component<MonthlyNeighbors>();
    EXPECT_TRUE(neighbors->vertical);
    EXPECT_FALSE(neighbors->compact);
    // Large ranks are not grouped.
    VelmoriaMonthlyRanking big = m;
    // The rank is written as #1234 without a separator, although the same number as a score
    // appears above as 1,234.
    big.rank = 1234;
    EXPECT_TRUE(
        ui::findText(MonthlyRankingHero{fixtures::monthlyItem(1, kNow + 60, big), big}, "#1234", device));
}

TEST(MonthlyIslandDetails, RankNeighboursAndAHairlineThatStaysWithoutThem) {
    VelmoriaMonthlyRanking m = ranking(3, 2, 4);
    m.score = 98765;
    const VelmoriaActivityItem item = fixtures::monthlyItem(202612, kNow + 86400, m);
    const ui::View details = MonthlyIslandDetails{item, m};
    const auto rank = ui::findText(details, "#3", device);
    EXPECT_EQ(rank->font,
              ui::Font::system(36, ui::Font::Weight::heavy, ui::Font::Design::rounded).monospacedDigit());
    // No line limit and a scale factor of 1 mean that the rank is never shrunk here, unlike in the
    // hero, where it may go down to 0.65.
    EXPECT_EQ(rank->lineLimit, std::nullopt);
    EXPECT_EQ(rank->minimumScaleFactor, 1);
    EXPECT_EQ(ui::findText(details, "Monthly Ranking", device)->font,
              ui::Font::system(14, ui::Font::Weight::bold));
    EXPECT_FALSE(ui::findComponent(details, "MonthlyNeighbors")->component<MonthlyNeighbors>()->vertical);
    // The second record has no neighbours, and the single hairline overlay must still be there.
    // The item keeps its rank 3 record throughout, so the #1 expected at the end can come only
    // from the record passed beside it.
    for (const auto& neighbours : {ranking(3, 2, 4), ranking(1, 0, 0)}) {
        const ui::View view = MonthlyIslandDetails{item, neighbours};
        const auto overlays = testing::modifiersIn<ui::OverlayModifier>(view);
        ASSERT_EQ(overlays.size(), 1u);
        EXPECT_EQ(overlays[0].alignment, ui::Alignment::top());
        // Only the height is fixed. With the width left unset, the line can take the width it is
        // offered.
        EXPECT_EQ(*testing::outermost<ui::FrameModifier>(overlays[0].content),
                  (ui::FrameModifier{.height = 1}));
        EXPECT_EQ(ui::peel(overlays[0].content).base.as<ui::ColorNode>()->color.hex(), "#FFFFFF26");
    }
    // Rank 1 with no one below: only the hairline between the rank and the update line (updated at
    // 2026-12-17T09:33:20Z).
    EXPECT_EQ(testing::strings(MonthlyIslandDetails{item, ranking(1, 0, 0)}, device),
              (Strings{"Monthly Ranking", "Ends in", "1 day", "#1", "Updated", "9:33\u202FAM"}));
}

TEST(MonthlySecondary, IconTitleRankPointsAndCompactNeighbours) {
    VelmoriaMonthlyRanking m = ranking(3, 2, 4);
    m.score = 98765;
    const ui::View row = MonthlySecondary{fixtures::monthlyItem(202612, kNow + 86400, m), m};
    EXPECT_EQ(testing::strings(row, device),
              (Strings{"Monthly Ranking", "#3", "98,765 pts", "Above #2", "900", "Below #4", "1,234,567"}));
    const auto rank = ui::findText(row, "#3", device);
    EXPECT_EQ(rank->font, ui::Font::system(13, ui::Font::Weight::bold));
    EXPECT_EQ(rank->minimumScaleFactor, 0.7);
    // The neighbours' own settings are nearer their texts.
    EXPECT_EQ(ui::findText(row, "Above #2", device)->minimumScaleFactor, 0.65);
    const auto icon = ui::findComponent(row, "KindIcon");
    // Fields are read by position as well as name: size must stay the second field of KindIcon,
    // and its value must be the double 17.0.
    EXPECT_EQ(icon->node->fields.at(1), (ui::ComponentField{"size", 17.0}));
    EXPECT_TRUE(ui::findComponent(row, "MonthlyNeighbors")->component<MonthlyNeighbors>()->compact);
}

}  // namespace
}  // namespace velmoria
