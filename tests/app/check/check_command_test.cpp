#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/check/check_command.hpp"
#include "app/cli/printable_text.hpp"
#include "support/run_program.hpp"

namespace velmoria {
namespace {

using fixtures::runProgram;

TEST(CheckCommand, ExamplesAsJson) {
    struct {
        const char* folder;
        int status;
        const char* expected;
    } cases[] = {
        {"race-and-quest", 0,
         R"({"ok":true,"errors":[],"notes":[],"refusals":[],"warnings":[],"lints":[],"resolved":["2:12","3:5"],"selected":["2:12","3:5"],"main":"2:12","lockScreenURL":"velmoria-live-activity://open/card/2","dynamicIslandURL":"velmoria-live-activity://open/dynamic_island/2","now":"2026-12-18T09:00:00Z","id":"act-race-and-quest","version":")" VELMORIA_VERSION
         R"("})"},
        {"rank-push-companions", 0,
         R"({"ok":true,"errors":[],"notes":[],"refusals":[],"warnings":[],"lints":[],"resolved":["2:12","3:5","4:202612"],"selected":["2:12","3:5","4:202612"],"main":"2:12",)"},
        {"rank-push-scope-mismatch", 0,
         R"({"ok":true,"errors":[],"notes":[],"refusals":[],"warnings":[],"lints":[{"file":"examples/rank-push-scope-mismatch/push.json","path":"aps.content-state.items[0]","kind":"notShown","message":"4:202612 is not shown: a rank push shows its companions and one monthly item that matches the rank binding, not this","line":7,"column":9}],"resolved":["3:5"],"selected":["3:5"],"main":"3:5",)"},
        {"construction-only", 0,
         R"({"ok":true,"errors":[],"notes":[],"refusals":[],"warnings":[],"lints":[{"file":"examples/construction-only/state.json","path":"items[1]","kind":"notShown","message":"2:12 is not shown: an active early-construction item shows alone","line":20,"column":5}],"resolved":["5:3","2:12"],"selected":["5:3"],"main":"5:3",)"},
        {"all-ended", 0,
         R"x({"ok":true,"errors":[],"notes":[],"refusals":[],"warnings":[],"lints":[{"file":"examples/all-ended/state.json","path":"items[0]","kind":"notShown","message":"2:12 is not shown: it ended at 2026-12-18T09:00:00Z, not after now (2026-12-18T09:00:00Z)","line":3,"column":5},)x"},
        {"decode-failure", 1,
         R"({"ok":false,"errors":[{"file":"examples/decode-failure/state.json","path":"items[2].monthly.updatedAt","kind":"keyNotFound","message":"No value associated with key \"updatedAt\".","line":23,"column":18}],"notes":[],"refusals":[],"warnings":[],"lints":[],"resolved":[],"selected":[],"main":null,"lockScreenURL":null,"dynamicIslandURL":null,"version":")" VELMORIA_VERSION
         R"("})"},
    };
    for (const auto& c : cases) {
        auto run = runProgram(std::string("check examples/") + c.folder + " --json");
        EXPECT_EQ(run.status, c.status) << c.folder;
        EXPECT_EQ(run.output.rfind(c.expected, 0), 0u) << c.folder << "\n" << run.output;
    }
}

TEST(CheckCommand, NowOverridesAndTextNamesTheFailure) {
    // An hour and more later the race has ended and the quest leads.
    auto later = runProgram("check examples/race-and-quest --now 2026-12-18T10:05:09Z --json");
    EXPECT_EQ(later.status, 0);
    EXPECT_NE(later.output.find(R"("selected":["3:5"])"), std::string::npos) << later.output;

    auto text = runProgram("check examples/decode-failure");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(
        text.output,
        "examples/decode-failure/state.json:23:18: items[2].monthly.updatedAt: No value associated with key "
        "\"updatedAt\".\n");
}

TEST(CheckCommand, GithubAnnotationsPutFailuresOnTheirLine) {
    // A folder whose name holds the characters an annotation's properties must escape.
    auto dir = std::filesystem::temp_directory_path() /
               ("velmoria-annotations-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())) /
               "a,b:c";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "attributes.json") << R"({"game": "velmoria"})";
    std::ofstream(dir / "state.json") << "{\"items\": [\n  {\"kind\": 2,,}\n]}\n";
    std::string escapedDir = dir.parent_path().string() + "/a%2Cb%3Ac";
    struct {
        std::string args;
        int status;
        std::string expected;
    } cases[] = {
        {"check examples/decode-failure --format github", 1,
         "::error "
         "file=examples/decode-failure/"
         "state.json,line=23,col=18,title=keyNotFound::items[2].monthly.updatedAt: No "
         "value associated with key \"updatedAt\".\n"},
        // The second comma of line 2 is its 14th character.
        {"check '" + dir.string() + "' --format github", 1,
         "::error file=" + escapedDir + "/state.json,line=2,col=14,title=syntax error::"},
        {"check examples/race-alone --format github", 0, "race-alone: ok"},
        {"check examples/race-alone --format github --json", 2, ""},
        {"check examples/race-alone --format gitlab", 2, ""},
    };
    for (const auto& c : cases) {
        auto run = runProgram(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.output.rfind(c.expected, 0), 0u) << c.args << "\n" << run.output;
    }
    std::filesystem::remove_all(dir.parent_path());
}

TEST(CheckCommand, UsageAndFileErrors) {
    struct {
        const char* args;
        int status;
    } cases[] = {
        {"check", 2},
        {"check examples/race-alone --now tomorrow", 2},
        {"check examples/race-alone --now 2026-12-18T09:00:00", 2},  // no zone
        {"check examples/race-alone --bogus", 2},
        {"check examples/no-such-folder", 2},
        {"check --attributes examples/race-alone/attributes.json --state examples/race-alone/missing.json",
         1},
        {"check --attributes examples/race-alone/attributes.json --state /dev/zero", 1},
        {"check --attributes examples/race-alone/attributes.json --state examples/race-alone/state.json "
         "--now 0",
         0},
        {"check --companions "
         "examples/rank-push-companions/app-groups/group.com.velmoria.game/monthly-companions.json",
         0},
        {"check --companions examples/race-alone/state.json", 1},
        {"check --help", 0},
        {"frobnicate", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(runProgram(c.args).status, c.status) << c.args;
}

TEST(PrintableText, ControlCharactersAreEscaped) {
    struct {
        std::string text, shown;
    } cases[] = {
        {"act-race", "act-race"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b[2J\x07", "\\x1b[2J\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"next\xc2\x85line", "next\\u0085line"},                                     // U+0085, a C1 control
        {"caf\xc3\xa9 \xe2\x80\x94 \xc2\xa0", "caf\xc3\xa9 \xe2\x80\x94 \xc2\xa0"},  // kept
        {"\xff\xc2", "\xff\xc2"},  // not UTF-8: kept as it is
    };
    for (const auto& c : cases) EXPECT_EQ(app::printable(c.text), c.shown) << c.shown;
}

TEST(CheckCommand, AnIdIsPrintedWithItsControlCharactersEscaped) {
    ::testing::internal::CaptureStdout();
    int status = app::runCheck({"examples/race-alone", "--id", "evil\x1b[2J\nrace-alone: ok"});
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(
        output.rfind("race-alone: ok (id evil\\x1b[2J\\nrace-alone: ok, now 2026-12-18T09:00:00Z)\n", 0), 0u)
        << output;
}

}  // namespace
}  // namespace velmoria
