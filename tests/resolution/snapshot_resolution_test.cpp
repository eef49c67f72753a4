#include "resolution/snapshot_resolution.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/foundation/platform.hpp"
#include "resolution/activity_companions.hpp"
#include "support/document_cases.hpp"
#include "support/items.hpp"

namespace velmoria {
namespace {

using namespace velmoria::fixtures;

std::vector<std::string> keys(const std::vector<VelmoriaActivityItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.itemKey());
    return out;
}

VelmoriaRankBinding binding(std::int64_t season = 3) {
    return VelmoriaRankBinding{"ranking.eu", "2026-12", season, {}};
}

VelmoriaActivitySnapshot push(std::vector<VelmoriaActivityItem> items,
                              std::optional<std::string> scope = "ranking.eu",
                              std::optional<std::int64_t> status = 1) {
    VelmoriaActivitySnapshot s;
    s.items = std::move(items);
    s.monthlyScope = std::move(scope);
    s.monthlyStatus = status;
    s.earlyConstructionBlocked = false;
    s.constructionScope = "c";
    s.monthlyObservedAt = 77;
    s.rankPush = true;
    return s;
}

const std::vector<VelmoriaActivityItem> companions = {item(island, 1, 500), constructionItem(2, 600),
                                                      item(skiing, 3, 700), monthlyItem(4, 800)};

TEST(MergeRankPush, Cases) {
    struct {
        const char* name;
        std::optional<VelmoriaRankBinding> binding;
        VelmoriaActivitySnapshot state;
        std::vector<std::string> expected;
        bool flagsKept;
    } cases[] = {
        {"noBinding", std::nullopt, push({monthlyItem(9, 900)}), {"3:1", "2:3"}, false},
        {"noScope", binding(), push({monthlyItem(9, 900)}, std::nullopt), {"3:1", "2:3"}, false},
        {"otherScope", binding(), push({monthlyItem(9, 900)}, "ranking.us"), {"3:1", "2:3"}, false},
        {"statusNotOne", binding(), push({monthlyItem(9, 900)}, "ranking.eu", 2), {"3:1", "2:3"}, true},
        {"statusAbsent",
         binding(),
         push({monthlyItem(9, 900)}, "ranking.eu", std::nullopt),
         {"3:1", "2:3"},
         true},
        {"qualifying",
         binding(),
         push({item(skiing, 8, 5), monthlyItem(9, 900)}),
         {"3:1", "2:3", "4:9"},
         true},
        {"firstOfTwo",
         binding(),
         push({monthlyItem(9, 900), monthlyItem(10, 900)}),
         {"3:1", "2:3", "4:9"},
         true},
        {"rank100",
         binding(),
         push({monthlyItem(9, 900, monthly("ranking.eu", "2026-12", 3, 100))}),
         {"3:1", "2:3", "4:9"},
         true},
        {"rank101",
         binding(),
         push({monthlyItem(9, 900, monthly("ranking.eu", "2026-12", 3, 101))}),
         {"3:1", "2:3"},
         true},
        {"rank0",
         binding(),
         push({monthlyItem(9, 900, monthly("ranking.eu", "2026-12", 3, 0))}),
         {"3:1", "2:3"},
         true},
        {"otherMonth",
         binding(),
         push({monthlyItem(9, 900, monthly("ranking.eu", "2026-11"))}),
         {"3:1", "2:3"},
         true},
        {"seasonZero",
         binding(0),
         push({monthlyItem(9, 900, monthly("ranking.eu", "2026-12", 0))}),
         {"3:1", "2:3"},
         true},
    };
    for (const auto& c : cases) {
        auto merged = mergeRankPush(c.binding, companions, c.state);
        EXPECT_EQ(keys(merged.items), c.expected) << c.name;
        EXPECT_EQ(merged.rankPush.has_value(), c.flagsKept) << c.name;
        EXPECT_EQ(merged.monthlyObservedAt.has_value(), c.flagsKept) << c.name;
        EXPECT_EQ(merged.earlyConstructionBlocked.has_value(), c.flagsKept) << c.name;
    }
}

TEST(MergeRankPush, EmptyScopesPassTheTestButShutTheItemOut) {
    VelmoriaRankBinding empty{"", "2026-12", 3, {}};
    auto merged = mergeRankPush(empty, {}, push({monthlyItem(9, 900, monthly("", "2026-12"))}, ""));
    EXPECT_TRUE(merged.items.empty());
    EXPECT_EQ(merged.rankPush, true);
    EXPECT_EQ(merged.monthlyScope, "");
}

// A group container on disk with a companion file, installed as the thread's platform.
class CompanionFile : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("velmoria-companions-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_ / "group.velmoria.test");
        platform_.appGroups = foundation::AppGroupContainers(root_);
        setBundle(R"({"VelmoriaLiveActivityGroup": "group.velmoria.test"})");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void setBundle(const char* json) { platform_.bundle = foundation::Bundle::fromJson(json).value(); }
    void write(const std::string& text) {
        std::ofstream(root_ / "group.velmoria.test" / "monthly-companions.json") << text;
    }
    std::vector<std::string> load(const std::string& id = "act-1") {
        foundation::PlatformScope scope(platform_);
        return keys(VelmoriaActivityCompanions::loadCompanions(id, initial_));
    }

    std::filesystem::path root_;
    foundation::Platform platform_;
    std::optional<std::vector<VelmoriaActivityItem>> initial_ = std::vector{item(skiing, 42, 900)};
};

const char* kMatching =
    R"({"id": "act-1", "items": [{"kind": 3, "roundId": 5, "endsAt": 900, "value": 1, "target": 3},
                                  {"kind": 5, "roundId": 6, "endsAt": 900, "value": 1, "target": 3}]})";

const char* const kEmptyCompanions = R"({"id": "act-1", "items": []})";
const char* const kUnknownKindCompanions =
    R"({"id": "act-1", "items": [{"kind": 9, "roundId": 5, "endsAt": 900, "value": 1, "target": 3}]})";
const fixtures::DocumentCases kCompanionDocuments("companions", "CompanionFile",
                                                  {kMatching, kEmptyCompanions, kUnknownKindCompanions,
                                                   std::string("[") + kMatching + "]", "{not json"});

TEST_F(CompanionFile, MatchingFileIsUsedWhole) {
    write(kMatching);
    EXPECT_EQ(load(), (std::vector<std::string>{"3:5", "5:6"}));
    write(kEmptyCompanions);
    EXPECT_TRUE(load().empty());
}

TEST_F(CompanionFile, FallsBackToInitialCompanions) {
    const std::vector<std::string> fallback{"2:42"};
    write(kMatching);
    EXPECT_EQ(load("act-2"), fallback);
    write(kUnknownKindCompanions);
    EXPECT_EQ(load(), fallback);
    write(std::string("[") + kMatching + "]");
    EXPECT_EQ(load(), fallback);
    write("{not json");
    EXPECT_EQ(load(), fallback);
    std::filesystem::remove(root_ / "group.velmoria.test" / "monthly-companions.json");
    EXPECT_EQ(load(), fallback);
    initial_.reset();
    EXPECT_TRUE(load().empty());
}

TEST_F(CompanionFile, BundleKeyMustBeTextNamingAContainerInsideTheRoot) {
    write(kMatching);
    const std::vector<std::string> fallback{"2:42"};
    for (const char* bundle :
         {R"({})", R"({"VelmoriaLiveActivityGroup": 7})", R"({"VelmoriaLiveActivityGroup": "group.missing"})",
          R"({"VelmoriaLiveActivityGroup": ""})", R"({"VelmoriaLiveActivityGroup": ".."})",
          R"({"VelmoriaLiveActivityGroup": "."})",
          R"({"VelmoriaLiveActivityGroup": "../group.velmoria.test"})",
          R"({"VelmoriaLiveActivityGroup": "group.velmoria.test\u0000x"})"}) {
        setBundle(bundle);
        EXPECT_EQ(load(), fallback) << bundle;
    }
}

TEST_F(CompanionFile, OnlyRegularFilesWithinTheSizeLimit) {
    std::filesystem::create_directory(root_ / "group.velmoria.test" / "monthly-companions.json");
    EXPECT_EQ(load(), std::vector<std::string>{"2:42"});
    std::filesystem::remove(root_ / "group.velmoria.test" / "monthly-companions.json");
    // A FIFO with no writer must not block the read.
    ASSERT_EQ(::mkfifo((root_ / "group.velmoria.test" / "monthly-companions.json").c_str(), 0600), 0);
    EXPECT_EQ(load(), std::vector<std::string>{"2:42"});
    std::filesystem::remove(root_ / "group.velmoria.test" / "monthly-companions.json");
    std::string big = kMatching;
    big.insert(big.size() - 1, std::string(VelmoriaActivityCompanions::maxFileSize, ' '));
    write(big);
    EXPECT_EQ(load(), std::vector<std::string>{"2:42"});
}

TEST_F(CompanionFile, ResolveReadsTheFileOnlyForARankPush) {
    write(kMatching);
    VelmoriaActivityAttributes attributes{"velmoria", binding(), initial_};
    foundation::PlatformScope scope(platform_);
    VelmoriaActivitySnapshot ordinary;
    ordinary.items = {item(skiing, 1, 900)};
    EXPECT_EQ(resolveSnapshot(ordinary, "act-1", attributes), ordinary);
    ordinary.rankPush = false;
    EXPECT_EQ(resolveSnapshot(ordinary, "act-1", attributes), ordinary);

    auto resolved = resolveSnapshot(push({monthlyItem(9, 900)}), "act-1", attributes);
    // The construction companion is dropped by the merge; the monthly item comes last.
    EXPECT_EQ(keys(resolved.items), (std::vector<std::string>{"3:5", "4:9"}));
}

}  // namespace
}  // namespace velmoria
