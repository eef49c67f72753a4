#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/document_cases.hpp"
#include "support/run_program.hpp"

namespace velmoria {
namespace {

namespace fs = std::filesystem;
using fixtures::runProgram;

// A folder of one activity at 2026-12-18T09:00:00Z (1797584400), with its attributes.
struct Folder {
    fs::path root;
    explicit Folder(const std::string& name) {
        root = fs::temp_directory_path() / ("velmoria-verdicts-" + std::to_string(::getpid())) / name;
        fs::remove_all(root);
        fs::create_directories(root);
        write("attributes.json", R"({"game": "velmoria"})");
        write("activity.json", R"({"now": 1797584400})");
    }
    ~Folder() { fs::remove_all(root.parent_path()); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(root / name) << text; }
};

std::string push(const std::string& aps) {
    return R"({"aps": {)" + aps + "}}";
}
const std::string kItem = R"({"kind": 2, "roundId": 1, "endsAt": 1797588000, "value": 3, "target": 10})";
const std::string kState = R"("content-state": {"items": [)" + kItem + "]}";
const std::string kUpdate = R"("event": "update", "timestamp": 1797584300, )" + kState;
const std::string kStart =
    R"("event": "start", "timestamp": 1797584300, "attributes-type": "VelmoriaActivityAttributes", )"
    R"("attributes": {"game": "velmoria"}, )" +
    kState;

// A compact push of exactly `size` bytes, padded by a member the phone does not read.
std::string pushOfSize(std::size_t size) {
    const std::string head =
        R"({"aps":{"event":"update","timestamp":1797584300,"content-state":{"items":[]}},"pad":")";
    return head + std::string(size - head.size() - 2, 'x') + "\"}";
}

// {"items":[],"monthlyScope":"<scope>"} is 30 bytes and the scope's, a slash counting two.
std::string stateWithScope(const std::string& scope) {
    return R"({"items":[],"monthlyScope":")" + scope + "\"}";
}

// The pushes of the table below that are documents of their own, for the schema agreement test.
const fixtures::DocumentCases kPushCases(
    "push", "verdicts",
    {push(kUpdate), push(R"("event": "update", )" + kState),
     push(R"("event": "updat", "timestamp": 1, )" + kState), push(R"("timestamp": 1, )" + kState),
     push(R"("event": "update", "timestamp": "soon", )" + kState), push(kUpdate + R"(, "alert": "hello")"),
     push(kUpdate + R"(, "stale-date": "soon")"), push(kUpdate + R"(, "relevance-score": 150)"),
     push(R"("event": "end", "timestamp": 1797584300, )" + kState), push(kStart)});

