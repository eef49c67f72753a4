#include "app/cli/option_table.hpp"

#include <gtest/gtest.h>

namespace velmoria::app {
namespace {

TEST(OptionTable, EveryRowIsWhole) {
    for (const auto& row : optionTable()) {
        EXPECT_NE(row.commands, 0u) << row.name;
        EXPECT_EQ(row.commands & ~unsigned(kAllCommands), 0u) << row.name;
        EXPECT_NE(std::string(row.help), "") << row.name;
        // Words to choose from are given; a flag takes none.
        EXPECT_EQ(row.kind == OptionValue::Kind::words, !row.values.empty()) << row.name;
        if (!row.takesValue() && !row.argument()) {
            EXPECT_EQ(row.kind, OptionValue::Kind::free) << row.name;
        }
    }
    // No command has two rows of one name.
    for (const auto& command : commandTable()) {
        auto rows = optionsOf(command.bit);
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = i + 1; j < rows.size(); ++j)
                EXPECT_NE(std::string(rows[i]->name), rows[j]->name) << command.name;
    }
}

TEST(OptionTable, HelpListsTheRowsUnderTheirGroupsWrappedAt100) {
    std::string help = helpText(*commandText("serve"));
    EXPECT_EQ(help.rfind("usage: velmoria-live serve [ACTIVITY_DIR... | --example] [options]\n", 0), 0u)
        << help;
    // Each group under its heading, in the order input, settings, output.
    const char* expected[] = {
        "\ninput:\n"
        "  ACTIVITY_DIR            folders to serve (default: the built-in example, read-only)\n"
        "  --example               the activity shipped with the program, in place of a folder\n"
        "\nsettings:\n"
        "  --fonts DIR             draw with the phone's own fonts from DIR (static SF Pro Text or SF Pro,\n"
        "                          and SF Pro Rounded files) and their own metrics (default:\n",
        "\noutput:\n"
        "  --host ADDRESS          the address to listen on (default 127.0.0.1); anything but loopback lets\n"
        "                          other machines read and write the served folders\n"};
    std::size_t at = 0;
    for (const char* part : expected) {
        at = help.find(part, at);
        EXPECT_NE(at, std::string::npos) << part << "\nin\n" << help;
    }
    for (const auto& command : commandTable()) {
        std::string text = helpText(command);
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 100u) << command.name << ": " << text.substr(start, end - start);
    }
}

TEST(OptionTable, OldSpellingsReadAsTheNewOnesWithANote) {
    struct Case {
        std::vector<std::string> args, current;
        std::size_t notes;
    };
    const std::vector<Case> cases = {
        {{"dir", "--format", "github"}, {"dir", "--github"}, 1},
        {{"dir", "--format=github", "--json"}, {"dir", "--github", "--json"}, 1},
        {{"--format", "text", "dir"}, {"dir"}, 1},
        {{"--format", "json", "dir"}, {"--format", "json", "dir"}, 0},  // never a spelling: refused as before
        {{"--", "--format", "github"}, {"--", "--format", "github"}, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> notes;
        EXPECT_EQ(currentSpelling(*commandText("check"), c.args, notes), c.current) << c.args[0];
        EXPECT_EQ(notes.size(), c.notes) << c.args[0];
    }
    // render's --format is its own.
    std::vector<std::string> notes;
    EXPECT_EQ(currentSpelling(*commandText("render"), {"--format", "svg"}, notes),
              (std::vector<std::string>{"--format", "svg"}));
    EXPECT_TRUE(notes.empty());
}

TEST(OptionTable, ArgumentsTakeWhatTheTableSays) {
    Arguments replay = argumentsOf(*commandText("replay"));
    EXPECT_FALSE(replay.parse({"dir", "--scale", "2", "--quiet", "--version"}));
    EXPECT_EQ(replay.value("--scale"), "2");
    EXPECT_TRUE(replay.has("--quiet"));
    Arguments again = argumentsOf(*commandText("replay"));
    EXPECT_TRUE(again.parse({"--format", "svg"}));  // replay draws PNG only
    Arguments check = argumentsOf(*commandText("check"));
    EXPECT_TRUE(check.parse({"--github=yes"}));  // a flag takes no value
}

}  // namespace
}  // namespace velmoria::app
