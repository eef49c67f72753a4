#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/items.hpp"
#include "../support/presentations.hpp"
#include "../support/tree.hpp"
#include "monthly/monthly_secondary.hpp"
#include "platform/ui/layout/layout_engine.hpp"
#include "secondary/kind_unit.hpp"
#include "secondary/progress_text.hpp"
#include "secondary/secondary_activities.hpp"
#include "secondary/secondary_activity_stack.hpp"
#include "surfaces/activity_card.hpp"

namespace velmoria {
namespace {

using namespace fixtures;
using Strings = std::vector<std::string>;

constexpr std::int64_t kNow = 1797580800;
const ui::EnvironmentValues device = testing::deviceAt(foundation::Date::fromSeconds(kNow));

const VelmoriaActivityItem race = item(skiing, 12, kNow + 3909, 3, 10);
const VelmoriaActivityItem quest = item(island, 5, kNow + 600, 0, 0);
const VelmoriaActivityItem ranking = monthlyItem(202612, kNow + 86400);

TEST(SecondaryCells, TitleAndUnitPerKind) {
    using K = VelmoriaActivityKind;
    const struct {
        K kind;
        const char* title;
        const char* unit;
    } cases[] = {
        {K::skiingRace, "Skiing Race", "levels"},
        {K::islandQuest, "Island Quest", "wins"},
        {K::monthlyRanking, "Monthly Ranking", "rank"},
        {K::earlyConstruction, "Home Restoration", "repairs"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kindUnit(c.kind), c.unit);
        const VelmoriaActivityItem cell = item(c.kind, 1, kNow + 59, 1500, 2000);
        EXPECT_EQ(testing::strings(SecondaryActivities{{cell}}, device),
                  (Strings{c.title, std::string("1500/2000 ") + c.unit, "0:59"}));
    }
    EXPECT_EQ(progressText(item(skiing, 1, 0, -1, 10)), "-1/10");
    EXPECT_EQ(testing::strings(SecondaryActivities{{quest}}, device),
              (Strings{"Island Quest", "0/0 wins", "10:00"}));
}

int dividers(const ui::View& row) {
    int count = 0;
    ui::walkTree(row, {}, {}, [&](const ui::View& base, const ui::EnvironmentValues&) {
        if (const auto* shape = base.as<ui::ShapeNode>();
            shape && shape->shape == ui::Shape(ui::Rectangle())) {
            EXPECT_EQ(shape->style->color()->hex(), "#FFFFFF24");
            ++count;
        }
    });
    return count;
}

TEST(SecondaryActivities, ADividerBeforeEveryCellKeyedApartFromTheFirst) {
    VelmoriaActivityItem sameKey = race;
    sameKey.value = 9;
    const struct {
        const char* name;
        std::vector<VelmoriaActivityItem> items;
        int dividers;
    } cases[] = {
        {"one", {race}, 0},
        {"two", {race, quest}, 1},
        {"three", {race, quest, item(island, 6, kNow + 60)}, 2},
        {"sameKeyAsTheFirst", {race, quest, sameKey}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dividers(SecondaryActivities{c.items}), c.dividers);
    }
    const auto frames = testing::modifiersIn<ui::FrameModifier>(SecondaryActivities{{race, quest}});
    EXPECT_EQ(std::count(frames.begin(), frames.end(), ui::FrameModifier{.width = 1}), 1);
    // Each cell reads as one element.
    EXPECT_EQ(testing::labels(SecondaryActivities{{race, quest}}, device),
              (Strings{"Skiing Race, 3/10 levels, 1:05:09", "Island Quest, 0/0 wins, 10:00"}));
}

// The row's and the monthly line's heights, -1 for a part that is not there.
std::pair<double, double> heights(const ui::View& stack) {
    std::pair<double, double> out{-1, -1};
    for (const ui::View& child :
         ui::peel(testing::bodyOf(stack, "SecondaryActivityStack")).base.as<ui::StackNode>()->children) {
        const double height = *testing::outermost<ui::FrameModifier>(child)->height;
        (ui::findComponent(child, "SecondaryActivities") ? out.first : out.second) = height;
    }
    return out;
}

TEST(SecondaryActivityStack, SplitsOutTheMonthlyLineAndSetsHeights) {
    VelmoriaActivityItem bare = item(VelmoriaActivityKind::monthlyRanking, 1, kNow + 60);
    const struct {
        const char* name;
        std::vector<VelmoriaActivityItem> items;
        bool island;
        double row;
        double monthly;
        Strings cells;
    } cases[] = {
        {"othersCard", {race, quest}, false, 45, -1, {"Skiing Race", "Island Quest"}},
        {"othersIsland", {race, quest}, true, 37, -1, {"Skiing Race", "Island Quest"}},
        {"bothCard", {quest, ranking, race}, false, 33, 48, {"Island Quest", "Skiing Race"}},
        {"bothIsland", {quest, ranking, race}, true, 33, 43, {"Island Quest", "Skiing Race"}},
        {"monthlyCard", {ranking}, false, -1, 48, {}},
        {"monthlyIsland", {ranking}, true, -1, 43, {}},
        {"nothing", {}, false, -1, -1, {}},
        {"monthlyWithoutPayload", {race, bare}, false, 33, -1, {"Skiing Race"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::View stack = SecondaryActivityStack{c.items, c.island};
        EXPECT_EQ(heights(stack), std::make_pair(c.row, c.monthly));
        Strings cells;
        for (const auto& found : ui::findComponents(stack, "KindIcon")) {
            const auto kind = std::get<ui::Symbol>(found.node->fields.at(0).value).name;
            if (kind != "monthlyRanking")
                cells.push_back(kind == "skiingRace" ? "Skiing Race" : "Island Quest");
        }
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(SecondaryActivityStack, OnlyTheFirstMonthlyItemIsShown) {
    VelmoriaMonthlyRanking second = monthly("ranking.us", "2026-12", 3, 55);
    const ui::View stack =
        SecondaryActivityStack{{race, ranking, monthlyItem(202613, kNow + 90000, second)}, false};
    const auto lines = ui::findComponents(stack, "MonthlySecondary");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].component<MonthlySecondary>()->monthly.rank, 7);
    EXPECT_FALSE(ui::findText(stack, "#55", device));
    EXPECT_EQ(heights(stack), std::make_pair(33.0, 48.0));
}

// The strip shows a few cells of thousands: laying the card out keeps as many elements for twice the
// items, and draws the same number of texts.
TEST(SecondaryActivities, AStripOfThousandsKeepsWhatIsDrawn) {
    auto layOut = [](int count) {
        std::vector<VelmoriaActivityItem> others;
        for (int i = 0; i < count; ++i) {
            others.push_back(item(i % 2 ? island : skiing, 100 + i, kNow + 4000 + 60 * i, i % 50, 50));
        }
        const ui::LayoutResult r =
            ui::layoutView(ui::View(ActivityCard{race, others}).frame({.width = 371, .height = 156}),
                           ui::ProposedSize::exactly({371, 156}), device);
        const ui::LayoutKept kept = ui::lastLayoutKeptOnThisThread();
        EXPECT_GE(kept.deferred, static_cast<std::size_t>(count)) << count;
        return std::make_pair(kept.elements, r.records.texts.size());
    };
    const auto some = layOut(300);
    EXPECT_EQ(layOut(600), some);
    EXPECT_LT(some.first, 300u);
}

}  // namespace
}  // namespace velmoria