TEST(CheckVerdicts, WhatThePhoneRefusesFailsWithItsRuleAndWhereItIs) {
    struct {
        const char* name;
        const char* file;
        std::string text;
        const char* args;
        int status;
        std::string expected;  // a line of check's output, or "" for a plain ok
    } cases[] = {
        {"an update", "push.json", push(kUpdate), "", 0, ""},
        {"an end", "push.json", push(R"("event": "end", "timestamp": 1797584300, )" + kState), "", 0, ""},
        {"a start push beside attributes.json", "push.json", push(kStart), "", 0, ""},
        {"no timestamp", "push.json", push(R"("event": "update", )" + kState), "", 1,
         "refused: FILE:1:9: aps.timestamp: missing; the phone drops a push without one"},
        {"a timestamp that is not a number", "push.json",
         push(R"("event": "update", "timestamp": "soon", )" + kState), "", 1,
         "FILE:1:29: aps.timestamp: Expected to decode Int64 but found a string instead."},
        {"an event misspelt", "push.json", push(R"("event": "updat", "timestamp": 1797584300, )" + kState),
         "", 1,
         "refused: FILE:1:10: aps.event: \"updat\" is none of start, update, end; the phone drops the push "
         "(docs/replay.md rule 10, ActivityKit push notifications)"},
        {"no event", "push.json", push(R"("timestamp": 1797584300, )" + kState), "", 1,
         "refused: FILE:1:9: aps.event: missing; a Live Activity push says start, update or end"},
        {"a start push of another attributes type", "push.json",
         push(
             R"("event": "start", "timestamp": 1, "attributes-type": "Other", "attributes": {"game": "g"}, )" +
             kState),
         "", 1,
         "refused: FILE:1:44: aps.attributes-type: starts nothing: aps.attributes-type: \"Other\" is not"},
        {"a start push whose attributes do not decode", "push.json",
         push(R"("event": "start", "timestamp": 1, "attributes-type": "VelmoriaActivityAttributes", )"
              R"("attributes": {"game": 5}, )" +
              kState),
         "", 1,
         "refused: FILE:1:108: aps.attributes.game: starts nothing: aps.attributes.game: Expected to decode"},
        {"a content state of 4096 bytes", "state.json", stateWithScope(std::string(4066, 's')), "", 0, ""},
        {"a content state of 4097 bytes", "state.json", stateWithScope(std::string(4067, 's')), "", 1,
         "refused: FILE: the content state is 4097 bytes encoded; the phone starts no activity with more "
         "than 4096"},
        {"slashes count twice", "state.json", stateWithScope(std::string(2048, '/')), "", 1,
         "refused: FILE: the content state is 4126 bytes encoded"},
        {"a push of 4096 bytes", "push.json", pushOfSize(4096), "", 0, ""},
        {"a push of 4097 bytes", "push.json", pushOfSize(4097), "", 1,
         "refused: FILE: the push is 4097 bytes without white space; APNs refuses a payload of more than "
         "4096 "
         "with 413 PayloadTooLarge (docs/replay.md rule 12, APNs Generating a remote notification)"},
        {"white space is not sent", "push.json", "\n\n  " + pushOfSize(4096) + "\n\n", "", 0, ""},
        // Where the evidence does not say, a warning, which fails only when strict.
        {"an alert that is a string", "push.json", push(kUpdate + R"(, "alert": "hello")"), "", 0,
         "  warning: FILE:1:159: aps.alert: a string; a Live Activity alert is an object with title, body "
         "and "
         "sound"},
        {"an alert that is a string, strict", "push.json", push(kUpdate + R"(, "alert": "hello")"),
         " --strict", 1, "  warning: FILE:1:159: aps.alert: a string;"},
        {"a stale date that is not a number", "push.json", push(kUpdate + R"(, "stale-date": "soon")"), "", 0,
         "  warning: FILE:1:159: aps.stale-date: not whole seconds since 1970; the phone ignores it"},
        {"a relevance score of 150", "push.json", push(kUpdate + R"(, "relevance-score": 150)"), "", 0,
         "  warning: FILE:1:159: aps.relevance-score: 150 lies outside 0 to 100"},
        {"a relevance score of 100", "push.json", push(kUpdate + R"(, "relevance-score": 100)"), "", 0, ""},
    };
    for (const auto& c : cases) {
        Folder folder("verdict");
        folder.write(c.file, c.text);
        const std::string file = (folder.root / c.file).string();
        auto run = runProgram("check '" + folder.root.string() + "'" + c.args);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
        std::string expected = c.expected;
        if (auto at = expected.find("FILE"); at != std::string::npos) expected.replace(at, 4, file);
        if (expected.empty()) {
            EXPECT_NE(run.output.find("verdict: ok"), std::string::npos) << c.name << "\n" << run.output;
            EXPECT_EQ(run.output.find("warning:"), std::string::npos) << c.name << "\n" << run.output;
        } else {
            EXPECT_NE(run.output.find(expected), std::string::npos) << c.name << "\n" << run.output;
        }
    }
}

