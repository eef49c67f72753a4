/*
 * Decodes activity records from JSON texts and compares the outcome with tables of expected
 * values, error kinds and error paths, then checks encoding, derived values, equality and hashing.
 * The item texts run twice, alone and wrapped in a snapshot, because a snapshot drops elements
 * whose integer kind has no case, while a lone item and the companion list in the attributes
 * reject them. Several tables and texts are also read by DocumentCases objects during static
 * initialisation, before a test runs, so they are defined above those objects.
 */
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

// One row of the item table. The name becomes part of the GoogleTest test name, so it must be
// unique in the table and hold nothing but letters, digits or underscores.
struct ItemCase {
    const char* name;
    const char* json;
    std::optional<DecodingErrorKind> error;  // none: decodes
    // Counted from the item itself, such as monthly.updatedAt, and not looked at when the row
    // decodes. Failing rows dereference it, so it may be empty but not null.
    const char* path;
    // The rows for kinds 1 and 6 set this. The row for 1e400 leaves it false: a number that cannot
    // be read as an integer fails the state too instead of being passed over.
    bool skippedInState = false;  // a kind with no case is passed over inside a content state
};

class ItemDecoding : public testing::TestWithParam<ItemCase> {};

// A row ends in one of three ways: both decodes succeed with equal items, the item fails but the
// state drops it and succeeds, or both fail with the same kind and matching paths.
TEST_P(ItemDecoding, StrictMembersAndPayloads) {
    const auto& c = GetParam();
    // Each case runs at the top and nested inside a content state, where the path gains a prefix.
    auto top = json::decode<VelmoriaActivityItem>(c.json);
    // The text is pasted in as the only array element, so each row must hold exactly one complete
    // JSON value; a trailing comma or second value would change what the nested decode sees.
    auto nested = json::decode<VelmoriaActivitySnapshot>(std::string(R"({"items": [)") + c.json + "]}");
    if (!c.error) {
        ASSERT_TRUE(top.ok()) << top.error().describe();
        ASSERT_TRUE(nested.ok()) << nested.error().describe();
        EXPECT_EQ(nested.value().items.at(0), top.value());
        return;
    }
    // ASSERT rather than EXPECT, because the lines after it read error(), which is meaningful only
    // after a failed decode.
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
    // The dot is added only when the item path is not empty. With monthly.updatedAt the result is
    // items[0].monthly.updatedAt; a failure at the item itself would give plain items[0].
    EXPECT_EQ(nested.error().path, std::string("items[0]") + (*c.path ? "." : "") + c.path);
}

// The number 4 written as a string. It stays out of the table because it has a test of its own,
// and itemTexts() appends it so that the document list still contains it.
const char* const kStringKind = R"({"kind": "4", "roundId": 7, "endsAt": 90, "value": 0, "target": 0})";

// A macro, so that the compiler can join it to the neighbouring raw literals. It has no braces and
// no trailing comma, and it leaves out updatedAt: one user relies on that absence, another adds
// its own comma and a wrong updatedAt.
#define MONTHLY_FIELDS \
    R"("scope": "s", "month": "2026-12", "season": 1, "rank": 7, "score": 10, "previousRank": 6, "previousScore": 11, "nextRank": 8, "nextScore": 9)"

