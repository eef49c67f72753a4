#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "model/activity_attributes.hpp"
#include "model/activity_publications.hpp"
#include "model/activity_snapshot.hpp"
#include "support/document_cases.hpp"

namespace velmoria {
namespace {

using json::DecodingErrorKind;

struct ItemCase {
    const char* name;
    const char* json;
    std::optional<DecodingErrorKind> error;  // none: decodes
    const char* path;
    bool skippedInState = false;  // a kind with no case is passed over inside a content state
};

class ItemDecoding : public testing::TestWithParam<ItemCase> {};

TEST_P(ItemDecoding, StrictMembersAndPayloads) {
    const auto& c = GetParam();
    // Each case runs at the top and nested inside a content state, where the path gains a prefix.
    auto top = json::decode<VelmoriaActivityItem>(c.json);
    auto nested = json::decode<VelmoriaActivitySnapshot>(std::string(R"({"items": [)") + c.json + "]}");
    if (!c.error) {
        ASSERT_TRUE(top.ok()) << top.error().describe();
        ASSERT_TRUE(nested.ok()) << nested.error().describe();
        EXPECT_EQ(nested.value().items.at(0), top.value());
        return;
    }
    ASSERT_FALSE(top.ok());
    EXPECT_EQ(top.error().kind, *c.error);
    EXPECT_EQ(top.error().path, c.path);
    if (c.skippedInState) {
        ASSERT_TRUE(nested.ok());
        EXPECT_TRUE(nested.value().items.empty());
        return;
    }
    ASSERT_FALSE(nested.ok());
    EXPECT_EQ(nested.error().kind, *c.error);
    EXPECT_EQ(nested.error().path, std::string("items[0]") + (*c.path ? "." : "") + c.path);
}

const char* const kStringKind = R"({"kind": "4", "roundId": 7, "endsAt": 90, "value": 0, "target": 0})";

#define MONTHLY_FIELDS \
    R"("scope": "s", "month": "2026-12", "season": 1, "rank": 7, "score": 10, "previousRank": 6, "previousScore": 11, "nextRank": 8, "nextScore": 9)"

const ItemCase kItemCases[] = {
    ItemCase{"minimal", R"({"kind": 4, "roundId": 7, "endsAt": 90, "value": 0, "target": 0})", {}, ""},
    ItemCase{"nullPayload",
             R"({"kind": 4, "roundId": 7, "endsAt": 90, "value": 0, "target": 0, "monthly": null})",
             {},
             ""},
    ItemCase{"integralFloat",
             R"({"kind": 2.0, "roundId": 7e0, "endsAt": 90, "value": -0.0, "target": 0})",
             {},
             ""},
    ItemCase{"kindOne", R"({"kind": 1, "roundId": 7, "endsAt": 90, "value": 0, "target": 0})",
             DecodingErrorKind::dataCorrupted, "kind", true},
    ItemCase{"kindSix", R"({"kind": 6, "roundId": 7, "endsAt": 90, "value": 0, "target": 0})",
             DecodingErrorKind::dataCorrupted, "kind", true},
    ItemCase{"fractionalEnd", R"({"kind": 2, "roundId": 7, "endsAt": 4.5, "value": 0, "target": 0})",
             DecodingErrorKind::dataCorrupted, "endsAt"},
    ItemCase{"hugeRound",
             R"({"kind": 2, "roundId": 9223372036854775808, "endsAt": 1, "value": 0, "target": 0})",
             DecodingErrorKind::dataCorrupted, "roundId"},
    ItemCase{"missingTarget", R"({"kind": 2, "roundId": 7, "endsAt": 90, "value": 0})",
             DecodingErrorKind::keyNotFound, "target"},
    ItemCase{"nullValue", R"({"kind": 2, "roundId": 7, "endsAt": 90, "value": null, "target": 0})",
             DecodingErrorKind::valueNotFound, "value"},
    ItemCase{"monthlyWithoutUpdatedAt",
             R"({"kind": 4, "roundId": 7, "endsAt": 90, "value": 0, "target": 0, "monthly": {)" MONTHLY_FIELDS
             "}}",
             DecodingErrorKind::keyNotFound, "monthly.updatedAt"},
    ItemCase{
        "constructionScopeNumber",
        R"({"kind": 5, "roundId": 7, "endsAt": 90, "value": 0, "target": 0, "construction": {"scope": 1}})",
        DecodingErrorKind::typeMismatch, "construction.scope"},
    ItemCase{"declarationOrderWins",
             R"({"target": "x", "roundId": true, "kind": 2, "endsAt": 1, "value": 0})",
             DecodingErrorKind::typeMismatch, "roundId"}};

std::vector<std::string> itemTexts() {
    std::vector<std::string> texts;
    for (const auto& c : kItemCases) texts.push_back(c.json);
    texts.push_back(kStringKind);
    return texts;
}
const fixtures::DocumentCases kItemDocuments("item", "ItemDecoding", itemTexts());

INSTANTIATE_TEST_SUITE_P(Cases, ItemDecoding, testing::ValuesIn(kItemCases),
                         [](const auto& info) { return info.param.name; });

TEST(ActivityKind, StringKindFailsTheItem) {
    auto item = json::decode<VelmoriaActivityItem>(kStringKind);
    ASSERT_FALSE(item.ok());
    EXPECT_EQ(item.error().kind, DecodingErrorKind::typeMismatch);
    EXPECT_EQ(item.error().path, "kind");
}

TEST(ActivityItem, EncodesDeclaredMembersOnlyAndRoundTrips) {
    VelmoriaActivityItem item{VelmoriaActivityKind::monthlyRanking, 7, 90, 0, 0, std::nullopt, std::nullopt};
    EXPECT_EQ(json::encode(item), R"({"kind":4,"roundId":7,"endsAt":90,"value":0,"target":0})");
    item.construction = VelmoriaConstruction{"c", 1, 146, 3, 10, 5, 8, "Roof"};
    auto back = json::decode<VelmoriaActivityItem>(json::encode(item));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), item);
}