TEST(CheckLints, WhatThePhonePassesOverIsSaidWithoutFailing) {
    const std::string item = R"({"kind": 2, "roundId": 1, "endsAt": 1797588000, "value": 3, "target": 10)";
    auto state = [](const std::string& items, const std::string& rest = "") {
        return R"({"items": [)" + items + "]" + rest + "}";
    };
    struct {
        const char* name;
        std::string state;
        std::vector<std::string> expected;  // what each lint's message says, in order
    } cases[] = {
        {"known members only", state(item + "}", R"(, "rankPush": false)"), {}},
        {"a swap",
         state(item + "}", R"(, "rankPsuh": true)"),
         {"\"rankPsuh\" is no member the phone reads; it passes over it; did you mean `rankPush`?"}},
        {"a letter's case",
         state(item + "}", R"(, "rankpush": true)"),
         {"\"rankpush\" is no member the phone reads; it passes over it; did you mean `rankPush`?"}},
        {"two edits",
         state(item + "}", R"(, "monthlyScop": "s", "mnthlyStatus": 1)"),
         {"\"monthlyScop\" is no member the phone reads; it passes over it; did you mean `monthlyScope`?",
          "\"mnthlyStatus\" is no member the phone reads; it passes over it; did you mean `monthlyStatus`?"}},
        {"nothing near",
         state(item + "}", R"(, "colour": "red")"),
         {"\"colour\" is no member the phone reads; it passes over it"}},
        {"inside an item",
         state(item + R"(, "ednsAt": 5})"),
         {"\"ednsAt\" is no member the phone reads; it passes over it; did you mean `endsAt`?"}},
        {"an end in milliseconds",
         state(R"({"kind": 3, "roundId": 1, "endsAt": 1797588000000, "value": 0, "target": 1})"),
         {"as milliseconds it is 2026-12-18T10:00:00Z: times are whole seconds since 1970"}},
        // 1797584400 + 366 days is 1829206800, 2027-12-19T09:00:00Z.
        {"an end more than a year ahead",
         state(R"({"kind": 3, "roundId": 1, "endsAt": 1829206800, "value": 0, "target": 1})"),
         {"2027-12-19T09:00:00Z is more than a year after now (2026-12-18T09:00:00Z)"}},
        {"an end within a year",
         state(R"({"kind": 3, "roundId": 1, "endsAt": 1826000000, "value": 0, "target": 1})"),
         {}},
        {"an unknown kind",
         state(item + R"(}, {"kind": 7, "colour": 1})"),
         {"kind 7 names no kind (2 to 5); the phone skips the element"}},
        {"a monthly kind without monthly",
         state(item + R"(}, {"kind": 4, "roundId": 9, "endsAt": 1797588000, "value": 0, "target": 0})"),
         {"4:9 is not shown: a monthly-ranking item without `monthly` is never shown"}},
        {"a construction kind without construction",
         state(item + R"(}, {"kind": 5, "roundId": 9, "endsAt": 1797588000, "value": 0, "target": 0})"),
         {"5:9 is not shown: an early-construction item without `construction` is never shown"}},
        {"an item that has ended",
         state(item + R"(}, {"kind": 3, "roundId": 2, "endsAt": 1797584400, "value": 0, "target": 1})"),
         {"3:2 is not shown: it ended at 2026-12-18T09:00:00Z, not after now (2026-12-18T09:00:00Z)"}},
        {"a second monthly item",
         state(item +
               R"(}, {"kind": 4, "roundId": 1, "endsAt": 1797588000, "value": 0, "target": 0, "monthly": )"
               R"({"scope": "s", "month": "m", "season": 1, "rank": 3, "score": 1, "previousRank": 2, )"
               R"("previousScore": 2, "nextRank": 4, "nextScore": 0, "updatedAt": 1797584000}}, )"
               R"({"kind": 4, "roundId": 2, "endsAt": 1797588001, "value": 0, "target": 0, "monthly": )"
               R"({"scope": "s", "month": "m", "season": 1, "rank": 3, "score": 1, "previousRank": 2, )"
               R"("previousScore": 2, "nextRank": 4, "nextScore": 0, "updatedAt": 1797584000}})"),
         {"4:2 is not shown: the strip shows only the first monthly item among the others"}},
    };
    for (const auto& c : cases) {
        Folder folder("lint");
        folder.write("state.json", c.state);
        auto run = runProgram("check '" + folder.root.string() + "' --json");
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
        std::vector<std::string> messages;
        const std::string lints = run.output.substr(run.output.find("\"lints\":"));
        for (std::size_t at = lints.find("\"message\":\""); at != std::string::npos;
             at = lints.find("\"message\":\"", at + 1)) {
            std::size_t begin = at + 11, end = begin;
            while (end < lints.size() && !(lints[end] == '"' && lints[end - 1] != '\\')) ++end;
            std::string message = lints.substr(begin, end - begin);
            for (std::size_t q; (q = message.find("\\\"")) != std::string::npos;) message.replace(q, 2, "\"");
            messages.push_back(message);
        }
        ASSERT_EQ(messages.size(), c.expected.size()) << c.name << "\n" << run.output;
        for (std::size_t i = 0; i < messages.size(); ++i)
            EXPECT_NE(messages[i].find(c.expected[i]), std::string::npos) << c.name << ": " << messages[i];
        // Strict, a lint fails.
        EXPECT_EQ(runProgram("check '" + folder.root.string() + "' --strict").status,
                  c.expected.empty() ? 0 : 1)
            << c.name;
    }
}