// Integers may be spelled 2.0, 7e0 or -0.0, but 4.5 and 9223372036854775808, one above the largest
// 64-bit value, are dataCorrupted. An absent member gives keyNotFound and a null one
// valueNotFound, except that a null monthly counts as absent. When several members are wrong,
// member order decides and not text order: in declarationOrderWins the bad target is written
// first, yet roundId is reported. In monthlyLookalikeIgnored the {} would fail for its missing
// members if monthlx were taken for monthly.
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
             DecodingErrorKind::typeMismatch, "roundId"},
    // Names of a member's length that share its first bytes, or one byte more or less, are other
    // members: the real one is missing.
    ItemCase{"kindLookalike", R"({"kinx": 2, "roundId": 7, "endsAt": 90, "value": 0, "target": 0})",
             DecodingErrorKind::keyNotFound, "kind"},
    ItemCase{"roundIdLookalike", R"({"kind": 2, "roundIe": 7, "endsAt": 90, "value": 0, "target": 0})",
             DecodingErrorKind::keyNotFound, "roundId"},
    ItemCase{"endsAtLonger", R"({"kind": 2, "roundId": 7, "endsAtt": 90, "value": 0, "target": 0})",
             DecodingErrorKind::keyNotFound, "endsAt"},
    ItemCase{"targetShorter", R"({"kind": 2, "roundId": 7, "endsAt": 90, "value": 0, "targe": 0})",
             DecodingErrorKind::keyNotFound, "target"},
    ItemCase{"monthlyLookalikeIgnored",
             R"({"kind": 4, "roundId": 7, "endsAt": 90, "value": 0, "target": 0, "monthlx": {}})",
             {},
             ""},
    // Escapes spell the same name.
    ItemCase{"escapedNames",
             R"({"ki\u006ed": 2, "round\u0049d": 7, "endsAt": 90, "value": 0, "target": 0})",
             {},
             ""},
    ItemCase{"kindLast", R"({"roundId": 7, "endsAt": 90, "value": 0, "target": 0, "kind": 3})", {}, ""},
    ItemCase{"kindNull", R"({"kind": null, "roundId": 7, "endsAt": 90, "value": 0, "target": 0})",
             DecodingErrorKind::valueNotFound, "kind"},
    ItemCase{"kindHuge", R"({"kind": 1e400, "roundId": 7, "endsAt": 90, "value": 0, "target": 0})",
             DecodingErrorKind::dataCorrupted, "kind"},
    ItemCase{"kindFirstLaterMemberFails",
             R"({"kind": 3, "roundId": 7, "endsAt": 90, "value": "0", "target": 0})",
             DecodingErrorKind::typeMismatch, "value"},
    ItemCase{
        "constructionDeepFraction",
        R"({"kind": 5, "roundId": 7, "endsAt": 90, "value": 0, "target": 0, "construction": {"scope": "s", "chapter": 1, "template": 1, "completed": 1, "total": 2, "stars": 3, "nextCost": 2.5, "nextTask": "t"}})",
        DecodingErrorKind::dataCorrupted, "construction.nextCost"}};

// Gathers decoding and failing texts alike, without their expected results, in table order with
// the string kind last.
std::vector<std::string> itemTexts() {
    std::vector<std::string> texts;
    for (const auto& c : kItemCases) texts.push_back(c.json);
    texts.push_back(kStringKind);
    return texts;
}
// Built during static initialisation, which runs from top to bottom within a source file. It has
// to stay below kItemCases and kStringKind, or itemTexts() could read them before they are set up.
const fixtures::DocumentCases kItemDocuments("item", "ItemDecoding", itemTexts());

// The lambda replaces GoogleTest's numeric suffix with the row name, giving for example
// Cases/ItemDecoding.StrictMembersAndPayloads/minimal, so a single row can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Cases, ItemDecoding, testing::ValuesIn(kItemCases),
                         [](const auto& info) { return info.param.name; });

// A wrong type is a different error from a number without a case: "4" gives typeMismatch where 6
// gives dataCorrupted. The difference matters in a state, where only the latter is skipped.
TEST(ActivityKind, StringKindFailsTheItem) {
    auto item = json::decode<VelmoriaActivityItem>(kStringKind);
    ASSERT_FALSE(item.ok());
    EXPECT_EQ(item.error().kind, DecodingErrorKind::typeMismatch);
    EXPECT_EQ(item.error().path, "kind");
}

// Pins the exact text: members in declaration order, no spaces, the kind as its number, and empty
// optionals left out instead of written as null.
TEST(ActivityItem, EncodesDeclaredMembersOnlyAndRoundTrips) {
    VelmoriaActivityItem item{VelmoriaActivityKind::monthlyRanking, 7, 90, 0, 0, std::nullopt, std::nullopt};
    EXPECT_EQ(json::encode(item), R"({"kind":4,"roundId":7,"endsAt":90,"value":0,"target":0})");
    // The item keeps the kind monthlyRanking while it carries a construction, so the round trip
    // also shows that a payload is coded by its presence and not by the kind.
    item.construction = VelmoriaConstruction{"c", 1, 146, 3, 10, 5, 8, "Roof"};
    auto back = json::decode<VelmoriaActivityItem>(json::encode(item));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), item);
}

