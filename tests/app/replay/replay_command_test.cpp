#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/run_program.hpp"

namespace velmoria {
namespace {

using fixtures::runProgram;

// A scratch folder of its own for each test, removed afterwards.
struct Scratch {
    std::filesystem::path root;
    Scratch() {
        root = std::filesystem::temp_directory_path() /
               ("velmoria-replay-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~Scratch() { std::filesystem::remove_all(root); }
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        auto path = root / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path;
    }
};

constexpr const char* kState =
    R"({"items":[{"kind":2,"roundId":12,"endsAt":1797588000,"value":3,"target":10}]})";

TEST(ReplayCommand, OutOfOrderExampleShowsTheDroppedPush) {
    auto run = runProgram("replay examples/race-pushes-out-of-order");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(
                  "2026-12-18T09:22:30Z  dropped          "
                  "examples/race-pushes-out-of-order/pushes/03-six-late.json: timestamp "
                  "2026-12-18T09:15:00Z is not newer than the last applied push's 2026-12-18T09:20:00Z"),
              std::string::npos)
        << run.output;

    auto json = runProgram("replay examples/race-pushes-out-of-order --json");
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.output.find(R"({"frame":4,"at":"2026-12-18T09:22:30Z","event":"dropped )"),
              std::string::npos)
        << json.output;
    EXPECT_NE(json.output.find(R"("lockScreenURL":"velmoria-live-activity://open/card/2")"),
              std::string::npos);
}

TEST(ReplayCommand, MonthlyExampleKeepsTheLastGoodStateAndIsDismissed) {
    auto run = runProgram("replay examples/monthly-pushes-dismissal");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(
                  "02-rank-as-text.json: the content state does not decode: "
                  "aps.content-state.items[0].monthly.rank: Expected to decode Int64 but found a string"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("2026-12-18T11:50:00Z  dismissed"), std::string::npos) << run.output;
}

TEST(ReplayCommand, BadPushesAreReportedAndTheReplayGoesOn) {
    Scratch s;
    s.write("act/attributes.json", R"({"game":"velmoria"})");
    s.write("act/state.json", kState);
    s.write("act/activity.json", R"({"id":"a","now":"2026-12-18T09:00:00Z"})");
    auto lines = s.write("pushes.jsonl",
                         "{\"arrives\": \"2026-12-18T09:01:00Z\", \"aps\": \n"
                         "\n"
                         R"({"arrives": 1797584500, "aps": {"event": "update", "timestamp": "late"}})"
                         "\n"
                         R"({"aps": {"event": "update", "timestamp": 1797584600, "content-state": )" +
                             std::string(kState) + "}}\n");
    auto run = runProgram("replay '" + s.root.string() + "/act' --pushes '" + lines.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    // The line that is not JSON has no time to arrive at; the one with a bad timestamp arrives and is
    // dropped.
    EXPECT_NE(run.output.find(lines.string() + ":1:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("dropped          " + lines.string() + ":3: cannot be read: aps.timestamp:"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("applied          " + lines.string() + ":4: update"), std::string::npos)
        << run.output;
}

TEST(ReplayCommand, TextsFromTheInputsArePrintedEscaped) {
    // An id and an event name that would recolour the terminal and forge a line of output.
    Scratch s;
    s.write("act/attributes.json", R"({"game":"velmoria"})");
    s.write("act/state.json", kState);
    s.write("act/activity.json", R"({"id":"a\u001b[31mred\nforged","now":"2026-12-18T09:00:00Z"})");
    auto lines = s.write("pushes.jsonl", R"({"aps": {"event": "up\u001b[2Jdate", "timestamp": 1797584600, )"
                                         R"("content-state": )" +
                                             std::string(kState) + "}}\n");
    auto run = runProgram("replay '" + s.root.string() + "/act' --pushes '" + lines.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\nforged"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(id a\\x1b[31mred\\nforged)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("up\\x1b[2Jdate"), std::string::npos) << run.output;
}

TEST(ReplayCommand, ScheduleNamingAMissingFileIsAnError) {
    Scratch s;
    s.write("act/attributes.json", R"({"game":"velmoria"})");
    s.write("act/state.json", kState);
    s.write("act/pushes/schedule.json", R"([{"file": "01.json", "arrives": "2026-12-18T09:01:00Z"}])");
    auto run = runProgram("replay '" + s.root.string() + "/act'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, s.root.string() + "/act/pushes/schedule.json: [0].file: no file " +
                              s.root.string() + "/act/pushes/01.json\n");

    s.write("act/pushes/schedule.json", R"([{"file": "../state.json", "arrives": "2026-12-18T09:01:00Z"}])");
    auto outside = runProgram("replay '" + s.root.string() + "/act'");
    EXPECT_EQ(outside.status, 1);
    EXPECT_NE(outside.output.find("is not a file name inside"), std::string::npos) << outside.output;
}

TEST(ReplayCommand, AFolderOfPushesAloneWaitsForTheStartPush) {
    Scratch s;
    const std::string items =
        R"({"items":[{"kind":3,"roundId":5,"endsAt":1797591600,"value":4,"target":7}]})";
    s.write("act/pushes/01-update.json",
            R"({"aps":{"event":"update","timestamp":1797584000,"content-state":)" + items + "}}");
    s.write("act/pushes/02-start.json", R"({"aps":{"event":"start","timestamp":1797584400,)"
                                        R"("attributes-type":"VelmoriaActivityAttributes",)"
                                        R"("attributes":{"game":"velmoria"},"content-state":)" +
                                            items + "}}");
    s.write("act/pushes/03-end.json",
            R"({"aps":{"event":"end","timestamp":1797585000,"dismissal-date":1797585000,"content-state":)" +
                items + "}}");
    auto run = runProgram("replay '" + s.root.string() + "/act' --json");
    EXPECT_EQ(run.status, 0) << run.output;
    // Before the start there is no activity; the end's dismissal date removes it at once.
    for (const char* expected :
         {R"("kind":"dropped","source":")", R"(01-update.json","detail":"no activity is running yet)",
          R"("kind":"started")", R"("kind":"ended")", R"({"at":"2026-12-18T09:10:00Z","kind":"dismissed")"}) {
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
    }

    s.write("act/attributes.json", R"({"game":"velmoria"})");
    auto half = runProgram("replay '" + s.root.string() + "/act'");
    EXPECT_EQ(half.status, 1);
}

TEST(ReplayCommand, UsageErrors) {
    struct {
        const char* args;
        int status;
    } cases[] = {
        {"replay", 2},
        {"replay --help", 0},
        {"replay examples/race-and-quest", 2},  // no pushes/
        {"replay examples/race-pushes-out-of-order --to yesterday", 2},
        {"replay examples/race-pushes-out-of-order --to 2026-12-18T08:00:00Z", 2},
        {"replay examples/race-pushes-out-of-order examples/monthly-pushes-dismissal", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(runProgram(c.args).status, c.status) << c.args;
}

TEST(PushToStart, CheckAndRenderTakeTheAttributesFromTheStartPush) {
    Scratch s;
    const std::string push = R"({"aps": {"timestamp": 1797584400, "event": "start",
        "attributes-type": "VelmoriaActivityAttributes", "attributes": {"game": "velmoria"},
        "content-state": )" + std::string(kState) +
                             R"(, "alert": {"title": "Skiing race", "body": "It started"}}})";
    s.write("start/push.json", push);
    s.write("start/activity.json", R"({"id":"s","now":"2026-12-18T09:00:00Z"})");
    auto check = runProgram("check '" + s.root.string() + "/start' --json");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find(R"("selected":["2:12"])"), std::string::npos) << check.output;
    auto single =
        runProgram("check --push '" + s.root.string() + "/start/push.json' --now 2026-12-18T09:00:00Z");
    EXPECT_EQ(single.status, 0) << single.output;
    auto render =
        runProgram("render '" + s.root.string() + "/start' --scale 1 --out '" + s.root.string() + "/out'");
    EXPECT_EQ(render.status, 0) << render.output;
    EXPECT_TRUE(std::filesystem::exists(s.root / "out" / "lock-screen.png"));

    struct {
        const char* replace;
        const char* with;
        const char* expected;
    } failures[] = {
        {R"({"game": "velmoria"})", R"({"game": 5})",
         "/bad/push.json:2:73: aps.attributes.game: Expected to decode String but found a number instead."},
        {R"("VelmoriaActivityAttributes")", R"("OtherAttributes")",
         "/bad/push.json:2:9: aps.attributes-type: \"OtherAttributes\" is not this extension's attributes "
         "type"},
        {R"("event": "start")", R"("event": "update")",
         "/bad/attributes.json: missing: only a start push (aps.event \"start\") carries the activity's "
         "attributes"},
    };
    for (const auto& f : failures) {
        std::string text = push;
        text.replace(text.find(f.replace), std::string(f.replace).size(), f.with);
        s.write("bad/push.json", text);
        auto run = runProgram("check '" + s.root.string() + "/bad' --now 0");
        EXPECT_EQ(run.status, 1) << f.with;
        EXPECT_NE(run.output.find(s.root.string() + f.expected), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace velmoria