TEST(CheckPositions, EveryErrorAndLintIsOnItsLine) {
    Folder folder("positions");
    // Line 3 lacks endsAt and has "endsAtt"; line 4 holds a value that is a string; line 6 a misspelt flag.
    folder.write(
        "state.json",
        "{\n"
        "  \"items\": [\n"
        "    {\"kind\": 2, \"roundId\": 1, \"endsAtt\": 1797588000, \"value\": 3, \"target\": 10},\n"
        "    {\"kind\": 3, \"roundId\": 2, \"endsAt\": 1797588000, \"value\": \"3\", \"target\": 10}\n"
        "  ],\n"
        "  \"rankPsuh\": true\n"
        "}\n");
    const std::string file = (folder.root / "state.json").string();
    auto text = runProgram("check '" + folder.root.string() + "'");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.output,
              file +
                  ":3:5: items[0].endsAt: No value associated with key \"endsAt\". (the object has "
                  "\"endsAtt\" at line 3, misspelt?)\n"
                  "  also: " +
                  file +
                  ":4:53: items[1].value: Expected to decode Int64 but found a string instead. [also "
                  "found; the phone reports only the first failure]\n");
    auto github = runProgram("check '" + folder.root.string() + "' --github");
    EXPECT_EQ(
        github.output.rfind("::error file=" + file + ",line=3,col=5,title=keyNotFound::items[0].endsAt:", 0),
        0u)
        << github.output;
    EXPECT_NE(github.output.find("::notice file=" + file + ",line=4,col=53,title=typeMismatch::"),
              std::string::npos)
        << github.output;
    auto asJson = runProgram("check '" + folder.root.string() + "' --json");
    EXPECT_NE(asJson.output.find(
                  R"("path":"items[0].endsAt","kind":"keyNotFound","message":"No value associated )"
                  R"(with key \"endsAt\".","line":3,"column":5,"note":"the object has \"endsAtt\" )"),
              std::string::npos)
        << asJson.output;

    // Mended, the lint of line 6 shows, on its line.
    folder.write("state.json",
                 "{\n"
                 "  \"items\": [\n"
                 "    {\"kind\": 2, \"roundId\": 1, \"endsAt\": 1797588000, \"value\": 3, \"target\": 10}\n"
                 "  ],\n"
                 "\n"
                 "  \"rankPsuh\": true\n"
                 "}\n");
    auto lint = runProgram("check '" + folder.root.string() + "' --github");
    EXPECT_EQ(lint.status, 0);
    EXPECT_NE(lint.output.find("::notice file=" + file + ",line=6,col=3,title=unknownMember::rankPsuh: "),
              std::string::npos)
        << lint.output;
}

TEST(CheckFolders, OneVerdictEachAndOneSummary) {
    auto run = runProgram("check examples/race-alone examples/decode-failure examples/race-and-quest");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("race-alone: ok"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("examples/decode-failure/state.json:23:18: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("race-and-quest: ok"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nchecked 3: 2 ok, 1 failed\n"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace velmoria