// The key is the kind's number, a colon and the round in decimal, so kind 2 with round 12 gives
// 2:12. A negative round keeps its sign after the colon.
TEST(ActivityItem, ItemKeyAndEndDate) {
    VelmoriaActivityItem item{VelmoriaActivityKind::skiingRace, 12, 1700000000, 0, 0, {}, {}};
    EXPECT_EQ(item.itemKey(), "2:12");
    item.roundId = -3;
    EXPECT_EQ(item.itemKey(), "2:-3");
    // The smallest value has no positive counterpart in 64 bits, so formatting by negating first
    // would overflow. It also needs the most room: 22 characters with the prefix and sign.
    item.roundId = INT64_MIN;
    EXPECT_EQ(item.itemKey(), "2:-9223372036854775808");
    item.kind = VelmoriaActivityKind::earlyConstruction;
    item.roundId = INT64_MAX;
    EXPECT_EQ(item.itemKey(), "5:9223372036854775807");
    // endsAt is taken as whole seconds since 1970. Changing the kind and round above must not have
    // moved it.
    EXPECT_EQ(item.endDate().secondsSince1970, 1700000000.0);
}

// Progress is completed divided by total without clamping, so 5 of 4 is 1.25 and -3 of 40 is
// -0.075; a total of zero or less gives 0 instead of a division. Ready means stars reach nextCost,
// equality included. The missing stars are the difference, never below zero: 10 - 3 = 7, while 20
// stars against a cost of 10 leave 0.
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
        // Values such as 0.3 and -0.075 have no exact binary form, so the comparison allows
        // GoogleTest's few units in the last place.
        EXPECT_DOUBLE_EQ(construction.progress(), c.progress);
        EXPECT_EQ(construction.isReady(), c.ready);
        EXPECT_EQ(construction.missingStars(), c.missing);
    }
}

// A neighbour is shown when its rank lies in 1 to 100 and it can exist on that side. Rank 1 has no
// previous one even with previousRank 5, while 0 and 101 count as no neighbour. With rank 99 both
// 98 and 100 are shown; with rank 100 the next, 101, is not.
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

// The three middle elements have kinds without a case: above, at and below zero. They lack the
// required members as well, so they can be skipped only if the kind is judged before the other
// members are demanded.
const char* const kSkippingState = R"({"items": [
        {"kind": 2, "roundId": 1, "endsAt": 10, "value": 0, "target": 1},
        {"kind": 9},
        {"kind": 0, "whatever": [1, 2]},
        {"kind": -1},
        {"kind": 3, "roundId": 2, "endsAt": 20, "value": 0, "target": 1}]})";
// Holds the same {"kind": 9} element that the state above passes over, this time in the companion
// list, where it must fail.
const char* const kUnknownCompanion = R"({"game": "g", "initialCompanions": [{"kind": 9}]})";

// Five elements go in and two come out in their original order, so the element written at index 4
// ends up at index 1. The attributes decode then shows that this leniency does not extend to
// initialCompanions.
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

// In the second text the kind is also a string, which alone would be a typeMismatch, yet the
// syntax error must be the one reported. The last text puts the broken member outside the items,
// under a name the snapshot does not know.
TEST(ActivitySnapshot, SyntaxErrorsInItemsComeFirstWhateverTheKind) {
    for (const char* text : kSyntaxErrorStates) {
        auto state = json::decode<VelmoriaActivitySnapshot>(text);
        ASSERT_FALSE(state.ok()) << text;
        EXPECT_EQ(state.error().kind, DecodingErrorKind::syntaxError) << text;
    }
}

// One failing document with its expected error. The path starts at the document root, and an empty
// path means the root value itself has the wrong type.
struct StateFailure {
    const char* json;
    DecodingErrorKind kind;
    const char* path;
};
// Only an integer kind without a case lets an element be skipped: a bare 5, an object with no kind
// and a string kind all fail the state. items is required even though it may be empty, and a
// boolean member does not accept the number 1.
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
    // A later member that failed first stays the failure: a skipped element, whatever it holds,
    // leaves no failure of its own.
    {R"({"monthlyScope": 5, "items": [{"roundId": "x", "kind": 9}]})", DecodingErrorKind::typeMismatch,
     "monthlyScope"},
    {R"({"rankPush": 1, "items": [{"value": null, "monthly": [], "kind": 0}, {"kind": 7}]})",
     DecodingErrorKind::typeMismatch, "rankPush"},
};

// Each message carries the document, since the rows have no names. An ASSERT that fails leaves the
// whole test, so the rows after a document that wrongly decodes are not tried.
TEST(ActivitySnapshot, Failures) {
    for (const auto& c : kStateFailures) {
        auto state = json::decode<VelmoriaActivitySnapshot>(c.json);
        ASSERT_FALSE(state.ok()) << c.json;
        EXPECT_EQ(state.error().kind, c.kind) << c.json;
        EXPECT_EQ(state.error().path, c.path) << c.json;
    }
}

