#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/json/document.hpp"
#include "support/run_program.hpp"

namespace velmoria {
namespace {

using fixtures::runProgram;

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class RenderCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        out_ = std::filesystem::temp_directory_path() /
               ("velmoria-render-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(out_);
    }
    void TearDown() override { std::filesystem::remove_all(out_); }
    std::filesystem::path out_;
};

TEST_F(RenderCommand, WritesEveryPresentationAndTheirTexts) {
    auto run = runProgram("render examples/race-and-quest --scale 1 --out '" + out_.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* file :
         {"lock-screen.png", "island-compact.png", "island-compact-leading.png",
          "island-compact-trailing.png", "island-minimal.png", "island-expanded.png", "presentations.json"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(out_ / file)) << file;
    }
    // The lock screen is 371 points wide at scale 1.
    std::string png = slurp(out_ / "lock-screen.png");
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(png[at])) << 24) |
               (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 371u);

    auto doc = json::Document::parse(slurp(out_ / "presentations.json"));
    ASSERT_TRUE(doc.ok());
    auto root = doc.value().root();
    EXPECT_EQ(root.member("device")->string(), "iphone-6.1");
    EXPECT_EQ(root.member("selection")->member("main")->string(), "2:12");
    auto lock = *root.member("lockScreen");
    EXPECT_EQ(lock.member("url")->string(), "velmoria-live-activity://open/card/2");
    EXPECT_EQ(lock.member("tint")->string(), "#164398");
    EXPECT_EQ(lock.member("systemActionForeground")->string(), "#FFFFFF");
    bool countdown = false;
    lock.member("texts")->forEachElement([&](std::size_t, const json::Value& text) {
        // 1:05:09 before the race ends, in the 33-point rounded bold digits of a hero above a strip.
        if (text.member("text")->string() == "1:05:09") {
            countdown = true;
            EXPECT_EQ(text.member("font")->member("size")->numberToken(), "33");
            EXPECT_EQ(text.member("font")->member("design")->string(), "rounded");
            EXPECT_EQ(text.member("color")->string(), "#D6EDFF");
        }
    });
    EXPECT_TRUE(countdown);
    auto island = *root.member("dynamicIsland");
    EXPECT_EQ(island.member("url")->string(), "velmoria-live-activity://open/dynamic_island/2");
    EXPECT_TRUE(island.member("expanded")->member("bottom").has_value());
}

