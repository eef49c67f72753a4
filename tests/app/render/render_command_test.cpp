#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <new>

#include "app/render/render_command.hpp"
#include "platform/json/document.hpp"
#include "support/phone_fonts.hpp"
#include "support/run_program.hpp"
#include "surfaces/velmoria_activity_widget.hpp"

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

// The phone's own fonts (stand-ins renamed to its families here) are drawn with, and named.
TEST_F(RenderCommand, PhoneFontsAreUsedAndNamed) {
    const std::filesystem::path fonts = out_.string() + "-fonts";
    ASSERT_TRUE(testing::writePhoneFonts(
        fonts, std::filesystem::path(VELMORIA_SOURCE_DIR) / "third_party/fonts/nunito"));
    auto run = runProgram("render examples/race-and-quest --scale 1 --fonts '" + fonts.string() +
                          "' --out '" + out_.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string json = slurp(out_ / "presentations.json");
    EXPECT_NE(json.find("\"fonts\":\"phone\""), std::string::npos);
    EXPECT_NE(json.find("\"face\":\"SF-Pro-Text-Bold.otf\""), std::string::npos);
    EXPECT_NE(json.find("\"face\":\"SF-Pro-Rounded-Regular.otf\""), std::string::npos);
    // Measured with their own widths, nothing is near a limit for want of evidence.
    EXPECT_EQ(json.find("nearLimit"), std::string::npos);
    // A folder without the phone's faces is a usage error that says so, before anything is drawn.
    const std::string errors = out_.string() + "-errors.txt";
    // Its standard error into a file: runProgram keeps standard output only.
    auto bad = runProgram("render examples/race-and-quest --fonts '" + out_.string() + "-none' --out '" +
                          out_.string() + "-bad' >'" + errors + "' 2>&1 || exit $?");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(slurp(errors).find("--fonts: the phone's fonts: no folder"), std::string::npos)
        << slurp(errors);
    std::filesystem::remove(errors);
    EXPECT_FALSE(std::filesystem::exists(out_.string() + "-bad"));
    std::filesystem::remove_all(fonts);
}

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
    std::vector<double> frame;
    bottom.member("warnings")->forEachElement([&](std::size_t, const json::Value& warning) {
        if (warning.member("kind")->string() != "cutOff") return;
        cut.emplace_back(std::string(warning.member("text")->string()),
                         std::string(warning.member("detail")->string()));
        if (auto f = warning.member("frame"))
            f->forEachElement([&](std::size_t, const json::Value& v) {
                frame.push_back(std::stod(std::string(v.numberToken())));
            });
    });
    ASSERT_EQ(cut.size(), 1u) << slurp(out_ / "race-quest-monthly" / "presentations.json");
    EXPECT_EQ(cut[0].first, "Above #2, 100,655, Below #4, \xE2\x80\xA6");
    EXPECT_NE(cut[0].second.find("4 elements cut off at the bottom edge, by up to "), std::string::npos)
        << cut[0].second;
    EXPECT_NE(cut[0].second.find("MonthlyNeighbors"), std::string::npos) << cut[0].second;
    EXPECT_EQ(cut[0].second.find("not shown at all"), std::string::npos) << cut[0].second;
    // The four cut texts together, from "Above #2" at x 24 to "97,525" ending at 347, and from the
    // scores' top at 155.14 to their bottom: one line of the 10 pt scores, 10 x 2444/2048 = 11.93 points
    // (the phone's line box), 7.07 points past the island's 160.
    const double neighbours[] = {24, 155.14, 323, 11.93};
    ASSERT_EQ(frame.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(frame[i], neighbours[i], 0.011) << i;
    // Every one of them shows a sliver above the edge and stays among the drawn texts.
    std::vector<std::string> listed;
    bottom.member("texts")->forEachElement(
        [&](std::size_t, const json::Value& text) { listed.emplace_back(text.member("text")->string()); });
    for (const char* text : {"Above #2", "100,655", "Below #4", "97,525"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), text), listed.end()) << text;
    EXPECT_NE(run.output.find("race-quest-monthly: "), std::string::npos);
    EXPECT_NE(run.output.find("(6 images, 1 warning)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("rendered 2, failed 0, warnings 1"), std::string::npos) << run.output;
}

TEST_F(RenderCommand, ListsEachWarningUnderItsPresentation) {
    const std::string args =
        "render examples/rank-push-companions examples/race-quest-monthly examples/rank-push-scope-mismatch "
        "--scale 1 --out '" +
        out_.string() + "'";
    auto run = runProgram(args);
    ASSERT_EQ(run.status, 0) << run.output;
    // Each activity's warnings, notes and lints as presentations.json gives them: under the presentation,
    // one line each, the warnings first.
    for (const char* name : {"rank-push-companions", "race-quest-monthly", "rank-push-scope-mismatch"}) {
        auto doc = json::Document::parse(slurp(out_ / name / "presentations.json"));
        ASSERT_TRUE(doc.ok());
        auto root = doc.value().root();
        std::string expected;
        std::map<std::string, std::size_t> count;
        auto section = [&](const std::string& heading, const json::Value& part,
                           std::initializer_list<const char*> lists) {
            std::string lines;
            for (const std::string list : lists) {
                const std::string mark = list == "notes" ? "note: " : list == "lints" ? "lint: " : "";
                part.member(list)->forEachElement([&](std::size_t, const json::Value& w) {
                    lines += "    " + mark + std::string(w.member("kind")->string());
                    if (auto text = w.member("text"); text && !text->string().empty())
                        lines += " \"" + std::string(text->string()) + "\"";
                    lines += ": " + std::string(w.member("detail")->string()) + "\n";
                    ++count[list];
                });
            }
            if (!lines.empty()) expected += "  " + heading + "\n" + lines;
        };
        section("payload", *root.member("payload"), {"warnings", "lints"});
        section("lock-screen", *root.member("lockScreen"), {"warnings", "notes"});
        auto island = *root.member("dynamicIsland");
        section("island-compact-leading", *island.member("compactLeading"), {"warnings", "notes"});
        section("island-compact-trailing", *island.member("compactTrailing"), {"warnings", "notes"});
        section("island-minimal", *island.member("minimal"), {"warnings", "notes"});
        for (const char* region : {"leading", "trailing", "center", "bottom"}) {
            if (auto part = island.member("expanded")->member(region))
                section(std::string("island-expanded, ") + region + " region", *part, {"warnings", "notes"});
        }
        ASSERT_FALSE(count.empty()) << name;
        auto counted = [&](const char* list, const char* one, const char* many) {
            std::size_t n = count[list];
            return n == 0 ? std::string() : ", " + std::to_string(n) + (n == 1 ? one : many);
        };
        std::string head = std::string(name) + ": " + (out_ / name).string() + " (6 images" +
                           counted("warnings", " warning", " warnings") +
                           counted("notes", " near limit", " near limit") +
                           counted("lints", " lint", " lints") + ")\n";
        EXPECT_NE(run.output.find(head + expected), std::string::npos) << head + expected << "\nin\n"
                                                                       << run.output;
    }

    // --quiet keeps the summary; --json gives each warning and note whole, with its presentation.
    auto quiet = runProgram(args + " --quiet");
    EXPECT_EQ(quiet.output, "rendered 3, failed 0, warnings 2\n");
    auto asJson = runProgram("render examples/rank-push-companions --scale 1 --json --out '" +
                             (out_ / "json").string() + "'");
    auto doc = json::Document::parse(asJson.output);
    ASSERT_TRUE(doc.ok()) << asJson.output;
    auto root = doc.value().root();
    EXPECT_EQ(root.member("warningCount")->numberToken(), "1");
    EXPECT_EQ(root.member("nearLimit")->numberToken(), "2");
    EXPECT_EQ(root.member("lints")->numberToken(), "0");
    std::vector<std::string> seen;
    for (const char* list : {"warnings", "notes"}) {
        root.member(list)->forEachElement([&](std::size_t, const json::Value& w) {
            auto region = w.member("region");
            auto frame = w.member("frame");
            seen.push_back(std::string(list) + ":" + std::string(w.member("presentation")->string()) + "/" +
                           (region ? std::string(region->string()) : "") + "/" +
                           std::string(w.member("kind")->string()) + "/" +
                           (frame ? std::to_string(frame->size()) : std::string(w.member("text")->string())));
        });
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"warnings:island-expanded/bottom/cutOff/4",
                                              "notes:island-compact-trailing//nearLimit/1:05:09",
                                              "notes:island-minimal//nearLimit/1:05:09"}));
}

