#include "app/serve/preview_server.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "app/output/atomic_file.hpp"
#include "platform/json/document.hpp"
#include "platform/json/writer.hpp"
#include "support/presentations.hpp"
#include "support/run_program.hpp"

extern char** environ;

namespace velmoria {
namespace {

namespace fs = std::filesystem;
using app::PreviewServer;
using app::RenderingService;

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void spit(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

json::Document parse(const std::string& text) {
    auto doc = json::Document::parse(text);
    EXPECT_TRUE(doc.ok()) << text.substr(0, 200);
    return std::move(doc).value();
}

std::string member(const json::Value& v, const char* name) {
    auto m = v.member(name);
    if (!m || m->type() != json::ValueType::string) return "<none>";
    return std::string(m->string());
}

// A server over copies of two examples in a fresh folder, on 127.0.0.1 and a free port.
class PreviewServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A client still sending a body the server refused and closed gets EPIPE, not a signal that ends
        // the test process.
        ::signal(SIGPIPE, SIG_IGN);
        static const widget::WidgetRuntime host(VelmoriaActivityWidget{}.body());
        std::string error;
        auto opened = RenderingService::open(host, error);
        ASSERT_TRUE(opened) << error;
        service_ = new RenderingService(std::move(*opened));
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("velmoria-serve-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "served");
        for (const char* example : {"race-and-quest", "decode-failure"})
            fs::copy(testing::examplesFolder() / example, root_ / "served" / example,
                     fs::copy_options::recursive);
        spit(root_ / "secret.json", "{}");
        serve(foldersOf({folder("race-and-quest"), folder("decode-failure")}));
    }
    void TearDown() override {
        stopServing();
        fs::remove_all(root_);
    }
    static std::vector<app::ServedFolder> foldersOf(const std::vector<fs::path>& paths) {
        std::vector<std::string> names;
        for (const auto& p : paths) names.push_back(p.string());
        std::string problem;
        auto folders = app::servedFolders(names, problem);
        if (!folders) ADD_FAILURE() << problem;
        return folders ? std::move(*folders) : std::vector<app::ServedFolder>{};
    }
    // Serves `folders` in place of what was served, on a free port; TearDown stops it.
    void serve(std::vector<app::ServedFolder> folders, const std::string& host = "127.0.0.1") {
        stopServing();
        server_ = std::make_unique<PreviewServer>(*service_, std::move(folders));
        auto error = server_->bind(host, 0);
        ASSERT_FALSE(error) << *error;
        ASSERT_GT(server_->port(), 0);
        thread_ = std::thread([this] { server_->run(); });
    }
    void stopServing() {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", server_->port());
        c.set_read_timeout(20, 0);
        return c;
    }
    fs::path folder(const char* name) const { return root_ / "served" / name; }

    std::string renderBody(const std::string& state, const std::string& extra = "") const {
        json::Writer w;
        w.beginObject()
            .member("activity", std::string("race-and-quest"))
            .member("attributes", slurp(folder("race-and-quest") / "attributes.json"))
            .member("state", state)
            .member("activityFile", slurp(folder("race-and-quest") / "activity.json"))
            .member("scale", std::string("1"));
        w.endObject();
        std::string body = w.take();
        if (!extra.empty()) body.insert(body.size() - 1, "," + extra);
        return body;
    }

    static RenderingService* service_;
    fs::path root_;
    std::unique_ptr<PreviewServer> server_;
    std::thread thread_;
};

RenderingService* PreviewServerTest::service_ = nullptr;

TEST_F(PreviewServerTest, ListsTheFoldersAndWhetherTheyCheck) {
    auto res = client().Get("/api/activities");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    auto doc = parse(res->body);
    auto list = *doc.root().member("activities");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(member(list.element(0), "id"), "race-and-quest");
    EXPECT_TRUE(list.element(0).member("ok")->boolean());
    EXPECT_EQ(member(list.element(1), "id"), "decode-failure");
    EXPECT_FALSE(list.element(1).member("ok")->boolean());
}

TEST_F(PreviewServerTest, ShowsAnActivitysFilesCheckAndTimeline) {
    auto res = client().Get("/api/activities/race-and-quest");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    auto doc = parse(res->body);
    auto root = doc.root();
    EXPECT_EQ(member(*root.member("files"), "state.json"), slurp(folder("race-and-quest") / "state.json"));
    EXPECT_EQ(member(*root.member("check"), "main"), "2:12");
    // From activity.json's 09:00Z: the race (ends 1797588309, 10:05:09Z) leaves, then the quest (13:00Z).
    auto instants = *root.member("timeline")->member("instants");
    ASSERT_EQ(instants.size(), 3u);
    EXPECT_EQ(member(instants.element(0), "at"), "2026-12-18T09:00:00Z");
    EXPECT_EQ(member(instants.element(1), "at"), "2026-12-18T10:05:09Z");
    EXPECT_EQ(member(instants.element(1), "main"), "3:5");
    EXPECT_EQ(member(instants.element(2), "at"), "2026-12-18T13:00:00Z");

    EXPECT_EQ(client().Get("/api/activities/elsewhere")->status, 404);
}

// A folder with pushes/ gets its replay: the frames and the contents they show, which the page draws.
TEST_F(PreviewServerTest, AFolderWithPushesHasItsReplay) {
    fs::copy(testing::examplesFolder() / "race-pushes-out-of-order", root_ / "replayed",
             fs::copy_options::recursive);
    serve(foldersOf({root_ / "replayed", folder("race-and-quest")}));
    auto c = client();

    auto detail = c.Get("/api/activities/replayed");
    ASSERT_TRUE(detail);
    EXPECT_NE(detail->body.find(R"("replay":true)"), std::string::npos) << detail->body.substr(0, 300);
    auto res = c.Get("/api/activities/replayed/replay");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    auto doc = parse(res->body);
    auto replay = *doc.root().member("replay");
    auto frames = *replay.member("frames");
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(member(frames.element(3), "event").rfind("dropped ", 0), 0u);
    // The dropped push's frame shows the content of the push before it.
    auto contentOf = [&](std::size_t i) { return frames.element(i).member("contentIndex")->numberToken(); };
    EXPECT_EQ(contentOf(3), contentOf(2));
    auto contents = *replay.member("contents");
    std::size_t shown = std::stoul(std::string(contentOf(3)));
    ASSERT_LT(shown, contents.size());
    EXPECT_NE(member(contents.element(shown), "state").find(R"("value":7)"), std::string::npos);

    // The race-and-quest folder has no pushes.
    EXPECT_EQ(c.Get("/api/activities/race-and-quest/replay")->status, 404);
}

TEST_F(PreviewServerTest, RendersGivenTextsWithImagesInline) {
    std::string state = slurp(folder("race-and-quest") / "state.json");
    state.replace(state.find("\"value\": 3"), 10, "\"value\": 9");
    // As a browser asks; compressing the inline images would cost more than drawing them.
    auto res = client().Post("/api/render", {{"Accept-Encoding", "gzip, deflate, br"}}, renderBody(state),
                             "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body.substr(0, 300);
    EXPECT_FALSE(res->has_header("Content-Encoding")) << res->get_header_value("Content-Encoding");
    auto doc = parse(res->body);
    auto lock = *doc.root().member("lockScreen");
    std::string data = member(lock, "imageData");
    ASSERT_EQ(data.rfind("data:image/png;base64,", 0), 0u);
    // Base64 of the PNG signature and IHDR: the width, 371 points at 1x, sits in bytes 16..19.
    std::string head = data.substr(22, 32);
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    for (std::size_t i = 0; i + 3 < head.size(); i += 4) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = v << 6 | static_cast<std::uint32_t>(digits.find(head[i + k]));
        bytes += static_cast<char>(v >> 16);
        bytes += static_cast<char>(v >> 8);
        bytes += static_cast<char>(v);
    }
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    auto be32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(bytes[at])) << 24 |
               std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
               std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 371u);
    bool nine = false;
    lock.member("texts")->forEachElement(
        [&](std::size_t, json::Value t) { nine |= member(t, "text") == "9/10"; });
    EXPECT_TRUE(nine);
    EXPECT_EQ(member(*doc.root().member("dynamicIsland"), "url"),
              "velmoria-live-activity://open/dynamic_island/2");
}

