#include "app/timeline/timeline.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/folder_bytes.hpp"
#include "support/items.hpp"
#include "support/run_program.hpp"

namespace velmoria::app {
namespace {

using namespace velmoria::fixtures;

std::vector<std::pair<double, std::string>> mains(const std::vector<SelectionSummary>& instants) {
    std::vector<std::pair<double, std::string>> out;
    for (const auto& s : instants) out.emplace_back(s.at.secondsSince1970, s.mainKey.value_or("-"));
    return out;
}

TEST(Timeline, InstantsWhereTheSelectionChanges) {
    VelmoriaActivitySnapshot resolved;
    // The construction item hides the races while it runs; a race ending meanwhile changes nothing.
    resolved.items = {item(skiing, 1, 100), item(island, 2, 300), constructionItem(3, 200),
                      item(skiing, 4, 300)};
    auto instants = selectionTimeline(resolved, foundation::Date{0}, foundation::Date{1000});
    using P = std::pair<double, std::string>;
    EXPECT_EQ(mains(instants), (std::vector<P>{{0, "5:3"}, {200, "2:4"}, {300, "-"}}));
    EXPECT_EQ(instants[1].otherKeys, std::vector<std::string>{"3:2"});
    EXPECT_EQ(instants[1].lockScreenURL, "velmoria-live-activity://open/card/2");

    // The window cuts off later ends; an empty selection is still an instant.
    EXPECT_EQ(mains(selectionTimeline(resolved, foundation::Date{0}, foundation::Date{250})),
              (std::vector<P>{{0, "5:3"}, {200, "2:4"}}));
    EXPECT_EQ(mains(selectionTimeline({}, foundation::Date{5}, foundation::Date{5})),
              (std::vector<P>{{5, "-"}}));
}

TEST(TimelineCommand, ExampleAndUsage) {
    auto run = fixtures::runProgram("timeline examples/race-and-quest --json");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.output,
        R"({"ok":true,"id":"act-race-and-quest","from":"2026-12-18T09:00:00Z","to":"2026-12-18T13:00:00Z","version":")" VELMORIA_VERSION
        R"(","instants":[)"
        R"({"at":"2026-12-18T09:00:00Z","main":"2:12","others":["3:5"],"lockScreenURL":"velmoria-live-activity://open/card/2","dynamicIslandURL":"velmoria-live-activity://open/dynamic_island/2"},)"
        R"({"at":"2026-12-18T10:05:09Z","main":"3:5","others":[],"lockScreenURL":"velmoria-live-activity://open/card/3","dynamicIslandURL":"velmoria-live-activity://open/dynamic_island/3"},)"
        R"({"at":"2026-12-18T13:00:00Z","main":null,"others":[],"lockScreenURL":null,"dynamicIslandURL":null}]})"
        "\n");
    EXPECT_EQ(fixtures::runProgram("timeline examples/race-and-quest --from later").status, 2);
    EXPECT_EQ(fixtures::runProgram("timeline examples/race-and-quest --to 2026-12-18T08:00:00Z").status, 2);
    EXPECT_EQ(fixtures::runProgram("timeline examples/decode-failure").status, 1);
}

TEST(TimelineCommand, RendersEachInstantIntoANumberedFolder) {
    auto out = std::filesystem::temp_directory_path() / ("velmoria-timeline-" + std::to_string(::getpid()));
    auto run = fixtures::runProgram("timeline examples/race-and-quest --render --scale 1 --out '" +
                                    out.string() + "'");
    ASSERT_EQ(run.status, 0);
    for (const char* folder :
         {"01-2026-12-18T09-00-00Z", "02-2026-12-18T10-05-09Z", "03-2026-12-18T13-00-00Z"}) {
        EXPECT_TRUE(std::filesystem::exists(out / folder / "island-minimal.png")) << folder;
    }
    // Once everything has ended there is no lock screen to draw.
    EXPECT_TRUE(std::filesystem::exists(out / "02-2026-12-18T10-05-09Z" / "lock-screen.png"));
    EXPECT_FALSE(std::filesystem::exists(out / "03-2026-12-18T13-00-00Z" / "lock-screen.png"));
    std::filesystem::remove_all(out);
}

TEST(TimelineCommand, RenderingAgainReplacesTheEarlierTimelineWhole) {
    namespace fs = std::filesystem;
    auto out = fs::temp_directory_path() / ("velmoria-timeline-again-" + std::to_string(::getpid()));
    fs::remove_all(out);
    std::string args = "timeline examples/race-and-quest --render --scale 1 --out '" + out.string() + "'";
    // An earlier timeline with other instants, then a later one: only the later one's folders remain.
    ASSERT_EQ(fixtures::runProgram(args + " --to 2026-12-18T09:30:00Z").status, 0);
    ASSERT_TRUE(fs::exists(out / "01-2026-12-18T09-00-00Z"));
    fs::create_directories(out / "04-2026-12-18T14-00-00Z");
    ASSERT_EQ(fixtures::runProgram(args + " --from 2026-12-18T10:00:00Z").status, 0);
    std::set<std::string> folders;
    for (const auto& e : fs::directory_iterator(out)) folders.insert(e.path().filename().string());
    EXPECT_EQ(folders, (std::set<std::string>{".velmoria-live", "01-2026-12-18T10-00-00Z",
                                              "02-2026-12-18T10-05-09Z", "03-2026-12-18T13-00-00Z"}));

    // A folder of the user's is never replaced.
    fs::remove_all(out);
    fs::create_directories(out);
    std::ofstream(out / "notes.txt") << "mine";
    EXPECT_EQ(fixtures::runProgram(args).status, 1);
    EXPECT_TRUE(fs::exists(out / "notes.txt"));
    EXPECT_FALSE(fs::exists(out / "01-2026-12-18T09-00-00Z"));
    fs::remove_all(out);
}

// The instants are drawn side by side: the folders come out the same as when drawn one at a time.
TEST(TimelineCommand, DrawsTheSameOnOneThreadAsOnMany) {
    namespace fs = std::filesystem;
    const auto root = fs::temp_directory_path() / ("velmoria-timeline-threads-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const std::string args = "timeline examples/race-quest-monthly --render --scale 1 --out '";
    {
        OneCore one;
        ASSERT_TRUE(one.ok());
        ASSERT_EQ(fixtures::runProgram(args + (root / "one").string() + "'").status, 0);
    }
    ASSERT_EQ(fixtures::runProgram(args + (root / "many").string() + "'").status, 0);
    const auto one = folderBytes(root / "one");
    // Four instants (the quest, the race and the monthly item end in turn): six images and
    // presentations.json in each but the last, which has no lock screen; and the marker.
    EXPECT_EQ(one.size(), 3u * 7u + 6u + 1u);
    EXPECT_TRUE(one == folderBytes(root / "many"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace velmoria::app