TEST(ActivityItem, ItemKeyAndEndDate) {
    VelmoriaActivityItem item{VelmoriaActivityKind::skiingRace, 12, 1700000000, 0, 0, {}, {}};
    EXPECT_EQ(item.itemKey(), "2:12");
    item.roundId = -3;
    EXPECT_EQ(item.itemKey(), "2:-3");
    EXPECT_EQ(item.endDate().secondsSince1970, 1700000000.0);
}

TEST(Construction, DerivedValues) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct {
        std::int64_t completed, total, stars, nextCost;
        double progress;
        bool ready;
        std::int64_t missing;
    } cases[] = {
        {0, 0, 0, 0, 0.0, true, 0},
        {5, 4, 3, 10, 1.25, false, 7},
        {12, 40, 10, 10, 0.3, true, 0},
        {-3, 40, 9, 10, -0.075, false, 1},
        {1, -5, 20, 10, 0.0, true, 0},
        {0, 1, min, max, 0.0, false, max},  // the difference overflows: saturate
        {0, 1, max, min, 0.0, true, 0},
    };
    for (const auto& c : cases) {
        VelmoriaConstruction construction{"s", 1, 146, c.completed, c.total, c.stars, c.nextCost, ""};
        EXPECT_DOUBLE_EQ(construction.progress(), c.progress);
        EXPECT_EQ(construction.isReady(), c.ready);
        EXPECT_EQ(construction.missingStars(), c.missing);
    }
}

TEST(MonthlyRanking, NeighbourVisibility) {
    struct {
        std::int64_t rank, previousRank, nextRank;
        bool hasPrevious, hasNext;
    } cases[] = {
        {1, 5, 2, false, true},     {2, 1, 3, true, true},     {50, 0, 51, false, true},
        {50, 101, 51, false, true}, {99, 98, 100, true, true}, {100, 99, 101, true, false},
        {42, 41, 0, true, false},
    };
    for (const auto& c : cases) {
        VelmoriaMonthlyRanking m{"s", "m", 1, c.rank, 0, c.previousRank, 0, c.nextRank, 0, 0};
        EXPECT_EQ(m.hasPrevious(), c.hasPrevious) << c.rank << " " << c.previousRank;
        EXPECT_EQ(m.hasNext(), c.hasNext) << c.rank << " " << c.nextRank;
    }
}

