#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The command rooms from the bottom up: a room may include only rooms before it.
const std::vector<std::string> kRooms = {"cli",   "input",  "rendering", "output", "reports",
                                         "check", "render", "timeline",  "replay", "serve"};

TEST(Rooms, IncludeOnlyRoomsBelowThem) {
    std::map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < kRooms.size(); ++i) rank[kRooms[i]] = i;
    const fs::path app = fs::path(VELMORIA_SOURCE_DIR) / "src" / "app";
    const std::regex include(R"re(#include "app/([a-z_]+)/)re");
    std::vector<std::string> problems;
    for (const auto& entry : fs::directory_iterator(app)) {
        if (entry.is_regular_file()) {
            if (entry.path().filename() != "main.cpp")
                problems.push_back(entry.path().filename().string() + " lies loose in src/app");
            continue;
        }
        const std::string room = entry.path().filename().string();
        if (!rank.count(room)) {
            problems.push_back("src/app/" + room + " is not a known room");
            continue;
        }
        for (const auto& file : fs::recursive_directory_iterator(entry.path())) {
            const auto ext = file.path().extension();
            if (ext != ".cpp" && ext != ".hpp") continue;
            std::ifstream in(file.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator m(source.begin(), source.end(), include), end; m != end; ++m) {
                const std::string target = (*m)[1];
                if (!rank.count(target)) {
                    problems.push_back(file.path().string() + " includes the unknown room " + target);
                } else if (target != room && rank[target] > rank[room]) {
                    problems.push_back(file.path().string() + " (" + room + ") includes " + target);
                }
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace
