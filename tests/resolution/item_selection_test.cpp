#include "resolution/item_selection.hpp"

#include <gtest/gtest.h>

#include "support/items.hpp"

namespace velmoria {
namespace {

using namespace velmoria::fixtures;

std::vector<std::string> keys(const VelmoriaActivitySnapshot& s) {
    std::vector<std::string> out;
    for (const auto& i : s.items) out.push_back(i.itemKey());
    return out;
}

constexpr std::int64_t now = 1000;

struct SelectionCase {
    const char* name;
    std::vector<VelmoriaActivityItem> items;
    std::optional<bool> blocked;
    std::optional<std::string> primary;
    std::vector<std::string> expected;
};

class Selection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, FiltersModeAndOrder) {
    const auto& c = GetParam();
    VelmoriaActivitySnapshot resolved;
    resolved.items = c.items;
    resolved.earlyConstructionBlocked = c.blocked;
    resolved.monthlyScope = "kept";
    auto selected = selectVisible(foundation::Date::fromSeconds(now), c.primary, resolved);
    EXPECT_EQ(keys(selected), c.expected);
    EXPECT_EQ(selected.monthlyScope, "kept");
    EXPECT_EQ(selected.earlyConstructionBlocked, c.blocked);
    // Selecting from a snapshot that is moved in gives the same snapshot, items whole.
    VelmoriaActivitySnapshot moved = resolved;
    EXPECT_EQ(selectVisible(foundation::Date::fromSeconds(now), c.primary, std::move(moved)), selected);
}

auto badConstruction(std::int64_t chapter, std::int64_t completed) {
    return constructionItem(9, now + 100, construction(chapter, completed, 40));
}

// Twenty items ending together, islands and races by turns: more than a few to order.
std::vector<VelmoriaActivityItem> manyEndingTogether() {
    std::vector<VelmoriaActivityItem> items;
    for (int i = 0; i < 20; ++i) items.push_back(item(i % 2 ? skiing : island, i / 2, now + 60));
    return items;
}

std::vector<std::string> manyEndingTogetherInOrder() {
    std::vector<std::string> out{"3:4"};
    for (int i = 0; i < 10; ++i) out.push_back("2:" + std::to_string(i));
    for (int i = 0; i < 10; ++i)
        if (i != 4) out.push_back("3:" + std::to_string(i));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Selection,
    testing::Values(
        SelectionCase{
            "endEqualsNowDropped", {item(skiing, 1, now), item(skiing, 2, now + 1)}, {}, {}, {"2:2"}},
        SelectionCase{"blockedWithEndedConstruction",
                      {constructionItem(1, now - 1), item(skiing, 2, now + 50)},
                      true,
                      {},
                      {}},
        SelectionCase{"notBlockedDropsConstruction",
                      {constructionItem(1, now + 10), item(island, 2, now + 50)},
                      false,
                      {},
                      {"3:2"}},
        SelectionCase{"activeConstructionAlone",
                      {item(skiing, 1, now + 10), constructionItem(2, now + 500), item(skiing, 3, now + 5)},
                      {},
                      {},
                      {"5:2"}},
        SelectionCase{"chapterThreeNotDisplayable",
                      {item(skiing, 1, now + 10), badConstruction(3, 1), item(skiing, 3, now + 5)},
                      {},
                      {},
                      {"2:3", "2:1"}},
        SelectionCase{"completedEqualsTotalNotDisplayable",
                      {item(skiing, 1, now + 10), badConstruction(1, 40), item(skiing, 3, now + 5)},
                      {},
                      {},
                      {"2:3", "2:1"}},
        SelectionCase{"firstConstructionWhateverEnds",
                      {constructionItem(1, now + 900), constructionItem(2, now + 5)},
                      {},
                      {},
                      {"5:1"}},
        SelectionCase{"monthlyAfterLongerRace",
                      {monthlyItem(1, now + 300), item(skiing, 2, now + 7200)},
                      {},
                      {},
                      {"2:2", "4:1"}},
        SelectionCase{"sameEndSkiingFirst",
                      {item(island, 1, now + 60), item(skiing, 2, now + 60)},
                      {},
                      {},
                      {"2:2", "3:1"}},
        SelectionCase{"sameEndPrimaryFirst",
                      {item(skiing, 2, now + 60), item(island, 1, now + 60)},
                      {},
                      "3:1",
                      {"3:1", "2:2"}},
        SelectionCase{"primaryMatchingNothing",
                      {item(island, 1, now + 60), item(skiing, 2, now + 60)},
                      {},
                      "2:99",
                      {"2:2", "3:1"}},
        SelectionCase{"primaryWrittenOtherwiseMatchesNothing",
                      {item(island, 1, now + 60), item(skiing, 2, now + 60), item(island, 3, now + 60)},
                      {},
                      "03:1",
                      {"2:2", "3:1", "3:3"}},
        SelectionCase{"primaryWithTrailingTextMatchesNothing",
                      {item(island, 1, now + 60), item(skiing, 2, now + 60)},
                      {},
                      "3:1 ",
                      {"2:2", "3:1"}},
        SelectionCase{"manyItemsKeepTheirOrderAmongEquals",
                      manyEndingTogether(),
                      {},
                      "3:4",
                      manyEndingTogetherInOrder()},
        SelectionCase{"duplicatesStayInResolvedOrder",
                      {item(skiing, 4, now + 60, 1), item(skiing, 4, now + 60, 2)},
                      {},
                      {},
                      {"2:4", "2:4"}},
        SelectionCase{"monthlyBadPayloadsDropped",
                      {monthlyItem(1, now + 60, monthly("s", "m", 3, 0)),
                       monthlyItem(2, now + 60, monthly("s", "m", 0, 5)),
                       monthlyItem(3, now + 60, monthly("", "m", 3, 5)),
                       item(VelmoriaActivityKind::monthlyRanking, 4, now + 60), item(skiing, 5, now + 60)},
                      {},
                      {},
                      {"2:5"}},
        SelectionCase{"monthliesSortedAmongThemselves",
                      {monthlyItem(1, now + 90), item(island, 2, now + 9000), monthlyItem(3, now + 30)},
                      {},
                      {},
                      {"3:2", "4:3", "4:1"}}),
    [](const auto& info) { return info.param.name; });

TEST(DisplayOrder, IsAStrictOrder) {
    auto a = item(skiing, 1, 10);
    EXPECT_FALSE(displayOrder(a, a, std::nullopt));
    EXPECT_FALSE(displayOrder(a, a, std::string("2:1")));
    auto b = item(skiing, 1, 10);
    EXPECT_FALSE(displayOrder(a, b, std::string("2:1")));
    EXPECT_FALSE(displayOrder(b, a, std::string("2:1")));
}

}  // namespace
}  // namespace velmoria
