#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/run_program.hpp"

namespace velmoria {
namespace {

// docs/cli.md's table: for each command of its heading, the options (with their values) marked ✓.
std::map<std::string, std::set<std::string>> documentedOptions() {
    std::ifstream in(std::string(VELMORIA_SOURCE_DIR) + "/docs/cli.md");
    std::vector<std::string> commands;
    std::map<std::string, std::set<std::string>> out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| option |", 0) == 0) {
            std::istringstream cells(line.substr(10));
            for (std::string cell; std::getline(cells, cell, '|');) {
                cell.erase(0, cell.find_first_not_of(' '));
                cell.erase(cell.find_last_not_of(' ') + 1);
                if (!cell.empty() && cell != "what it is") commands.push_back(cell);
            }
            continue;
        }
        if (line.rfind("| `", 0) != 0 || commands.empty()) continue;
        std::string term = line.substr(3, line.find('`', 3) - 3);
        std::istringstream cells(line.substr(line.find('|', 3) + 1));
        std::string cell;
        for (const auto& command : commands) {
            if (!std::getline(cells, cell, '|')) break;
            if (cell.find("\xE2\x9C\x93") != std::string::npos) out[command].insert(term);
        }
    }
    return out;
}

// The options a command's --help lists: its terms at the start of an entry line.
std::set<std::string> helpOptions(const std::string& command) {
    auto run = fixtures::runProgram(command + " --help");
    EXPECT_EQ(run.status, 0) << command;
    static const std::regex entry(R"(^  ((?:--[a-z][a-z-]*|[A-Z][A-Z_]*)(?: [A-Z][A-Z_]*)?)(?:  |$))");
    std::set<std::string> out;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, entry)) out.insert(m[1].str());
    }
    return out;
}

TEST(CliDoc, TheTableMatchesEveryCommandsHelp) {
    auto documented = documentedOptions();
    ASSERT_EQ(documented.size(), 6u) << "the table's heading names the six commands";
    for (const auto& [command, options] : documented)
        EXPECT_EQ(options, helpOptions(command)) << command << ": docs/cli.md against --help";
}

TEST(CliDoc, EveryCommandSaysItsVersion) {
    const std::string expected = std::string("velmoria-live ") + VELMORIA_VERSION + "\n";
    for (const char* command : {"", "check ", "render ", "timeline ", "schema ", "replay ", "serve "}) {
        auto run = fixtures::runProgram(std::string(command) + "--version");
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_EQ(run.output, expected) << command;
    }
}

}  // namespace
}  // namespace velmoria
