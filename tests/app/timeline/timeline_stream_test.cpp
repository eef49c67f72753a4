#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/timeline/timeline.hpp"
#include "support/items.hpp"
#include "support/run_program.hpp"

namespace velmoria::app {
namespace {

using namespace velmoria::fixtures;

// "at main | others", one line per instant.
std::vector<std::string> lines(const std::vector<SelectionSummary>& instants) {
    std::vector<std::string> out;
    for (const auto& s : instants) {
        std::string line =
            std::to_string(static_cast<long long>(s.at.secondsSince1970)) + " " + s.mainKey.value_or("-");
        if (!s.otherKeys.empty()) line += " |";
        for (const auto& k : s.otherKeys) line += " " + k;
        out.push_back(line);
    }
    return out;
}

// The timeline by its definition: the whole selection at the start and at every end in the
// window, kept where it differs from the one before.
std::vector<SelectionSummary> byDefinition(const VelmoriaActivitySnapshot& resolved, foundation::Date from,
                                           foundation::Date to) {
    std::vector<SelectionSummary> out{summarize(resolved, from)};
    std::vector<double> ends;
    for (const auto& item : resolved.items) ends.push_back(item.endDate().secondsSince1970);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    for (double end : ends) {
        if (end <= from.secondsSince1970 || end > to.secondsSince1970) continue;
        auto next = summarize(resolved, foundation::Date{end});
        if (!next.sameSelection(out.back())) out.push_back(std::move(next));
    }
    return out;
}

VelmoriaActivitySnapshot snapshot(std::vector<VelmoriaActivityItem> items,
                                  std::optional<bool> blocked = std::nullopt) {
    VelmoriaActivitySnapshot s;
    s.items = std::move(items);
    s.earlyConstructionBlocked = blocked;
    return s;
}

struct Case {
    const char* name;
    VelmoriaActivitySnapshot resolved;
    double from, to;
    std::vector<std::string> expected;
};

TEST(TimelineStream, EachInstantIsTheSelectionAtThatTime) {
    auto noRank = monthlyItem(9, 40, monthly("ranking.eu", "2026-12", 3, 0));
    const Case cases[] = {
        {"the primary key first among equal ends",
         snapshot({item(island, 1, 100), item(skiing, 2, 100), item(skiing, 3, 50)}),
         0,
         1000,
         {"0 2:3 | 3:1 2:2", "50 3:1 | 2:2", "100 -"}},
        {"the monthly ranking after the others, whatever its end",
         snapshot({monthlyItem(4, 30), item(skiing, 5, 200), item(island, 6, 100)}),
         0,
         1000,
         {"0 3:6 | 2:5 4:4", "30 3:6 | 2:5", "100 2:5", "200 -"}},
        {"equal ends: the primary key, then races before quests",
         snapshot({item(skiing, 1, 100), item(island, 2, 100), item(skiing, 3, 100)}),
         0,
         1000,
         {"0 2:1 | 2:3 3:2", "100 -"}},
        {"construction only: the first in resolved order, not the sooner ending",
         snapshot({constructionItem(7, 300), constructionItem(8, 100), item(skiing, 9, 200)}),
         0,
         1000,
         {"0 5:7", "300 -"}},
        {"construction only: the next construction item when the first ends",
         snapshot({constructionItem(7, 100), constructionItem(8, 300), item(skiing, 9, 200)}),
         0,
         1000,
         {"0 5:7", "100 5:8", "300 -"}},
        {"construction only until the last construction item ends, then the others",
         snapshot({item(skiing, 1, 500), constructionItem(2, 100), item(island, 3, 200)}),
         0,
         1000,
         {"0 5:2", "100 3:3 | 2:1", "200 2:1", "500 -"}},
        {"blocked: empty once the construction item ended",
         snapshot({constructionItem(1, 50), item(skiing, 2, 100)}, true),
         0,
         1000,
         {"0 5:1", "50 -"}},
        {"not blocked: the construction item is never shown",
         snapshot({constructionItem(1, 50), item(island, 2, 100)}, false),
         0,
         1000,
         {"0 3:2", "100 -"}},
        {"an item that cannot be shown changes nothing when it ends",
         snapshot({noRank, item(skiing, 1, 80)}),
         0,
         1000,
         {"0 2:1", "80 -"}},
        {"the window: an end at its start is gone, an end at its end counts, later ends do not",
         snapshot({item(skiing, 1, 60), item(skiing, 2, 90), item(skiing, 3, 95)}),
         60,
         90,
         {"60 2:2 | 2:3", "90 2:3"}},
        {"nothing to show", snapshot({}), 5, 5, {"5 -"}},
    };
    for (const auto& c : cases) {
        auto instants = selectionTimeline(c.resolved, foundation::Date{c.from}, foundation::Date{c.to});
        EXPECT_EQ(lines(instants), c.expected) << c.name;
        EXPECT_EQ(lines(instants),
                  lines(byDefinition(c.resolved, foundation::Date{c.from}, foundation::Date{c.to})))
            << c.name;
    }
}

TEST(TimelineStream, TenThousandItemsOneInstantEach) {
    // Races and quests alternate, each ending 7 s after the one before; the monthly ranking,
    // ending first, stays last until it ends.
    constexpr int n = 10000;
    VelmoriaActivitySnapshot resolved;
    resolved.items.push_back(monthlyItem(0, 1000 + 3));
    for (int i = 1; i < n; ++i) resolved.items.push_back(item(i % 2 ? skiing : island, i, 1000 + 7 * i));
    std::size_t count = 0;
    forEachInstant(resolved, foundation::Date{1000}, foundation::Date{1e9}, [&](const TimelineInstant& s) {
        // Instant 0 at the start, instant 1 when the ranking ends, then one per race or quest.
        std::size_t k = count++;
        std::size_t shown = k == 0 ? n : n - k;
        ASSERT_EQ(s.size(), shown) << k;
        if (shown == 0) return;
        std::size_t first = k == 0 ? 1 : k;
        ASSERT_EQ(s.main()->roundId, static_cast<std::int64_t>(first)) << k;
        std::size_t others = 0;
        s.forEachOther([&](const VelmoriaActivityItem&) { ++others; });
        ASSERT_EQ(others, shown - 1);
        if (k == 0) {
            ASSERT_EQ(s.runs[1].front()->kind, VelmoriaActivityKind::monthlyRanking);
        }
    });
    EXPECT_EQ(count, static_cast<std::size_t>(n) + 1);
}

TEST(TimelineCommand, MemoryStaysLinearInTheItems) {
    // 3,000 races, each ending after the one before: 3,001 instants listing 4.5 million others in
    // all. Keeping every instant's selection took 1.5 GB; streaming them takes a few MB.
    constexpr int n = 3000;
    auto folder =
        std::filesystem::temp_directory_path() / ("velmoria-long-timeline-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "activity.json") << R"({"id":"long","now":"2026-12-18T09:00:00Z"})";
    std::ofstream(folder / "attributes.json") << R"({"game":"velmoria"})";
    {
        std::ofstream state(folder / "state.json");
        state << R"({"items":[)";
        for (int i = 0; i < n; ++i) {
            state << (i ? "," : "") << R"({"kind":2,"roundId":)" << i << R"(,"endsAt":)" << 1797584460 + i
                  << R"(,"value":1,"target":10})";
        }
        state << "]}";
    }
    auto run = fixtures::runProgram("timeline '" + folder.string() + "' | wc -l");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.output, std::to_string(1 + 3 * (n + 1)) + "\n");
    struct rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    // The largest process this test waited for; the sanitizers' own tables fit well inside.
    EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "KB";
}

}  // namespace
}  // namespace velmoria::app
