#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/reports/image_comparison.hpp"
#include "support/folder_bytes.hpp"
#include "support/run_program.hpp"

namespace velmoria {
namespace {

using fixtures::runProgram;

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Filmstrip : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("velmoria-filmstrip-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::filesystem::path root_;
};

// The lock-screen sheet of the out-of-order race: a row per frame, the dropped push's row the same
// picture as the one before it, the ended row without the island, the dismissed row empty.
TEST_F(Filmstrip, ReplayGoldenLockScreenSheet) {
    auto out = root_ / "strip";
    auto run = runProgram("replay examples/race-pushes-out-of-order --scale 1 --out '" + out.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string sheet = readAll(out / "filmstrip-lock-screen.png");
    const std::filesystem::path golden = std::filesystem::path(VELMORIA_SOURCE_DIR) / "tests" / "golden" /
                                         "replay" / "race-pushes-out-of-order-lock-screen.png";
    if (const char* update = std::getenv("VELMORIA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << sheet;
        return;
    }
    auto comparison = app::comparePngImages(readAll(golden), sheet, 2);
    EXPECT_TRUE(comparison.same) << comparison.error << " " << comparison.differingPixels << " pixels differ";
}

// A push named so as to close the page's script, or open a comment in it, shows as text: the page's data
// is written so that nothing in it ends the script.
TEST_F(Filmstrip, NoPushNameEndsThePagesScript) {
    const auto folder = root_ / "race";
    std::filesystem::copy(
        std::filesystem::path(VELMORIA_SOURCE_DIR) / "examples" / "race-pushes-out-of-order", folder,
        std::filesystem::copy_options::recursive);
    const std::string name = "<!--<script>.json";  // a file name has no "/", so no "</script>"
    std::filesystem::rename(folder / "pushes" / "01-five.json", folder / "pushes" / name);
    std::string schedule = readAll(folder / "pushes" / "schedule.json");
    schedule.replace(schedule.find("01-five.json"), 12, name);
    std::ofstream(folder / "pushes" / "schedule.json", std::ios::binary) << schedule;
    auto out = root_ / "strip";
    auto run = runProgram("replay '" + folder.string() + "' --scale 1 --out '" + out.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string html = readAll(out / "replay.html");
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(html.find("<!--"), std::string::npos);
    std::size_t scripts = 0;
    for (std::size_t at = html.find("<script"); at != std::string::npos; at = html.find("<script", at + 1))
        ++scripts;
    EXPECT_EQ(scripts, 1u);
}

TEST_F(Filmstrip, FramesAreWrittenAsRenderWritesThem) {
    auto out = root_ / "strip";
    ASSERT_EQ(
        runProgram("replay examples/race-pushes-out-of-order --scale 1 --out '" + out.string() + "'").status,
        0);
    for (const char* kind : {"lock-screen", "island-compact", "island-compact-leading",
                             "island-compact-trailing", "island-minimal", "island-expanded"}) {
        EXPECT_TRUE(std::filesystem::exists(out / (std::string("filmstrip-") + kind + ".png"))) << kind;
    }
    // The frame at the dropped push is drawn with the content before it: the same images.
    auto applied = out / "03-2026-12-18T09-20-01Z-applied";
    auto dropped = out / "04-2026-12-18T09-22-30Z-dropped";
    ASSERT_TRUE(std::filesystem::exists(dropped / "presentations.json"));
    EXPECT_NE(readAll(dropped / "frame.json").find(R"("event":"dropped )"), std::string::npos);
    auto same = app::comparePngImages(readAll(applied / "island-compact-leading.png"),
                                      readAll(dropped / "island-compact-leading.png"), 0);
    EXPECT_TRUE(same.same) << same.error;
    // Dismissed: nothing drawn.
    auto dismissed = out / "07-2026-12-18T10-45-00Z-dismissed";
    EXPECT_TRUE(std::filesystem::exists(dismissed / "frame.json"));
    EXPECT_FALSE(std::filesystem::exists(dismissed / "lock-screen.png"));

    // The page shows the frames' own images, beside it: every one it names is there.
    const std::string page = readAll(out / "replay.html");
    const std::string lockScreen = R"("src":"04-2026-12-18T09-22-30Z-dropped\/lock-screen.png")";
    EXPECT_NE(page.find(lockScreen), std::string::npos);
    EXPECT_EQ(page.find(R"("src":"07-)"), std::string::npos);  // the dismissed frame shows nothing
    EXPECT_NE(page.find(R"("files":["filmstrip-lock-screen.png"])"), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos);  // nothing fetched
    EXPECT_NE(readAll(out / "replay.json").find(R"("folder":")"), std::string::npos);
}

// A replay longer than a sheet: the sheets are numbered in order, ten frames to a sheet, and the frames,
// drawn side by side, come out as when drawn one at a time.
TEST_F(Filmstrip, LongReplaysArePagedAndDrawnAlikeOnAnyNumberOfThreads) {
    // Eleven updates a minute apart after the start at 09:00, the items ending hours later, and the
    // replay stopped after the last: twelve frames, so a sheet of ten and one of two.
    std::ofstream pushes(root_ / "pushes.jsonl");
    for (int i = 1; i <= 11; ++i) {
        const int at = 1797584400 + 60 * i;
        pushes << R"({"aps":{"event":"update","timestamp":)" << at
               << R"(,"content-state":{"items":[{"kind":2,"roundId":12,"endsAt":1797620000,"value":)"
               << i % 10 << R"(,"target":10}]}},"arrives":)" << at << "}\n";
    }
    pushes.close();
    const std::string args =
        "replay --attributes examples/race-pushes-out-of-order/attributes.json --state "
        "examples/race-pushes-out-of-order/state.json --pushes '" +
        (root_ / "pushes.jsonl").string() +
        "' --from 2026-12-18T09:00:00Z --to 2026-12-18T09:11:00Z --scale 1 --out '";
    {
        fixtures::OneCore one;
        ASSERT_TRUE(one.ok());
        auto run = runProgram(args + (root_ / "one").string() + "'");
        ASSERT_EQ(run.status, 0) << run.output;
    }
    ASSERT_EQ(runProgram(args + (root_ / "many").string() + "'").status, 0);

    auto one = fixtures::folderBytes(root_ / "one");
    auto many = fixtures::folderBytes(root_ / "many");
    for (const char* kind : {"lock-screen", "island-compact", "island-compact-leading",
                             "island-compact-trailing", "island-minimal", "island-expanded"}) {
        const std::string stem = std::string("filmstrip-") + kind;
        EXPECT_EQ(one.count(stem + ".png"), 0u) << kind;
        EXPECT_EQ(one.count(stem + "-01.png"), 1u) << kind;
        EXPECT_EQ(one.count(stem + "-02.png"), 1u) << kind;
        EXPECT_EQ(one.count(stem + "-03.png"), 0u) << kind;
    }
    EXPECT_EQ(one.count("01-2026-12-18T09-00-00Z-started/lock-screen.png"), 1u);
    EXPECT_EQ(one.count("12-2026-12-18T09-11-00Z-applied/frame.json"), 1u);
    EXPECT_NE(
        one["replay.html"].find(R"("files":["filmstrip-lock-screen-01.png","filmstrip-lock-screen-02.png"])"),
        std::string::npos);
    // replay.json names the folders where they were written.
    std::string& json = many.at("replay.json");
    for (auto at = json.find("many"); at != std::string::npos; at = json.find("many", at))
        json.replace(at, 4, "one");
    EXPECT_TRUE(one == many);
}

TEST_F(Filmstrip, AFolderWeDidNotWriteIsNeverReplaced) {
    auto mine = root_ / "mine";
    std::filesystem::create_directories(mine);
    std::ofstream(mine / "thesis.tex") << "t";
    auto run = runProgram("replay examples/race-pushes-out-of-order --scale 1 --out '" + mine.string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("did not write"), std::string::npos) << run.output;
    EXPECT_EQ(readAll(mine / "thesis.tex"), "t");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mine), {}), 1);

    // Our own earlier filmstrip is replaced.
    auto strip = root_ / "strip";
    ASSERT_EQ(runProgram("replay examples/monthly-pushes-dismissal --scale 1 --out '" + strip.string() + "'")
                  .status,
              0);
    ASSERT_EQ(runProgram("replay examples/race-pushes-out-of-order --scale 1 --out '" + strip.string() + "'")
                  .status,
              0);
    EXPECT_TRUE(std::filesystem::exists(strip / "04-2026-12-18T09-22-30Z-dropped"));
    EXPECT_FALSE(std::filesystem::exists(strip / "03-2026-12-18T10-00-00Z-dropped"));
}

// The pushes are an input like the others: a filmstrip goes neither into pushes/ nor over a file of
// pushes kept in an earlier filmstrip's folder.
TEST_F(Filmstrip, NeverWritesIntoOrOverThePushes) {
    const std::string example = std::string(VELMORIA_SOURCE_DIR) + "/examples/race-pushes-out-of-order";
    std::filesystem::copy(example, root_ / "act", std::filesystem::copy_options::recursive);
    auto into = runProgram("replay '" + (root_ / "act").string() + "' --scale 1 --out '" +
                           (root_ / "act" / "pushes" / "strip").string() + "'");
    EXPECT_EQ(into.status, 1) << into.output;
    EXPECT_NE(into.output.find("lies inside the input"), std::string::npos) << into.output;
    EXPECT_FALSE(std::filesystem::exists(root_ / "act" / "pushes" / "strip"));

    auto strip = root_ / "strip";
    ASSERT_EQ(runProgram("replay '" + (root_ / "act").string() + "' --scale 1 --out '" + strip.string() + "'")
                  .status,
              0);
    const std::string line =
        R"({"aps":{"event":"update","timestamp":1797585000,"content-state":{"items":[]}},"arrives":1797585000})";
    std::ofstream(strip / "pushes.jsonl") << line << "\n";
    auto over = runProgram("replay --attributes '" + (root_ / "act" / "attributes.json").string() +
                           "' --state '" + (root_ / "act" / "state.json").string() + "' --pushes '" +
                           (strip / "pushes.jsonl").string() + "' --scale 1 --out '" + strip.string() + "'");
    EXPECT_EQ(over.status, 1) << over.output;
    EXPECT_NE(over.output.find("holds the input"), std::string::npos) << over.output;
    EXPECT_EQ(readAll(strip / "pushes.jsonl"), line + "\n");
}

}  // namespace
}  // namespace velmoria
