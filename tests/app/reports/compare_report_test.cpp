#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/reports/junit_report.hpp"
#include "support/run_program.hpp"

namespace velmoria {
namespace {

namespace fs = std::filesystem;
using fixtures::runProgram;

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Two activities against earlier images: race-and-quest's drawn at the same time (the same),
// race-alone's twenty minutes later (its countdown differs).
class CompareReport : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velmoria-report-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const auto& [example, now] : {std::pair{"race-and-quest", "2026-12-18T09:00:00Z"},
                                           std::pair{"race-alone", "2026-12-18T09:20:00Z"}}) {
            auto run = runProgram(std::string("render examples/") + example + " --scale 1 --now " + now +
                                  " --out '" + (dir_ / "golden" / example).string() + "'");
            ASSERT_EQ(run.status, 0) << run.output;
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    fixtures::ProgramRun compare(const std::string& extra) {
        return runProgram(
            "render examples/race-and-quest examples/race-alone --scale 1 --now 2026-12-18T09:00:00Z "
            "--out '" +
            (dir_ / "new").string() + "' --compare '" + (dir_ / "golden").string() + "' " + extra);
    }
    fs::path dir_;
};

TEST_F(CompareReport, HtmlShowsTheDifferingFirstWithImagesInline) {
    auto report = dir_ / "report.html";
    auto run = compare("--report '" + report.string() + "'");
    EXPECT_EQ(run.status, 1) << run.output;
    std::string html = slurp(report);
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    // Self-contained: nothing fetched, nothing run.
    EXPECT_EQ(html.find("http"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);
    // race-alone differs, so it comes first though it was given second.
    auto alone = html.find("<h2>race-alone</h2>"), both = html.find("<h2>race-and-quest</h2>");
    ASSERT_NE(alone, std::string::npos);
    ASSERT_NE(both, std::string::npos);
    EXPECT_LT(alone, both);
    // Each image that differs, as the text output counts them, has its three figures, inline.
    std::regex line("  ([a-z-]+\\.png): ([0-9]+) pixels differ");
    std::size_t differing = 0;
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), line), end; it != end; ++it) {
        ++differing;
        std::string block =
            "<h3>" + (*it)[1].str() + "</h3><p class=\"bad\">" + (*it)[2].str() + " pixels differ";
        EXPECT_NE(html.find(block, alone), std::string::npos) << block;
    }
    EXPECT_GT(differing, 0u) << run.output;
    EXPECT_EQ(count(html, "src=\"data:image/png;base64,"), 3 * differing);
    // The same activity's images are listed as identical, with its notes: its timers are near their limits.
    EXPECT_EQ(count(html.substr(both), "identical"), 6u);
    EXPECT_NE(html.find("nearLimit", both), std::string::npos);
}

TEST_F(CompareReport, JUnitHasACasePerActivityAndPresentation) {
    auto junit = dir_ / "report.xml";
    auto run = compare("--junit '" + junit.string() + "'");
    EXPECT_EQ(run.status, 1) << run.output;
    std::string xml = slurp(junit);
    EXPECT_EQ(count(xml, "<testcase "), 12u) << xml;
    EXPECT_NE(xml.find("<testsuite name=\"race-and-quest\" tests=\"6\" failures=\"0\""), std::string::npos)
        << xml;
    auto failures = count(xml, "<failure ");
    EXPECT_EQ(failures, count(run.output, " pixels differ (by up to "));
    EXPECT_NE(
        xml.find("<testcase classname=\"race-alone\" name=\"lock-screen.png\">\n      <failure message=\""),
        std::string::npos)
        << xml;
    // Well-formed, as a CI system's parser reads it.
    std::string command =
        "python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
        "print(r.get(\"tests\"), r.get(\"failures\"))' '" +
        junit.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    std::string parsed = std::fgets(buffer, sizeof buffer, pipe) ? buffer : "";
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(parsed, "12 " + std::to_string(failures) + "\n");
}

TEST_F(CompareReport, ReplacesOnlyItsOwnFiles) {
    auto report = dir_ / "report.html";
    std::ofstream(report) << "my notes";
    auto refused = compare("--report '" + report.string() + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(slurp(report), "my notes");
    EXPECT_FALSE(fs::exists(dir_ / "new")) << "a refused run draws nothing";

    fs::remove(report);
    EXPECT_EQ(compare("--report '" + report.string() + "'").status, 1);
    auto first = slurp(report);
    EXPECT_NE(first.find("race-alone"), std::string::npos);
    fs::remove_all(dir_ / "new");
    EXPECT_EQ(compare("--report '" + report.string() + "'").status, 1) << "its own report is replaced";
    EXPECT_EQ(slurp(report), first);
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".report.html.partial"), std::string::npos);

    struct {
        const char* args;
        int status;
    } usage[] = {
        {"render examples/race-alone --report r.html", 2},
        {"render examples/race-alone --junit r.xml --compare tests/golden/render --update", 2},
        // One file for both would keep only the JUnit XML.
        {"render examples/race-alone --compare tests/golden/render --report r.xml --junit ./r.xml", 2},
    };
    for (const auto& u : usage) EXPECT_EQ(runProgram(u.args).status, u.status) << u.args;
}

TEST(ReportFile, FollowsNoLinkPlantedBesideIt) {
    auto dir = fs::temp_directory_path() / ("velmoria-report-link-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "victim") << "keep";
    // The names an earlier writer used for its temporary file.
    fs::create_symlink(dir / "victim", dir / (".r.xml.partial-" + std::to_string(::getpid())));
    fs::create_symlink(dir / "victim", dir / ".r.xml.partial");
    EXPECT_EQ(app::writeReportFile((dir / "r.xml").string(), "<report/>"), std::nullopt);
    EXPECT_EQ(slurp(dir / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "r.xml"));
    EXPECT_EQ(slurp(dir / "r.xml"), "<report/>");
    fs::remove_all(dir);
}

TEST(CheckJUnit, OneCasePerCheckWithItsFailures) {
    auto dir = fs::temp_directory_path() / ("velmoria-check-junit-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto file = dir / "check.xml";
    // Many folders: one case each, the failing one with its line and column.
    EXPECT_EQ(runProgram("check examples/decode-failure examples/race-alone --junit '" + file.string() + "'")
                  .status,
              1);
    std::string failed = slurp(file);
    EXPECT_NE(failed.find("<testsuite name=\"check\" tests=\"2\" failures=\"1\""), std::string::npos)
        << failed;
    EXPECT_NE(failed.find(
                  "<testcase classname=\"check\" name=\"decode-failure\">\n      <failure "
                  "message=\"examples/decode-failure/state.json:23:18: items[2].monthly.updatedAt: No value "
                  "associated with key &quot;updatedAt&quot;.\">"),
              std::string::npos)
        << failed;
    EXPECT_NE(failed.find("<testcase classname=\"check\" name=\"race-alone\"/>"), std::string::npos)
        << failed;
    // render and replay write the same: a case per activity, or per push.
    EXPECT_EQ(runProgram("render examples/race-alone --out '" + (dir / "out").string() + "' --junit '" +
                         file.string() + "'")
                  .status,
              0);
    EXPECT_NE(slurp(file).find("<testcase classname=\"render\" name=\"race-alone\"/>"), std::string::npos);
    EXPECT_EQ(runProgram("replay examples/race-pushes-out-of-order --junit '" + file.string() + "'").status,
              0);
    EXPECT_NE(slurp(file).find("<testsuite name=\"replay\""), std::string::npos) << slurp(file);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace velmoria