// A failure deep inside a list keeps the whole path, the index counting skipped elements too.
const StateFailure kDeepFailures[] = {
    {R"({"items": [{"kind": 2, "roundId": 1, "endsAt": 1, "value": 0, "target": 0}, {"kind": 9},
        {"kind": 4, "roundId": 2, "endsAt": 1, "value": 0, "target": 0, "monthly": {)" MONTHLY_FIELDS
     R"(, "updatedAt": "now"}}]})",
     DecodingErrorKind::typeMismatch, "items[2].monthly.updatedAt"},
    {R"({"items": [{"kind": 7, "x": [1, {"y": 2}]}, {"kind": 5, "roundId": 2, "endsAt": 1, "value": 0,
        "target": 0, "construction": {"scope": "s", "chapter": 1, "template": 1, "completed": 1, "total": 2,
        "stars": 3, "nextCost": 2, "nextTask": null}}]})",
     DecodingErrorKind::valueNotFound, "items[1].construction.nextTask"},
    {R"({"items": [{"kind": 3, "roundId": 1, "endsAt": 1, "value": 0, "target": 0, "monthly": []}]})",
     DecodingErrorKind::typeMismatch, "items[0].monthly"},
};

TEST(ActivitySnapshot, FailuresDeepInTheListKeepTheirPath) {
    for (const auto& c : kDeepFailures) {
        auto state = json::decode<VelmoriaActivitySnapshot>(c.json);
        ASSERT_FALSE(state.ok()) << c.json;
        EXPECT_EQ(state.error().kind, c.kind) << c.json;
        EXPECT_EQ(state.error().path, c.path) << c.json;
    }
    // In the first row 1 passes and 2.5 is refused, hence the zero-based index 1. In the second
    // the monthly record also lacks members after rank, but the string rank comes earlier in
    // member order and is the one reported.
    struct {
        const char* json;
        DecodingErrorKind kind;
        const char* path;
    } attributes[] = {
        {R"({"game": "g", "rankBinding": {"scope": "s", "month": "m", "season": 1, "companionEnds": [1, 2.5]}})",
         DecodingErrorKind::dataCorrupted, "rankBinding.companionEnds[1]"},
        {R"({"game": "g", "initialCompanions": [{"kind": 2, "roundId": 1, "endsAt": 1, "value": 0, "target": 0},
            {"kind": 4, "roundId": 2, "endsAt": 1, "value": 0, "target": 0, "monthly": {"scope": "s",
            "month": "m", "season": 1, "rank": "7"}}]})",
         DecodingErrorKind::typeMismatch, "initialCompanions[1].monthly.rank"},
    };
    for (const auto& c : attributes) {
        auto decoded = json::decode<VelmoriaActivityAttributes>(c.json);
        ASSERT_FALSE(decoded.ok()) << c.json;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.json;
        EXPECT_EQ(decoded.error().path, c.path) << c.json;
    }
}

// Of repeated names the first counts, whatever the later one holds; for the kind this decides
// whether a content state skips the element.
TEST(ActivitySnapshot, FirstOfRepeatedMembersCounts) {
    // With kind 2 then 9 the element is kept as a skiing race; with 9 then 2 it is skipped,
    // although the second kind would be fine. Later duplicates of the wrong type, such as a string
    // or null round, must not cause a failure either.
    struct {
        const char* element;
        std::optional<VelmoriaActivityKind> kind;  // none: skipped
        // Filler in the row that is skipped: the loop moves on before comparing it.
        std::int64_t roundId;
    } cases[] = {
        {R"({"kind": 2, "kind": 9, "roundId": 1, "endsAt": 1, "value": 0, "target": 0})",
         VelmoriaActivityKind::skiingRace, 1},
        {R"({"kind": 2, "kind": "x", "roundId": 1, "endsAt": 1, "value": 0, "target": 0})",
         VelmoriaActivityKind::skiingRace, 1},
        {R"({"kind": 9, "kind": 2, "roundId": 1, "endsAt": 1, "value": 0, "target": 0})", std::nullopt, 0},
        {R"({"roundId": 4, "kind": 3, "roundId": "x", "kind": 9, "endsAt": 1, "value": 0, "target": 0})",
         VelmoriaActivityKind::islandQuest, 4},
        {R"({"kind": 5, "roundId": 6, "roundId": null, "endsAt": 1, "value": 0, "target": 0})",
         VelmoriaActivityKind::earlyConstruction, 6},
    };
    for (const auto& c : cases) {
        auto state = json::decode<VelmoriaActivitySnapshot>(std::string(R"({"items": [)") + c.element + "]}");
        ASSERT_TRUE(state.ok()) << c.element << ": " << state.error().describe();
        if (!c.kind) {
            EXPECT_TRUE(state.value().items.empty()) << c.element;
            continue;
        }
        ASSERT_EQ(state.value().items.size(), 1u) << c.element;
        EXPECT_EQ(state.value().items[0].kind, *c.kind) << c.element;
        EXPECT_EQ(state.value().items[0].roundId, c.roundId) << c.element;
    }
    // A repeated name whose first value is wrong fails, though the second would do.
    auto bad = json::decode<VelmoriaActivitySnapshot>(
        R"({"items": [{"kind": 2, "roundId": "x", "roundId": 1, "endsAt": 1, "value": 0, "target": 0}]})");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, DecodingErrorKind::typeMismatch);
    EXPECT_EQ(bad.error().path, "items[0].roundId");
}