TEST_F(RenderCommand, TheProgressBarLeavesTheLineBeforeAResultIsPrinted) {
    // script(1) gives the program a terminal; what it drew there comes back with its control characters.
    auto log = out_ / "terminal.log";
    std::filesystem::create_directories(out_);
    std::string command =
        "script -qec \"'" + std::string(VELMORIA_LIVE_BINARY) +
        "' render examples/race-alone examples/monthly-main examples/all-ended --scale 1 --out '" +
        (out_ / "o").string() + "'\" '" + log.string() + "' >/dev/null";
    ASSERT_EQ(std::system(("cd '" + std::string(VELMORIA_SOURCE_DIR) + "' && " + command).c_str()), 0);
    std::string drawn = slurp(log);
    // After each bar ("\r[###...] n/3") the line is erased ("\r\x1b[K") before anything else is written.
    std::size_t bars = 0;
    for (std::size_t at = drawn.find("\r["); at != std::string::npos; at = drawn.find("\r[", at + 1)) {
        ++bars;
        auto end = drawn.find("/3", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(drawn.compare(end + 2, 4, "\r\x1b[K"), 0) << drawn.substr(at, 80);
    }
    EXPECT_EQ(bars, 3u) << drawn;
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

    for (const char* args :
         {"--device iphone-9", "--scale 4", "--locale xx_YY", "--time-zone Mars/Olympus",
          "--layout-direction up", "--format gif", "--now never", "--update", "--out ''", "--compare ''"}) {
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

// The program's own widget, except that one activity's presentation runs out of memory.
class StarvedHost : public widget::ActivityHost {
  public:
    explicit StarvedHost(std::string starved) : starved_(std::move(starved)) {}
    widget::RuntimeResult<widget::Presentation> present(const widget::ActivityRequest& request,
                                                        const foundation::Platform& platform) const override {
        if (request.activityID == starved_) throw std::bad_alloc();
        return runtime_.present(request, platform);
    }

  private:
    std::string starved_;
    widget::WidgetRuntime<VelmoriaActivityAttributes> runtime_{VelmoriaActivityWidget{}.body()};
};

// Runs a shell command line from the repository root; both output streams.
fixtures::ProgramRun shell(const std::string& line) {
    fixtures::ProgramRun run;
    FILE* pipe = ::popen(("cd '" + std::string(VELMORIA_SOURCE_DIR) + "' && " + line + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

const std::string kBinary = std::string("'") + VELMORIA_LIVE_BINARY + "'";

struct InProcessRun {
    int status;
    std::string output;
};

InProcessRun renderInProcess(const widget::ActivityHost& host, const std::vector<std::string>& args) {
    ::testing::internal::CaptureStdout();
    int status = app::runRender(host, args);
    return {status, ::testing::internal::GetCapturedStdout()};
}

TEST_F(RenderCommand, GoldensRememberTheirSettingsAndEveryWrittenFileIsNamed) {
    auto golden = out_ / "golden";
    auto base = "render examples/race-alone --scale 1 --out '" + (out_ / "new").string() + "' --compare '" +
                golden.string() + "'";
    auto updated = runProgram(base + " --locale de_DE --update");
    ASSERT_EQ(updated.status, 0) << updated.output;
    EXPECT_NE(updated.output.find("; rewrote " + (golden / "race-alone").string() + "\n"), std::string::npos)
        << updated.output;
    // The manifest holds what the run was given, and the program's version.
    auto manifest = json::Document::parse(slurp(golden / "race-alone" / "golden.json"));
    ASSERT_TRUE(manifest.ok());
    auto root = manifest.value().root();
    EXPECT_EQ(root.member("version")->string(), VELMORIA_VERSION);
    struct Setting {
        const char* name;
        const char* value;
    };
    // examples/race-alone/activity.json's now; the rest as given or by default.
    for (const auto& [name, value] : std::vector<Setting>{{"device", "iphone-6.1"},
                                                          {"scale", "1"},
                                                          {"locale", "de_DE"},
                                                          {"timeZone", "UTC"},
                                                          {"layoutDirection", "ltr"},
                                                          {"format", "png"},
                                                          {"now", "2026-12-18T09:00:00Z"}})
        EXPECT_EQ(root.member("settings")->member(name)->string(), value) << name;
    EXPECT_TRUE(root.member("fonts")->member("Inter-Regular.otf").has_value());
    // The stand-ins are laid out with the shipped profile.
    const auto profileBytes = std::filesystem::file_size(std::filesystem::path(VELMORIA_SOURCE_DIR) /
                                                         "src/resources/phone-metrics.json");
    EXPECT_EQ(root.member("metricsProfile")->string(),
              "phone-metrics.json, " + std::to_string(profileBytes) + " bytes");

    // Compared without the locale: the setting is named before any pixel count, and the reports are named.
    auto report = out_ / "report.html", junit = out_ / "render.xml";
    auto compared = runProgram(base + " --report '" + report.string() + "' --junit '" + junit.string() + "'");
    EXPECT_EQ(compared.status, 1);
    auto setting = compared.output.find(
        "  drawn with other settings than the goldens: locale: de_DE in the goldens, en_US now\n");
    auto pixels = compared.output.find("pixels differ");
    ASSERT_NE(setting, std::string::npos) << compared.output;
    ASSERT_NE(pixels, std::string::npos) << compared.output;
    EXPECT_LT(setting, pixels);
    EXPECT_NE(compared.output.find("html report: " + report.string() + "\n"), std::string::npos);
    EXPECT_NE(compared.output.find("junit report: " + junit.string() + "\n"), std::string::npos);
    // Each failure of the JUnit report names its diff image, which is there.
    std::string xml = slurp(junit);
    auto diffAt = xml.find("diff image: ");
    ASSERT_NE(diffAt, std::string::npos) << xml;
    std::string diffImage = xml.substr(diffAt + 12, xml.find('\n', diffAt) - diffAt - 12);
    EXPECT_EQ(std::filesystem::path(diffImage).parent_path(), out_ / "new");
    EXPECT_TRUE(std::filesystem::is_regular_file(diffImage)) << diffImage;
    EXPECT_NE(xml.find("drawn with other settings than the goldens: locale: de_DE"), std::string::npos);

    // With the same settings, nothing is said of them.
    auto same = runProgram(base + " --locale de_DE");
    EXPECT_EQ(same.status, 0) << same.output;
    EXPECT_EQ(same.output.find("other settings"), std::string::npos) << same.output;
}

TEST_F(RenderCommand, AnActivityThatRunsOutOfMemoryFailsAloneAndTheBatchGoesOn) {
    StarvedHost host("act-race-alone");
    auto run = renderInProcess(host, {"examples/race-alone", "examples/monthly-main",
                                      "examples/race-and-quest", "--scale", "1", "--out", out_.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("race-alone: out of memory while rendering"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("rendered 2, failed 1"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(out_ / "race-alone"));
    EXPECT_TRUE(std::filesystem::exists(out_ / "monthly-main" / "presentations.json"));
    EXPECT_TRUE(std::filesystem::exists(out_ / "race-and-quest" / "presentations.json"));
}

TEST_F(RenderCommand, TwoFoldersOfOneNameAreWrittenApartAndSaySo) {
    // The same folder twice, then a copy of it elsewhere: three results, none lost.
    auto copy = out_ / "elsewhere" / "race-alone";
    std::filesystem::create_directories(copy);
    for (const char* file : {"attributes.json", "state.json", "activity.json"})
        std::filesystem::copy_file(std::filesystem::path("examples/race-alone") / file, copy / file);
    StarvedHost host("");
    auto text = renderInProcess(host, {"examples/race-alone", copy.string(), "examples/race-alone", "--scale",
                                       "1", "--out", (out_ / "o").string()});
    EXPECT_EQ(text.status, 0) << text.output;
    EXPECT_NE(
        text.output.find("race-alone-2 (" + copy.string() + "): " + (out_ / "o" / "race-alone-2").string()),
        std::string::npos)
        << text.output;
    EXPECT_NE(text.output.find("rendered 3, failed 0"), std::string::npos) << text.output;
    for (const char* name : {"race-alone", "race-alone-2", "race-alone-3"})
        EXPECT_TRUE(std::filesystem::exists(out_ / "o" / name / "presentations.json")) << name;

    auto json = renderInProcess(host, {"examples/race-alone", copy.string(), "--scale", "1", "--json",
                                       "--out", (out_ / "o").string()});
    EXPECT_EQ(json.status, 0) << json.output;
    EXPECT_NE(json.output.find(R"("activity":"race-alone-2","input":")" + copy.string() + R"(","ok":true)"),
              std::string::npos)
        << json.output;
}

TEST_F(RenderCommand, RefusesFoldersItDidNotWriteAndInputsWithOneLine) {
    auto docs = out_ / "mydocs";
    std::filesystem::create_directories(docs);
    std::ofstream(docs / "thesis.tex") << "t";
    auto file = out_ / "file";
    std::ofstream(file) << "mine";
    // Found for the last folder of a batch, while the first are already being drawn: none is written.
    auto batch = out_ / "batch";
    std::filesystem::create_directories(batch / "monthly-main");
    std::ofstream(batch / "monthly-main" / "notes.txt") << "n";
    struct {
        std::string args;
        std::string line;  // on standard error
    } cases[] = {
        {" render examples/race-alone --out '" + docs.string() + "'",
         docs.string() + " is a folder velmoria-live did not write"},
        {"render examples/race-alone --out '" + file.string() + "'", file.string() + " is a file"},
        {"render examples/race-alone examples/monthly-main --out examples",
         "--out examples/race-alone is the input"},
        {"render examples/race-alone --out examples", "--out examples holds the input examples/race-alone"},
        {"render examples/race-alone --out '" + (out_ / "o").string() + "' --compare examples --update",
         "--compare --update examples/race-alone is the input"},
        {"render examples/race-alone examples/race-quest-monthly examples/monthly-main --out '" +
             batch.string() + "'",
         (batch / "monthly-main").string() + " is a folder velmoria-live did not write"},
    };
    for (const auto& c : cases) {
        auto run = shell(kBinary + " " + c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_EQ(run.output.rfind("velmoria-live render: " + c.line, 0), 0u) << c.args << "\n" << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_EQ(slurp(docs / "thesis.tex"), "t");
    EXPECT_EQ(slurp(file), "mine");
    EXPECT_FALSE(std::filesystem::exists(out_ / "o"));
    EXPECT_EQ(slurp(batch / "monthly-main" / "notes.txt"), "n");
    EXPECT_FALSE(std::filesystem::exists(batch / "race-alone"));
    EXPECT_FALSE(std::filesystem::exists(batch / "race-quest-monthly"));
    EXPECT_TRUE(std::filesystem::exists("examples/race-alone/state.json"));
}

TEST_F(RenderCommand, TrailingSlashAndTheCurrentFolder) {
    auto run = runProgram("render examples/race-alone --scale 1 --out '" + out_.string() + "/new/'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(out_ / "new" / "lock-screen.png"));
    // Inside the activity's folder: named after it, written to ./out/<name>.
    auto copy = out_ / "race-alone";
    std::filesystem::create_directories(copy);
    for (const char* file : {"attributes.json", "state.json", "activity.json"})
        std::filesystem::copy_file(std::filesystem::path("examples/race-alone") / file, copy / file);
    auto here = shell("cd '" + copy.string() + "' && " + kBinary + " render . --scale 1");
    EXPECT_EQ(here.status, 0) << here.output;
    EXPECT_NE(here.output.find("race-alone: out/race-alone (6 images)"), std::string::npos) << here.output;
    EXPECT_TRUE(std::filesystem::exists(copy / "out" / "race-alone" / "lock-screen.png"));
}

TEST_F(RenderCommand, EarlierImagesThatAreNoImagesAreSaidToBeWhatTheyAre) {
    namespace fs = std::filesystem;
    StarvedHost host("");
    auto golden = out_ / "golden";
    std::vector<std::string> args = {
        "examples/race-alone", "--scale",      "1", "--out", (out_ / "new").string(),
        "--compare",           golden.string()};
    auto update = args;
    update.push_back("--update");
    ASSERT_EQ(renderInProcess(host, update).status, 0);
    auto g = golden / "race-alone";
    fs::remove(g / "lock-screen.png");
    ASSERT_EQ(::mkfifo((g / "lock-screen.png").c_str(), 0600), 0);
    fs::remove(g / "island-expanded.png");
    fs::create_directory(g / "island-expanded.png");
    fs::remove(g / "island-minimal.png");
    fs::resize_file(g / "island-compact.png", std::uintmax_t{1} << 30);  // sparse: nothing is stored
    // A header that claims 8192 x 8192, and no pixels at all: never decoded.
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0,
                                    13,   'I', 'H', 'D', 'R',  0,    0,    0x20, 0, 0, 0,
                                    0x20, 0,   8,   6,   0,    0,    0,    0,    0, 0, 0};
    std::ofstream(g / "island-compact-leading.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(header), sizeof header);
    fs::remove(g / "island-compact-trailing.png");
    fs::create_symlink("elsewhere.png", g / "island-compact-trailing.png");

    auto run = renderInProcess(host, args);
    EXPECT_EQ(run.status, 1);
    for (const std::string& expected : std::vector<std::string>{
             "  lock-screen.png: " + (g / "lock-screen.png").string() + " is a FIFO, not an earlier image\n",
             "  island-expanded.png: " + (g / "island-expanded.png").string() +
                 " is a folder, not an earlier image\n",
             "  island-minimal.png: no earlier image in " + g.string() + "\n",
             "  island-compact.png: " + (g / "island-compact.png").string() + " is larger than ",
             std::string("  island-compact-leading.png: size differs: 8192x8192 before, "),
             "  island-compact-trailing.png: " + (g / "island-compact-trailing.png").string() +
                 " is a symbolic link that leads nowhere (elsewhere.png)\n",
         }) {
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
    }
}

// Starts the program from the repository root with standard output into a pipe.
struct Child {
    pid_t pid = -1;
    int output = -1;
};

Child start(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        if (::chdir(VELMORIA_SOURCE_DIR) != 0) ::_exit(127);
        std::vector<char*> argv;
        std::string binary = VELMORIA_LIVE_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copies = args;
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

TEST_F(RenderCommand, ASignalMidBatchStopsCleanlyAndLosesNoLine) {
    for (int sig : {SIGTERM, SIGINT}) {
        std::filesystem::remove_all(out_);
        constexpr int count = 200;
        std::vector<std::string> args = {"render"};
        for (int i = 0; i < count; ++i) args.push_back("examples/race-and-quest");
        for (const char* a : {"--scale", "1", "--out"}) args.push_back(a);
        args.push_back(out_.string());
        Child child = start(args);
        ASSERT_GT(child.pid, 0);
        std::string output;
        char buffer[4096];
        bool signalled = false;
        ssize_t n;
        while ((n = ::read(child.output, buffer, sizeof buffer)) > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
            // The first result is out, so the batch is under way.
            if (!signalled && output.find('\n') != std::string::npos) {
                ::kill(child.pid, sig);
                signalled = true;
            }
        }
        ::close(child.output);
        int raw = 0;
        ::waitpid(child.pid, &raw, 0);
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
        EXPECT_EQ(WEXITSTATUS(raw), 128 + sig);

        // Whole lines only: every result, then the summary that counts them.
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(output.back(), '\n');
        std::vector<std::string> lines;
        std::istringstream in(output);
        // An activity's line, without the warnings listed under it.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("  ", 0) != 0) lines.push_back(line);
        std::string summary = lines.back();
        lines.pop_back();
        std::string prefix =
            std::string("interrupted by ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT") + ": rendered ";
        ASSERT_EQ(summary.rfind(prefix, 0), 0u) << summary;
        int rendered = -1, failed = -1, notStarted = -1;
        ASSERT_EQ(std::sscanf(summary.c_str() + prefix.size(), "%d, failed %d, not started %d", &rendered,
                              &failed, &notStarted),
                  3)
            << summary;
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(rendered, static_cast<int>(lines.size())) << output;
        EXPECT_GT(notStarted, 0) << "the batch ended before the signal";
        EXPECT_EQ(rendered + notStarted, count);
        // Each reported folder is complete, and nothing hidden is left beside them.
        for (const auto& line : lines) {
            auto at = line.find(": ");
            ASSERT_NE(at, std::string::npos) << line;
            auto folder = line.substr(at + 2, line.rfind(" (") - at - 2);
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "presentations.json"))
                << line;
        }
        std::size_t folders = 0;
        for (const auto& e : std::filesystem::directory_iterator(out_)) {
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
            ++folders;
        }
        EXPECT_EQ(folders, lines.size());
    }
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
