#include "app/cli/manual_page.hpp"

#include <gtest/gtest.h>

namespace velmoria::app {
namespace {

constexpr const char* kHelp =
    "usage: velmoria-live paint ACTIVITY_DIR [--shade S] [--out DIR]\n"
    "       velmoria-live paint --example\n"
    "\n"
    "Paints an activity.\n"
    "\n"
    "  ACTIVITY_DIR   the folder\n"
    "  --shade S      light or dark\n"
    "                 (default light)\n"
    "  --out DIR      where to write\n"
    "  --junit FILE.xml also write JUnit XML\n"
    "  --json         machine-readable output\n"
    "\n"
    ".dots at the start of a line are not requests.\n"
    "Exit status: 0 ok,\n"
    "2 usage.\n";

TEST(ManualPage, ReadsAHelpTextIntoItsParts) {
    CommandManual c = readHelpText("paint", "paint an activity", kHelp);
    EXPECT_EQ(c.synopsis,
              (std::vector<std::string>{"velmoria-live paint ACTIVITY_DIR [--shade S] [--out DIR]",
                                        "velmoria-live paint --example"}));
    EXPECT_EQ(c.description, (std::vector<std::string>{"Paints an activity.",
                                                       ".dots at the start of a line are not requests."}));
    struct Row {
        std::string term, text;
    };
    const std::vector<Row> rows = {{"ACTIVITY_DIR", "the folder"},
                                   {"--shade S", "light or dark (default light)"},
                                   {"--out DIR", "where to write"},
                                   {"--junit FILE.xml", "also write JUnit XML"},
                                   {"--json", "machine-readable output"}};
    ASSERT_EQ(c.options.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(c.options[i].term, rows[i].term);
        EXPECT_EQ(c.options[i].text, rows[i].text);
    }
    EXPECT_EQ(c.exitStatus, "0 ok, 2 usage.");
    EXPECT_EQ(c.optionNames,
              (std::vector<std::string>{"--shade", "--out", "--example", "--junit", "--json"}));
    struct Value {
        std::string option;
        OptionValue::Kind kind;
    };
    const std::vector<Value> values = {{"--shade", OptionValue::Kind::free},
                                       {"--out", OptionValue::Kind::folder},
                                       {"--junit", OptionValue::Kind::file}};
    ASSERT_EQ(c.values.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(c.values[i].option, values[i].option);
        EXPECT_EQ(c.values[i].kind, values[i].kind) << values[i].option;
    }
    EXPECT_EQ(readHelpText("s", "", "usage: velmoria-live s a|b-c|d\n").words,
              (std::vector<std::string>{"a", "b-c", "d"}));
}

TEST(ManualPage, EscapesRoffAndOffersAllowedValues) {
    Manual manual;
    manual.version = "9.9";
    manual.summary = "s";
    CommandManual c = readHelpText("paint", "paint", kHelp);
    c.values[0] = {"--shade", OptionValue::Kind::words, {"light", "dark"}};
    manual.commands.push_back(c);
    std::string page = manualPage(manual);
    // Hyphens are minus signs, and a line's leading dot is no request.
    EXPECT_NE(page.find(".B \\-\\-shade S\n"), std::string::npos) << page;
    EXPECT_NE(page.find("\\&.dots at the start"), std::string::npos) << page;
    for (const char* section :
         {".SH NAME\n", ".SH SYNOPSIS\n", ".SH DESCRIPTION\n", ".SS paint\n", ".SH OPTIONS\n",
          ".SH EXIT STATUS\n", ".SH ENVIRONMENT\n", ".SH FILES\n", ".SH EXAMPLES\n"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
    std::string completion = bashCompletion(manual);
    EXPECT_NE(completion.find("\"paint --shade\") COMPREPLY=($(compgen -W \"light dark\""), std::string::npos)
        << completion;
    EXPECT_NE(completion.find("\"paint --out\") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d"),
              std::string::npos);
}

}  // namespace
}  // namespace velmoria::app