const char* const kNullRankPush = R"({"items": [], "rankPush": null})";
// Sets the optional members and adds an element of kind 7, which has no case, so the decoded state
// holds one item fewer than the text.
const char* const kFullState =
    R"({"items": [{"kind": 2, "roundId": 1, "endsAt": 10, "value": 0, "target": 1}, {"kind": 7}],
            "monthlyScope": "m", "monthlyStatus": 1, "earlyConstructionBlocked": false, "constructionScope": "c",
            "monthlyObservedAt": 5, "rankPush": true})";

// A null optional decodes to the same value as a missing one, so the first state equals a default
// snapshot. Encoding it writes the empty items list but no rankPush.
TEST(ActivitySnapshot, OptionalsAbsentWhenMissingOrNullAndRoundTrip) {
    auto state = json::decode<VelmoriaActivitySnapshot>(kNullRankPush);
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state.value(), VelmoriaActivitySnapshot{});
    EXPECT_EQ(json::encode(state.value()), R"({"items":[]})");

    auto full = json::decode<VelmoriaActivitySnapshot>(kFullState);
    ASSERT_TRUE(full.ok());
    // The round trip compares decoded values, not texts: the skipped kind 7 element is gone after
    // the first decode and cannot reappear in the encoded form.
    auto again = json::decode<VelmoriaActivitySnapshot>(json::encode(full.value()));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), full.value());
    EXPECT_EQ(again.value().items.size(), 1u);
    EXPECT_EQ(again.value().hashValue(), full.value().hashValue());
}

const char* const kBareAttributes = R"({"game": "velmoria"})";
// rankBinding itself may be missing, but once it is present companionEnds is required, if only as
// an empty array.
const char* const kBindingWithoutEnds =
    R"({"game": "g", "rankBinding": {"scope": "s", "month": "m", "season": 1}})";
const char* const kBindingWithEmptyEnds =
    R"({"game": "g", "rankBinding": {"scope": "s", "month": "m", "season": 1, "companionEnds": []}})";

// Mixes texts that decode with texts that fail. The tables it loops over have to be defined above
// kStateDocuments, which calls it during static initialisation.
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

// Both members are string maps written as JSON objects. Empty maps are encoded as {} and not left
// out, and an error inside a map carries the key in its path, as in rounds.x.
TEST(ActivityPublications, CodingAndEquality) {
    auto empty = json::decode<VelmoriaActivityPublications>(R"({"rounds": {}, "visibleRounds": {}})");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(json::encode(empty.value()), R"({"rounds":{},"visibleRounds":{}})");

    // The two texts differ only in the order of their keys, which must not affect equality.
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

// Equal items must give equal hashes, or hashed containers would lose them. The second half
// changes target alone, so both the comparison and the hash have to take that member into account.
TEST(Records, EqualValuesHashEqually) {
    VelmoriaActivityItem a{VelmoriaActivityKind::islandQuest, 5, 100, 1, 2, std::nullopt, std::nullopt};
    VelmoriaActivityItem b = a;
    EXPECT_EQ(a.hashValue(), b.hashValue());
    b.target = 3;
    EXPECT_NE(a, b);
    // A hash does not promise different results for different values. This holds for these two
    // items, so a changed hash function could collide here without breaking the rule for equal
    // ones.
    std::unordered_set<std::size_t> hashes{a.hashValue(), b.hashValue()};
    EXPECT_EQ(hashes.size(), 2u);
}

}  // namespace
}  // namespace velmoria