// In race-quest-monthly the expanded island holds more than its 160 points: the monthly neighbours
// under the strip are cut off at its bottom edge. Each place where content is cut is one warning, in
// presentations.json, in the activity's line and in the summary.
TEST_F(RenderCommand, ReportsContentCutOffByThePresentation) {
    auto run = runProgram("render examples/race-quest-monthly examples/race-alone --scale 1 --out '" +
                          out_.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    auto doc = json::Document::parse(slurp(out_ / "race-quest-monthly" / "presentations.json"));
    ASSERT_TRUE(doc.ok());
    auto bottom = *doc.value().root().member("dynamicIsland")->member("expanded")->member("bottom");
    std::vector<std::pair<std::string, std::string>> cut;
    bottom.member("warnings")->forEachElement([&](std::size_t, const json::Value& warning) {
        if (warning.member("kind")->string() == "cutOff")
            cut.emplace_back(std::string(warning.member("text")->string()),
                             std::string(warning.member("detail")->string()));
    });
    ASSERT_EQ(cut.size(), 1u) << slurp(out_ / "race-quest-monthly" / "presentations.json");
    EXPECT_EQ(cut[0].first, "Above #2, 100,655, Below #4, \xE2\x80\xA6");
    EXPECT_NE(cut[0].second.find("4 elements cut off at the bottom edge, by up to "), std::string::npos)
        << cut[0].second;
    EXPECT_NE(cut[0].second.find("MonthlyNeighbors"), std::string::npos) << cut[0].second;
    EXPECT_NE(cut[0].second.find("2 of them not shown at all"), std::string::npos) << cut[0].second;
    // The scores show a sliver (their frames start 1.2 points above the edge) and stay among the drawn
    // texts; the labels, 0.2 points above it, show nothing and are not listed.
    std::vector<std::string> listed;
    bottom.member("texts")->forEachElement(
        [&](std::size_t, const json::Value& text) { listed.emplace_back(text.member("text")->string()); });
    EXPECT_NE(std::find(listed.begin(), listed.end(), "100,655"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "Below #4"), listed.end());
    EXPECT_NE(run.output.find("race-quest-monthly: "), std::string::npos);
    EXPECT_NE(run.output.find("(6 images, 1 warning)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("rendered 2, failed 0, warnings 1"), std::string::npos) << run.output;
}

TEST_F(RenderCommand, NothingWrittenForBadInputAndNoLockScreenWhenNothingIsSelected) {
    EXPECT_EQ(runProgram("render examples/decode-failure --out '" + out_.string() + "'").status, 1);
    EXPECT_FALSE(std::filesystem::exists(out_));

    ASSERT_EQ(runProgram("render examples/all-ended --scale 1 --out '" + out_.string() + "'").status, 0);
    EXPECT_FALSE(std::filesystem::exists(out_ / "lock-screen.png"));
    EXPECT_TRUE(std::filesystem::exists(out_ / "island-minimal.png"));
    EXPECT_NE(slurp(out_ / "presentations.json").find(R"("lockScreen":null)"), std::string::npos);
}

TEST_F(RenderCommand, ManyFoldersOneBadAndUsage) {
    auto run = runProgram(
        "render examples/race-alone examples/decode-failure examples/monthly-main --scale 1 --out '" +
        out_.string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::filesystem::exists(out_ / "race-alone" / "lock-screen.png"));
    EXPECT_TRUE(std::filesystem::exists(out_ / "monthly-main" / "lock-screen.png"));
    EXPECT_FALSE(std::filesystem::exists(out_ / "decode-failure"));
    EXPECT_NE(run.output.find("rendered 2, failed 1"), std::string::npos) << run.output;

    for (const char* args : {"--device iphone-9", "--scale 4", "--locale xx_YY", "--time-zone Mars/Olympus",
                             "--layout-direction up", "--format gif", "--now never", "--update"}) {
        EXPECT_EQ(runProgram(std::string("render examples/race-alone ") + args).status, 2) << args;
    }
}

TEST_F(RenderCommand, CompareFindsDifferencesAndUpdateRewrites) {
    auto golden = out_ / "golden";
    auto base = "render examples/race-alone --scale 1 --out '" + (out_ / "new").string() + "' --compare '" +
                golden.string() + "'";
    EXPECT_EQ(runProgram(base).status, 1);  // nothing to compare with yet
    ASSERT_EQ(runProgram(base + " --update").status, 0);
    EXPECT_TRUE(std::filesystem::exists(golden / "race-alone" / "lock-screen.png"));
    EXPECT_EQ(runProgram(base).status, 0);
    // Another time draws another countdown: the lock screen differs and gets a diff image.
    auto later = runProgram(base + " --now 2026-12-18T09:10:00Z");
    EXPECT_EQ(later.status, 1);
    EXPECT_NE(later.output.find("lock-screen.png: "), std::string::npos) << later.output;
    EXPECT_TRUE(std::filesystem::exists(out_ / "new" / "lock-screen.diff.png"));
}

// The committed images of every example, drawn again: any change to how they look shows here.
TEST(RenderGoldens, ExamplesLookAsCommitted) {
    auto out = std::filesystem::temp_directory_path() / ("velmoria-goldens-" + std::to_string(::getpid()));
    std::string folders;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VELMORIA_SOURCE_DIR) / "examples")) {
        // A folder with pushes/ is a replay's; its filmstrip golden covers it.
        if (entry.is_directory() && entry.path().filename() != "decode-failure" &&
            !std::filesystem::exists(entry.path() / "pushes"))
            folders += " 'examples/" + entry.path().filename().string() + "'";
    }
    const char* update = std::getenv("VELMORIA_UPDATE_GOLDENS");
    auto run =
        runProgram("render" + folders + " --scale 2 --out '" + out.string() +
                   "' --compare tests/golden/render --tolerance 2" + (update && *update ? " --update" : ""));
    EXPECT_EQ(run.status, 0) << run.output;
    std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace velmoria
