#include "app/cli/manual_page.hpp"

#include <gtest/gtest.h>

namespace velmoria::app {
namespace {

CommandManual paint() {
    CommandManual c;
    c.name = "paint";
    c.summary = "paint an activity";
    c.synopsis = {"velmoria-live paint ACTIVITY_DIR [--shade S]"};
    c.description = {".dots at the start of a line are not requests; a \\ is printed"};
    c.options = {{"--shade S", "light or dark"}, {"--out DIR", "where to write"}};
    c.optionNames = {"--shade", "--out", "--now"};
    c.values = {{"--shade", OptionValue::Kind::words, {"light", "dark"}},
                {"--out", OptionValue::Kind::folder, {}},
                {"--now", OptionValue::Kind::free, {}}};
    c.exitStatus = "0 ok, 2 usage.";
    return c;
}

TEST(ManualPage, EscapesRoffAndHasTheSectionsOfADebianToolsPage) {
    Manual manual;
    manual.version = "9.9";
    manual.summary = "s";
    manual.commands.push_back(paint());
    std::string page = manualPage(manual);
    // Hyphens are minus signs, a line's leading dot is no request, a backslash is printed as one.
    EXPECT_NE(page.find(".B \\-\\-shade S\n"), std::string::npos) << page;
    EXPECT_NE(page.find("\\&.dots at the start"), std::string::npos) << page;
    EXPECT_NE(page.find("a \\e is printed"), std::string::npos) << page;
    EXPECT_NE(page.find("Paint an activity."), std::string::npos) << page;
    for (const char* section :
         {".SH NAME\n", ".SH SYNOPSIS\n", ".SH DESCRIPTION\n", ".SS paint\n", ".SH OPTIONS\n",
          ".SH EXIT STATUS\n", ".SH ENVIRONMENT\n", ".SH FILES\n", ".SH EXAMPLES\n"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
}

TEST(ManualPage, CompletionOffersWhatEachOptionTakes) {
    Manual manual;
    manual.version = "9.9";
    manual.commands.push_back(paint());
    std::string completion = bashCompletion(manual);
    for (const char* arm :
         {"\"paint --shade\") COMPREPLY=($(compgen -W \"light dark\" -- \"$cur\")) ;;",
          "\"paint --out\") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\")) ;;",
          "\"paint --now\") COMPREPLY=() ;;", "paint) options=\"--shade --out --now\""})
        EXPECT_NE(completion.find(arm), std::string::npos) << arm << "\nin\n" << completion;
}

}  // namespace
}  // namespace velmoria::app