TEST_F(PreviewServerTest, DecodeFailureAnswersAsCheckDoes) {
    const std::string bad = "{\n  \"items\": [\n    {\"kind\": 2,,}\n  ]\n}\n";
    auto res = client().Post("/api/render", renderBody(bad), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The same text on disk, checked by the program.
    spit(folder("race-and-quest") / "state.json", bad);
    auto check = fixtures::runProgram("check '" + folder("race-and-quest").string() + "' --json");
    EXPECT_EQ(check.status, 1);
    auto served = parse(res->body);
    auto checked = parse(check.output);
    EXPECT_FALSE(served.root().member("ok")->boolean());
    auto errors = *served.root().member("errors");
    ASSERT_EQ(errors.size(), 1u);
    for (const char* name : {"file", "path", "kind", "message"})
        EXPECT_EQ(member(errors.element(0), name), member(checked.root().member("errors")->element(0), name))
            << name;
    EXPECT_EQ(errors.element(0).member("line")->numberToken(), "3");
    EXPECT_EQ(errors.element(0).member("column")->numberToken(), "16");
}

// A companion file given with the request is read in place of the container's and never written.
TEST_F(PreviewServerTest, RendersARankPushWithCompanionsGivenInline) {
    fs::copy(testing::examplesFolder() / "rank-push-companions", root_ / "rank", fs::copy_options::recursive);
    const fs::path onDisk =
        root_ / "rank" / "app-groups" / "group.com.velmoria.game" / "monthly-companions.json";
    const std::string before = slurp(onDisk);
    serve(foldersOf({root_ / "rank"}));
    auto c = client();

    // One race, round 13 at 6 of 10, in place of the file's race (round 12, 3 of 10) and quest (round 5).
    const std::string edited =
        R"({"id": "act-rank-push", "items": [{"kind": 2, "roundId": 13, "endsAt": 1797588309, "value": 6, "target": 10}]})";
    const std::string otherActivity =
        R"({"id": "act-elsewhere", "items": [{"kind": 2, "roundId": 13, "endsAt": 1797588309, "value": 6, "target": 10}]})";
    json::Writer quoted;
    quoted.string(edited);
    struct Case {
        const char* name;
        std::string companions;  // the member's JSON, or empty for none
        std::string main;        // the selection's main item
        std::string others;      // the other items, joined
        std::string shown;       // a text of the lock screen
    };
    const Case cases[] = {
        // The container's file: its race and quest join the monthly item.
        {"none", "", "2:12", "3:5 4:202612", "3/10"},
        {"an object", edited, "2:13", "4:202612", "6/10"},
        {"a string", quoted.str(), "2:13", "4:202612", "6/10"},
        // A file for another activity is ignored, as on the phone: the initial companions remain.
        {"another activity's", otherActivity, "2:11", "4:202612", "1/10"},
    };
    for (const auto& k : cases) {
        std::string body = R"({"activity": "rank", "scale": 1)";
        if (!k.companions.empty()) body += R"(, "companions": )" + k.companions;
        body += "}";
        auto res = c.Post("/api/render", body, "application/json");
        ASSERT_TRUE(res) << k.name;
        ASSERT_EQ(res->status, 200) << k.name << ": " << res->body.substr(0, 300);
        auto doc = parse(res->body);
        ASSERT_TRUE(doc.root().member("ok")->boolean()) << k.name << ": " << res->body.substr(0, 300);
        auto selection = *doc.root().member("selection");
        EXPECT_EQ(member(selection, "main"), k.main) << k.name;
        std::string others;
        selection.member("others")->forEachElement(
            [&](std::size_t i, json::Value v) { others += (i ? " " : "") + std::string(v.string()); });
        EXPECT_EQ(others, k.others) << k.name;
        bool shown = false;
        doc.root().member("lockScreen")->member("texts")->forEachElement([&](std::size_t, json::Value t) {
            shown |= member(t, "text") == k.shown;
        });
        EXPECT_TRUE(shown) << k.name << ": no text " << k.shown;
    }

    struct Failure {
        const char* companions;
        const char* kind;
        const char* path;
        std::size_t line;
    };
    const Failure failures[] = {
        {R"("{\n  \"id\": \"act-rank-push\",,\n}")", "syntaxError", "", 2},
        {R"({"id": "act-rank-push"})", "keyNotFound", "items", 0},
        {R"("{\"id\": \"act-rank-push\", \"items\": [{\"kind\": 2}]}")", "keyNotFound", "items[0].roundId",
         0},
    };
    for (const auto& f : failures) {
        auto res =
            c.Post("/api/render", std::string(R"({"activity": "rank", "companions": )") + f.companions + "}",
                   "application/json");
        ASSERT_TRUE(res) << f.companions;
        EXPECT_EQ(res->status, 200) << f.companions;
        auto doc = parse(res->body);
        EXPECT_FALSE(doc.root().member("ok")->boolean()) << f.companions;
        auto errors = *doc.root().member("errors");
        ASSERT_EQ(errors.size(), 1u) << res->body;
        EXPECT_EQ(member(errors.element(0), "file"), "companions") << f.companions;
        EXPECT_EQ(member(errors.element(0), "kind"), f.kind) << f.companions;
        EXPECT_EQ(member(errors.element(0), "path"), f.path) << f.companions;
        if (f.line) {
            EXPECT_EQ(errors.element(0).member("line")->numberToken(), std::to_string(f.line));
        }
    }
    auto refused = c.Post("/api/render", R"({"activity": "rank", "companions": [1]})", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);

    EXPECT_EQ(slurp(onDisk), before);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(onDisk.parent_path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(PreviewServerTest, BadRequestsAreRefusedAndTheServerGoesOn) {
    struct Case {
        const char* body;
        int status;
    };
    const Case cases[] = {
        {"not json", 400},
        {"[1]", 400},
        {R"({"attributes": 3, "state": "{}"})", 400},
        {R"({"attributes": "{}"})", 400},
        {R"({"state": "{}"})", 400},
        {R"({"attributes": "{}", "state": "{}", "push": "{}"})", 400},
        {R"({"activity": "elsewhere"})", 404},
        {R"({"activity": "race-and-quest", "scale": 7})", 400},
        {R"({"activity": "race-and-quest", "device": "iphone-3g"})", 400},
        {R"({"activity": "race-and-quest", "now": "yesterday"})", 400},
    };
    auto c = client();
    for (const auto& k : cases) {
        auto res = c.Post("/api/render", k.body, "application/json");
        ASSERT_TRUE(res) << k.body;
        EXPECT_EQ(res->status, k.status) << k.body << " -> " << res->body;
        EXPECT_EQ(parse(res->body).root().member("ok")->boolean(), false);
    }
    auto res = c.Post("/api/render", R"({"activity": "race-and-quest", "scale": 1})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST_F(PreviewServerTest, SavesKnownFilesAtomicallyAndRefusesEverythingElse) {
    auto c = client();
    const std::string text = "{\n  \"items\": []\n}\n";
    auto saved = c.Put("/api/activities/race-and-quest/files/state.json", text, "application/json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200) << saved->body;
    EXPECT_EQ(slurp(folder("race-and-quest") / "state.json"), text);
    for (const auto& entry : fs::directory_iterator(folder("race-and-quest")))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();

    struct Case {
        const char* path;
        int status;
    };
    const Case cases[] = {
        {"/api/activities/race-and-quest/files/notes.txt", 403},
        {"/api/activities/race-and-quest/files/push.json", 409},  // the folder holds state.json
        {"/api/activities/race-and-quest/files/..%2F..%2Fsecret.json", 400},
        {"/api/activities/race-and-quest/files/../../secret.json", 400},
        {"/api/activities/race-and-quest/files/app-groups/x.json", 400},
        {"/api/activities/elsewhere/files/state.json", 404},
        {"/api/activities/..%2F..%2F/files/state.json", 404},
    };
    for (const auto& k : cases) {
        auto res = c.Put(k.path, "{}", "application/json");
        ASSERT_TRUE(res) << k.path;
        EXPECT_EQ(res->status, k.status) << k.path << " -> " << res->body;
    }
    EXPECT_EQ(slurp(root_ / "secret.json"), "{}");
    EXPECT_FALSE(fs::exists(folder("race-and-quest") / "notes.txt"));
    EXPECT_FALSE(fs::exists(folder("race-and-quest") / "push.json"));
    EXPECT_FALSE(fs::exists(folder("race-and-quest") / "app-groups"));
}

// The pushes and the schedule come with their versions, are saved as the activity's files are, and the
// replay is read again from what was saved.
TEST_F(PreviewServerTest, SavesAPushAndTheScheduleAndTheReplayFollows) {
    fs::copy(testing::examplesFolder() / "race-pushes-out-of-order", root_ / "replayed",
             fs::copy_options::recursive);
    serve(foldersOf({root_ / "replayed"}));
    auto c = client();
    const fs::path pushes = root_ / "replayed" / "pushes";
    auto replayNow = [&] {
        auto res = c.Get("/api/activities/replayed/replay");
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
        return parse(res ? res->body : "{}");
    };
    auto shown = replayNow();
    const std::string five = (pushes / "01-five.json").string();
    auto versions = shown.root().member("versions");
    ASSERT_TRUE(versions);
    const std::string loaded = member(*versions, five.c_str());
    ASSERT_NE(loaded, "<none>");
    ASSERT_TRUE(shown.root().member("schedule"));
    auto schedule = *shown.root().member("schedule");
    EXPECT_EQ(member(schedule, "name"), "pushes/schedule.json");
    EXPECT_EQ(member(schedule, "text"), slurp(pushes / "schedule.json"));

    // A push that does not read: the replay drops it and names its line.
    const std::string broken = "{\n  \"aps\": {\n    \"timestamp\": 1797585600,,\n";
    const char* path = "/api/activities/replayed/files/pushes%2F01-five.json";
    auto saved = c.Put(path, {{"If-Match", loaded}}, broken, "application/json");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;
    EXPECT_EQ(slurp(pushes / "01-five.json"), broken);
    auto after = replayNow();
    ASSERT_TRUE(after.root().member("errors"));
    auto errors = *after.root().member("errors");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(member(errors.element(0), "file"), five);
    EXPECT_EQ(errors.element(0).member("line")->numberToken(), "3");
    // Saved again from the version first loaded: refused, and the file stays as saved.
    auto stale = c.Put(path, {{"If-Match", loaded}}, "{}", "application/json");
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 409);
    EXPECT_EQ(member(parse(stale->body).root(), "current"), broken);
    EXPECT_EQ(slurp(pushes / "01-five.json"), broken);

    // The schedule moves 02-seven.json's arrival from 09:20:01 to 09:21:00.
    std::string moved = slurp(pushes / "schedule.json");
    moved.replace(moved.find("09:20:01"), 8, "09:21:00");
    auto rescheduled = c.Put("/api/activities/replayed/files/pushes/schedule.json",
                             {{"If-Match", member(schedule, "version")}}, moved, "application/json");
    ASSERT_TRUE(rescheduled);
    ASSERT_EQ(rescheduled->status, 200) << rescheduled->body;
    auto replayed = replayNow();
    ASSERT_TRUE(replayed.root().member("replay"));
    auto events = *replayed.root().member("replay")->member("events");
    std::string arrival;
    events.forEachElement([&](std::size_t, const json::Value& e) {
        if (member(e, "kind") == "arrived" && member(e, "source") == (pushes / "02-seven.json").string())
            arrival = member(e, "at");
    });
    EXPECT_EQ(arrival, "2026-12-18T09:21:00Z");
}

// Saving over a link would replace it with a regular file; the link and its target stay as they were.
TEST_F(PreviewServerTest, RefusesToSaveOverASymbolicLink) {
    const fs::path state = folder("race-and-quest") / "state.json";
    const fs::path target = root_ / "kept-state.json";
    fs::rename(state, target);
    const std::string before = slurp(target);
    fs::create_symlink(target, state);
    auto res = client().Put("/api/activities/race-and-quest/files/state.json", "{\"items\": []}",
                            "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 409) << res->body;
    EXPECT_NE(res->body.find("state.json is a symbolic link to " + target.string()), std::string::npos)
        << res->body;
    EXPECT_TRUE(fs::is_symlink(state));
    EXPECT_EQ(fs::read_symlink(state), target);
    EXPECT_EQ(slurp(target), before);
    for (const auto& entry : fs::directory_iterator(folder("race-and-quest")))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
}

TEST_F(PreviewServerTest, NeverWritesAReadOnlyFolder) {
    // As serve shows the built-in example: read, drawn, never written.
    auto folders = foldersOf({folder("race-and-quest")});
    ASSERT_EQ(folders.size(), 1u);
    folders.front().readOnly = true;
    serve(std::move(folders));
    auto c = client();
    const std::string before = slurp(folder("race-and-quest") / "state.json");
    auto res = c.Put("/api/activities/race-and-quest/files/state.json", "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(slurp(folder("race-and-quest") / "state.json"), before);
    auto drawn = c.Post("/api/render", R"({"activity": "race-and-quest", "scale": 1})", "application/json");
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->status, 200);
}

TEST_F(PreviewServerTest, RefusesForeignHostsAndOrigins) {
    const std::string port = std::to_string(server_->port());
    struct Case {
        const char* method;
        std::string host;
        std::string origin;  // empty: none
        int status;
    };
    const Case cases[] = {
        {"GET", "127.0.0.1:" + port, "", 200},
        {"GET", "localhost:" + port, "", 200},
        {"GET", "evil.example:" + port, "", 403},
        {"GET", "127.0.0.1:1", "", 403},
        {"POST", "127.0.0.1:" + port, "http://127.0.0.1:" + port, 200},
        {"POST", "127.0.0.1:" + port, "http://localhost:" + port, 200},
        {"POST", "127.0.0.1:" + port, "http://evil.example", 403},
        {"POST", "127.0.0.1:" + port, "http://127.0.0.1:1", 403},
        {"POST", "127.0.0.1:" + port, "null", 403},
        {"PUT", "127.0.0.1:" + port, "https://evil.example", 403},
    };
    auto c = client();
    for (const auto& k : cases) {
        httplib::Headers headers = {{"Host", k.host}};
        if (!k.origin.empty()) headers.emplace("Origin", k.origin);
        const std::string body = R"({"activity": "race-and-quest", "scale": 1})";
        httplib::Result res =
            std::string(k.method) == "GET" ? c.Get("/api/activities", headers)
            : std::string(k.method) == "POST"
                ? c.Post("/api/render", headers, body, "application/json")
                : c.Put("/api/activities/race-and-quest/files/state.json", headers, "{}", "application/json");
        ASSERT_TRUE(res) << k.host << " " << k.origin;
        EXPECT_EQ(res->status, k.status) << k.method << " Host " << k.host << " Origin " << k.origin;
    }
    EXPECT_NE(slurp(folder("race-and-quest") / "state.json"), "{}");
}

TEST_F(PreviewServerTest, ConcurrentRendersAgree) {
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 8; ++i) {
        answers.push_back(std::async(std::launch::async, [this] {
            auto res = client().Post("/api/render", R"({"activity": "race-and-quest", "scale": 1})",
                                     "application/json");
            return res && res->status == 200 ? res->body : std::string("failed");
        }));
    }
    std::string first = answers[0].get();
    EXPECT_NE(first, "failed");
    for (std::size_t i = 1; i < answers.size(); ++i) EXPECT_TRUE(answers[i].get() == first) << i;
}

TEST_F(PreviewServerTest, AChangeOnDiskBecomesAnEvent) {
    std::promise<std::string> got;
    auto gotten = got.get_future();
    std::thread listener([&] {
        std::string seen;
        bool done = false;
        client().Get("/api/events", [&](const char* data, std::size_t size) {
            seen.append(data, size);
            if (!done && seen.find("event: change") != std::string::npos &&
                seen.find("\n\n", seen.find("event: change")) != std::string::npos) {
                done = true;
                got.set_value(seen);
                return false;
            }
            return true;
        });
        if (!done) got.set_value(seen);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the stream is open
    // Another editor saves by writing a new file and renaming it over.
    spit(folder("decode-failure") / ".state.json.swp", "{}");
    fs::rename(folder("decode-failure") / ".state.json.swp", folder("decode-failure") / "state.json");
    ASSERT_EQ(gotten.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    std::string stream = gotten.get();
    EXPECT_NE(stream.find(R"(data: {"activity":"decode-failure","file":"state.json"})"), std::string::npos)
        << stream;
    server_->stop();
    listener.join();
}

// A raw connection to the server on loopback, from `from` (another loopback address stands for another
// client), for what an HTTP client library does not do: stay idle, send slowly, send without end.
class RawConnection {
  public:
    RawConnection(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(RawConnection&& o) noexcept : fd_(std::exchange(o.fd_, -1)), connected_(o.connected_) {}
    bool connected() const { return connected_; }
    // False once the server no longer takes what is sent.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // What arrives within `ms` or until `until` is in it or the server closes.
    std::string receive(int ms, const std::string& until = "") {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (::poll(&p, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) continue;
            char buffer[65536];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
            if (!until.empty() && got.find(until) != std::string::npos) break;
        }
        return got;
    }
    bool closed() const { return closed_; }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

std::string eventsRequest(int port) {
    return "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

// A request by a well-behaved client, with a deadline: the server is answering others.
bool answersWithin(int port, int seconds) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(seconds, 0);
    c.set_read_timeout(seconds, 0);
    auto res = c.Get("/api/activities");
    return res && res->status == 200;
}

// More event streams than the server has threads, from a few clients, and it still answers: a stream
// holds a connection, not a thread.
TEST_F(PreviewServerTest, EventStreamsHoldNoThread) {
    const int port = server_->port();
    const unsigned threads = std::max(8u, std::thread::hardware_concurrency());
    std::vector<RawConnection> streams;
    const char* clients[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
    for (unsigned i = 0; i < 2 * threads + 4; ++i) {
        RawConnection s(port, clients[i % 5]);
        ASSERT_TRUE(s.connected());
        ASSERT_TRUE(s.send(eventsRequest(port)));
        ASSERT_NE(s.receive(3000, ": connected").find(": connected"), std::string::npos) << i;
        streams.push_back(std::move(s));
    }
    EXPECT_TRUE(answersWithin(port, 3));
    // And a change still reaches them all.
    spit(folder("race-and-quest") / "attributes.json", slurp(folder("race-and-quest") / "attributes.json"));
    for (auto& s : streams)
        EXPECT_NE(s.receive(3000, "event: change").find("event: change"), std::string::npos);
}

// A client's stream past its share ends its oldest.
TEST_F(PreviewServerTest, AClientsStreamsPastItsShareEndTheOldest) {
    const int port = server_->port();
    std::vector<RawConnection> streams;
    for (std::size_t i = 0; i <= app::kStreamsPerClient; ++i) {
        RawConnection s(port);
        ASSERT_TRUE(s.send(eventsRequest(port)));
        ASSERT_NE(s.receive(3000, ": connected").find(": connected"), std::string::npos) << i;
        streams.push_back(std::move(s));
    }
    // The chunked answer's last chunk.
    EXPECT_NE(streams.front().receive(3000, "0\r\n\r\n").find("0\r\n\r\n"), std::string::npos);
    EXPECT_EQ(streams[1].receive(300, "0\r\n\r\n").find("0\r\n\r\n"), std::string::npos);
}

// Idle connections and connections that send a header line now and then, more than the server has
// threads, leave it answering a well-behaved client.
// A body declared past the limit is refused before it is sent: the answer does not wait for it (a client
// that sends it anyway may find the connection closed under it), and nothing is saved.
TEST_F(PreviewServerTest, RefusesOversizedBodies) {
    const int port = server_->port();
    const std::string before = slurp(folder("race-and-quest") / "state.json");
    RawConnection c(port);
    ASSERT_TRUE(c.send("PUT /api/activities/race-and-quest/files/state.json HTTP/1.1\r\nHost: 127.0.0.1:" +
                       std::to_string(port) + "\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(app::kMaxRequestBody + 1) + "\r\n\r\n"));
    const std::string answer = c.receive(10000, "\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
    EXPECT_EQ(slurp(folder("race-and-quest") / "state.json"), before);
    auto after = client().Get("/api/activities");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

TEST_F(PreviewServerTest, IdleAndSlowConnectionsLockNoOneOut) {
    const int port = server_->port();
    const unsigned threads = std::max(8u, std::thread::hardware_concurrency());
    std::vector<RawConnection> idle, slow;
    for (unsigned i = 0; i < 2 * threads; ++i) idle.emplace_back(port);
    for (unsigned i = 0; i < threads + 2; ++i) {
        slow.emplace_back(port);
        slow.back().send("GET /api/activities HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& s : slow) s.send("X-Slow: " + std::to_string(round) + "\r\n");
        EXPECT_TRUE(answersWithin(port, 2)) << round;
    }
}

// A chunked body carries no length to refuse it by: once what arrived passes the limit the connection is
// closed, long before its sender is done, and nothing is saved.
TEST_F(PreviewServerTest, AChunkedBodyIsCutOffAsItArrives) {
    const int port = server_->port();
    RawConnection c(port);
    ASSERT_TRUE(c.send("PUT /api/activities/race-and-quest/files/state.json HTTP/1.1\r\nHost: 127.0.0.1:" +
                       std::to_string(port) + "\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
    std::size_t sent = 0;
    while (sent < (std::size_t{64} << 20) && c.send(chunk)) {
        sent += 0x10000;
        c.receive(0);
        if (c.closed()) break;
    }
    EXPECT_LT(sent, std::size_t{8} << 20);
    EXPECT_NE(slurp(folder("race-and-quest") / "state.json").substr(0, 1), " ");
    EXPECT_TRUE(answersWithin(port, 2));
}

// A request for many ranges of a file gets at most the file once.
TEST_F(PreviewServerTest, ManyRangesDoNotMultiplyTheAnswer) {
    auto c = client();
    auto whole = c.Get("/app.js");
    ASSERT_TRUE(whole);
    std::string ranges = "bytes=0-";
    for (int i = 0; i < 500; ++i) ranges += ",0-";
    auto res = c.Get("/app.js", {{"Range", ranges}});
    ASSERT_TRUE(res);
    EXPECT_LE(res->body.size(), whole->body.size());
}

// A save names the version it was edited from: over a file changed since, it is refused with the file
// as it is now, and the file stays as the other writer left it.
TEST_F(PreviewServerTest, ASaveOverAChangedFileIsRefusedWithItsText) {
    auto c = client();
    auto shown = c.Get("/api/activities/race-and-quest");
    ASSERT_TRUE(shown);
    auto doc = parse(shown->body);
    const std::string loaded = member(*doc.root().member("versions"), "state.json");
    ASSERT_NE(loaded, "<none>");
    const std::string theirs = "{\"editor\": true}";
    spit(folder("race-and-quest") / "state.json.new", theirs);
    fs::rename(folder("race-and-quest") / "state.json.new", folder("race-and-quest") / "state.json");
    const char* path = "/api/activities/race-and-quest/files/state.json";
    auto refused = c.Put(path, {{"If-Match", loaded}}, "{\"page\": true}", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 409);
    auto conflict = parse(refused->body);
    EXPECT_EQ(member(conflict.root(), "current"), theirs);
    EXPECT_EQ(slurp(folder("race-and-quest") / "state.json"), theirs);
    // Saved again with the version now on disk (the page's "keep mine"), it goes through.
    const std::string now = member(conflict.root(), "version");
    auto saved = c.Put(path, {{"If-Match", now}}, "{\"page\": true}", "application/json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200);
    EXPECT_EQ(slurp(folder("race-and-quest") / "state.json"), "{\"page\": true}");
    auto again = parse(c.Get("/api/activities/race-and-quest")->body);
    EXPECT_EQ(member(*again.root().member("versions"), "state.json"),
              member(parse(saved->body).root(), "version"));
    EXPECT_NE(member(parse(saved->body).root(), "version"), now);
}

// Bound to every address, the server takes an Origin of the address the page reached it by (or a loopback
// name), not of any address at all.
TEST_F(PreviewServerTest, OnEveryAddressTheOriginMustBeTheOneReached) {
    serve(foldersOf({folder("race-and-quest")}), "0.0.0.0");
    const std::string port = std::to_string(server_->port());
    const std::string body = R"({"activity": "race-and-quest", "scale": 1})";
    const struct {
        std::string origin;
        int status;
    } cases[] = {{"http://127.0.0.1:" + port, 200},
                 {"http://localhost:" + port, 200},
                 {"http://10.9.8.7:" + port, 403},
                 {"http://192.168.1.20:" + port, 403}};
    auto c = client();
    for (const auto& k : cases) {
        auto res = c.Post("/api/render", {{"Origin", k.origin}}, body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, k.status) << k.origin;
    }
}

// A save takes its body whatever its content type says, up to the documented limit.
TEST_F(PreviewServerTest, SavesWhateverTheContentType) {
    const std::string text = "{\"note\": \"" + std::string(200 * 1024, 'x') + "\"}";
    for (const char* type : {"application/x-www-form-urlencoded", "text/plain", "multipart/form-data"}) {
        auto res = client().Put("/api/activities/race-and-quest/files/activity.json", text, type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << type << ": " << res->body.substr(0, 200);
        EXPECT_EQ(slurp(folder("race-and-quest") / "activity.json"), text) << type;
    }
}

// Temporaries a crash left beside the served files go when the server starts; other files stay.
TEST_F(PreviewServerTest, StaleTemporariesOfOursGoAtStart) {
    const fs::path ours =
        folder("race-and-quest") / (std::string(".state.json") + app::kTemporaryMark + "Ab3xYz");
    const fs::path theirs = folder("race-and-quest") / ".state.json.backup";
    const fs::path other =
        folder("race-and-quest") / (std::string(".notes.txt") + app::kTemporaryMark + "Ab3xYz");
    for (const auto& f : {ours, theirs, other}) spit(f, "{}");
    serve(foldersOf({folder("race-and-quest")}));
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(theirs));
    EXPECT_TRUE(fs::exists(other));
}

// A served folder moved away and copied back is watched again.
TEST_F(PreviewServerTest, AReplacedFolderIsStillWatched) {
    const int port = server_->port();
    RawConnection stream(port);
    ASSERT_TRUE(stream.send(eventsRequest(port)));
    ASSERT_NE(stream.receive(3000, ": connected").find(": connected"), std::string::npos);
    fs::rename(folder("race-and-quest"), root_ / "moved");
    fs::copy(root_ / "moved", folder("race-and-quest"), fs::copy_options::recursive);
    stream.receive(2500);  // the folder is looked at again (and its files reported) within a second
    spit(folder("race-and-quest") / "state.json", slurp(root_ / "moved" / "state.json"));
    EXPECT_NE(stream.receive(3000, "race-and-quest").find(R"("activity":"race-and-quest")"),
              std::string::npos);
}

// A push changed on disk is an event too, named as the page saves it.
TEST_F(PreviewServerTest, AChangeInPushesBecomesAnEvent) {
    fs::copy(testing::examplesFolder() / "race-pushes-out-of-order", root_ / "replayed",
             fs::copy_options::recursive);
    serve(foldersOf({root_ / "replayed"}));
    const int port = server_->port();
    RawConnection stream(port);
    ASSERT_TRUE(stream.send(eventsRequest(port)));
    ASSERT_NE(stream.receive(3000, ": connected").find(": connected"), std::string::npos);
    const fs::path pushes = root_ / "replayed" / "pushes";
    spit(pushes / ".02-seven.json.swp", "{}");
    fs::rename(pushes / ".02-seven.json.swp", pushes / "02-seven.json");
    const std::string seen = stream.receive(3000, "02-seven.json\"}");
    EXPECT_NE(seen.find(R"(data: {"activity":"replayed","file":"pushes/02-seven.json"})"), std::string::npos)
        << seen;
    EXPECT_EQ(seen.find(".swp"), std::string::npos) << seen;
}

// A content state far past what the phone takes is refused with the reason, not answered with its size
// many times over.
TEST_F(PreviewServerTest, AStateFarPastThePhonesLimitIsRefused) {
    std::string big = "{\"items\": [";
    while (big.size() < app::kMaxServedState + 10) big += "{\"id\": \"item\", \"value\": 12345},";
    big.back() = ']';
    big += "}";
    spit(folder("race-and-quest") / "state.json", big);
    auto shown = client().Get("/api/activities/race-and-quest");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 413);
    EXPECT_NE(shown->body.find("4 KB"), std::string::npos) << shown->body.substr(0, 300);
    auto drawn = client().Post("/api/render", renderBody(big), "application/json");
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->status, 413);
}

TEST(ServeCommand, PrintsItsURLAndStopsCleanlyOnSignals) {
    for (int signal : {SIGTERM, SIGINT}) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string folder = std::string(VELMORIA_SOURCE_DIR) + "/examples/race-and-quest";
        const char* argv[] = {VELMORIA_LIVE_BINARY, "serve", folder.c_str(), "--port", "0", nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, VELMORIA_LIVE_BINARY, &actions, nullptr, const_cast<char* const*>(argv),
                                environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        // One line: the URL.
        ASSERT_EQ(line.rfind("http://127.0.0.1:", 0), 0u) << line;
        int port = std::stoi(line.substr(17));
        httplib::Client client("127.0.0.1", port);
        auto res = client.Get("/");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_NE(res->body.find("<html"), std::string::npos);
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << signal;
    }
}

}  // namespace
}  // namespace velmoria

namespace velmoria {
namespace {

// A page's answers come from its memory of the images it was sent; they are the bytes of a fresh render,
// whatever the page asked for before, and pages do not share what they are answered with.
TEST_F(PreviewServerTest, APagesAnswersAreThoseOfAFreshRender) {
    const std::string state = slurp(folder("race-and-quest") / "state.json");
    auto post = [&](const std::string& extra) {
        auto res = client().Post("/api/render", renderBody(state, extra), "application/json");
        return res && res->status == 200 ? res->body : std::string("failed");
    };
    const char* asked[] = {R"("now": 1797581109)", R"("now": 1797581112)", R"("now": 1797581112, "scale": 2)",
                           R"("now": 1797581109)"};
    for (const char* pageNow : asked) {
        const std::string fresh = post(pageNow);
        ASSERT_NE(fresh, "failed") << pageNow;
        EXPECT_TRUE(post(std::string(R"("page": "tab-1", )") + pageNow) == fresh) << pageNow;
        EXPECT_TRUE(post(std::string(R"("page": "tab-1", )") + pageNow) == fresh) << pageNow << ", again";
        EXPECT_TRUE(post(std::string(R"("page": "tab-2", )") + pageNow) == fresh)
            << pageNow << ", other page";
    }
    auto refused = client().Post(
        "/api/render", renderBody(state, R"("page": ")" + std::string(200, 'x') + "\""), "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    refused = client().Post("/api/render", renderBody(state, R"("page": 7)"), "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
}

}  // namespace
}  // namespace velmoria