const char* const kSkippingState = R"({"items": [
        {"kind": 2, "roundId": 1, "endsAt": 10, "value": 0, "target": 1},
        {"kind": 9},
        {"kind": 0, "whatever": [1, 2]},
        {"kind": -1},
        {"kind": 3, "roundId": 2, "endsAt": 20, "value": 0, "target": 1}]})";
const char* const kUnknownCompanion = R"({"game": "g", "initialCompanions": [{"kind": 9}]})";

TEST(ActivitySnapshot, SkipsUnknownKindsOnlyInItems) {
    auto state = json::decode<VelmoriaActivitySnapshot>(kSkippingState);
    ASSERT_TRUE(state.ok()) << state.error().describe();
    ASSERT_EQ(state.value().items.size(), 2u);
    EXPECT_EQ(state.value().items[0].itemKey(), "2:1");
    EXPECT_EQ(state.value().items[1].itemKey(), "3:2");

    auto attributes = json::decode<VelmoriaActivityAttributes>(kUnknownCompanion);
    ASSERT_FALSE(attributes.ok());
    EXPECT_EQ(attributes.error().path, "initialCompanions[0].kind");
}

// Skipped for its kind, failing at its kind, or read in full, an element is checked to its end:
// here a string followed by ':' and one '}' too many, which stepping over the string would hide.
const char* const kSyntaxErrorStates[] = {
    R"({"items": [{"kind": 9, "x": "y": 1}}], "z": true})",
    R"({"items": [{"kind": "2": 1}}], "z": true})",
    R"({"items": [{"x": "y": 1, "kind": 2}}], "z": true})",
    R"({"items": [{"kind": 2, "roundId": 1, "endsAt": 1, "value": 0, "target": 0, "x": "y": 1}}], "z": true})",
    R"({"items": [], "z": {"x": "y": 1}}, "w": true})",
};

TEST(ActivitySnapshot, SyntaxErrorsInItemsComeFirstWhateverTheKind) {
    for (const char* text : kSyntaxErrorStates) {
        auto state = json::decode<VelmoriaActivitySnapshot>(text);
        ASSERT_FALSE(state.ok()) << text;
        EXPECT_EQ(state.error().kind, DecodingErrorKind::syntaxError) << text;
    }
}

struct StateFailure {
    const char* json;
    DecodingErrorKind kind;
    const char* path;
};
const StateFailure kStateFailures[] = {
    {R"({})", DecodingErrorKind::keyNotFound, "items"},
    {R"({"items": null})", DecodingErrorKind::valueNotFound, "items"},
    {R"({"items": {}})", DecodingErrorKind::typeMismatch, "items"},
    {R"({"items": [5]})", DecodingErrorKind::typeMismatch, "items[0]"},
    {R"({"items": [{"roundId": 1}]})", DecodingErrorKind::keyNotFound, "items[0].kind"},
    {R"({"items": [{"kind": "2"}]})", DecodingErrorKind::typeMismatch, "items[0].kind"},
    {R"({"items": [{"kind": 2, "endsAt": 1, "value": 0, "target": 0}]})", DecodingErrorKind::keyNotFound,
     "items[0].roundId"},
    {R"({"items": [], "rankPush": 1})", DecodingErrorKind::typeMismatch, "rankPush"},
    {R"({"items": [], "monthlyStatus": 1.5})", DecodingErrorKind::dataCorrupted, "monthlyStatus"},
    {R"([])", DecodingErrorKind::typeMismatch, ""},
};

TEST(ActivitySnapshot, Failures) {
    for (const auto& c : kStateFailures) {
        auto state = json::decode<VelmoriaActivitySnapshot>(c.json);
        ASSERT_FALSE(state.ok()) << c.json;
        EXPECT_EQ(state.error().kind, c.kind) << c.json;
        EXPECT_EQ(state.error().path, c.path) << c.json;
    }
}

const char* const kNullRankPush = R"({"items": [], "rankPush": null})";
const char* const kFullState =
    R"({"items": [{"kind": 2, "roundId": 1, "endsAt": 10, "value": 0, "target": 1}, {"kind": 7}],
            "monthlyScope": "m", "monthlyStatus": 1, "earlyConstructionBlocked": false, "constructionScope": "c",
            "monthlyObservedAt": 5, "rankPush": true})";

TEST(ActivitySnapshot, OptionalsAbsentWhenMissingOrNullAndRoundTrip) {
    auto state = json::decode<VelmoriaActivitySnapshot>(kNullRankPush);
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state.value(), VelmoriaActivitySnapshot{});
    EXPECT_EQ(json::encode(state.value()), R"({"items":[]})");

    auto full = json::decode<VelmoriaActivitySnapshot>(kFullState);
    ASSERT_TRUE(full.ok());
    auto again = json::decode<VelmoriaActivitySnapshot>(json::encode(full.value()));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), full.value());
    EXPECT_EQ(again.value().items.size(), 1u);
    EXPECT_EQ(again.value().hashValue(), full.value().hashValue());
}

const char* const kBareAttributes = R"({"game": "velmoria"})";
const char* const kBindingWithoutEnds =
    R"({"game": "g", "rankBinding": {"scope": "s", "month": "m", "season": 1}})";
const char* const kBindingWithEmptyEnds =
    R"({"game": "g", "rankBinding": {"scope": "s", "month": "m", "season": 1, "companionEnds": []}})";

std::vector<std::string> stateTexts() {
    std::vector<std::string> texts{kSkippingState, kNullRankPush, kFullState};
    for (const char* text : kSyntaxErrorStates) texts.push_back(text);
    for (const auto& c : kStateFailures) texts.push_back(c.json);
    return texts;
}
const fixtures::DocumentCases kStateDocuments("content-state", "ActivitySnapshot", stateTexts());
const fixtures::DocumentCases kAttributeDocuments("attributes", "ActivityAttributes",
                                                  {kUnknownCompanion, kBareAttributes, kBindingWithoutEnds,
                                                   kBindingWithEmptyEnds});

TEST(ActivityAttributes, BindingAndCompanions) {
    auto bare = json::decode<VelmoriaActivityAttributes>(kBareAttributes);
    ASSERT_TRUE(bare.ok());
    EXPECT_FALSE(bare.value().rankBinding.has_value());
    EXPECT_FALSE(bare.value().initialCompanions.has_value());

    auto noEnds = json::decode<VelmoriaActivityAttributes>(kBindingWithoutEnds);
    ASSERT_FALSE(noEnds.ok());
    EXPECT_EQ(noEnds.error().path, "rankBinding.companionEnds");

    auto emptyEnds = json::decode<VelmoriaActivityAttributes>(kBindingWithEmptyEnds);
    EXPECT_TRUE(emptyEnds.ok());
}

TEST(ActivityPublications, CodingAndEquality) {
    auto empty = json::decode<VelmoriaActivityPublications>(R"({"rounds": {}, "visibleRounds": {}})");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(json::encode(empty.value()), R"({"rounds":{},"visibleRounds":{}})");

    auto a = json::decode<VelmoriaActivityPublications>(
        R"({"rounds": {"x": "1", "y": "2"}, "visibleRounds": {}})");
    auto b = json::decode<VelmoriaActivityPublications>(
        R"({"rounds": {"y": "2", "x": "1"}, "visibleRounds": {}})");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.value(), b.value());

    auto bad = json::decode<VelmoriaActivityPublications>(R"({"rounds": {"x": 1}, "visibleRounds": {}})");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().path, "rounds.x");
}

TEST(Records, EqualValuesHashEqually) {
    VelmoriaActivityItem a{VelmoriaActivityKind::islandQuest, 5, 100, 1, 2, std::nullopt, std::nullopt};
    VelmoriaActivityItem b = a;
    EXPECT_EQ(a.hashValue(), b.hashValue());
    b.target = 3;
    EXPECT_NE(a, b);
    std::unordered_set<std::size_t> hashes{a.hashValue(), b.hashValue()};
    EXPECT_EQ(hashes.size(), 2u);
}

}  // namespace
}  // namespace velmoria
