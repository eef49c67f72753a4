#include "app/activity_input.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace velmoria::app {
namespace {

namespace fs = std::filesystem;

TEST(ActivityInput, LinksThatLeadNowhereAreReportedWithTheirFileAndError) {
    const fs::path example = fs::path(VELMORIA_SOURCE_DIR) / "examples" / "race-alone";
    struct {
        const char* what;
        std::function<void(const fs::path&)> change;  // applied to a copy of the example
        const char* file;                             // the file the error names
        const char* message;                          // part of its message
    } cases[] = {
        {"activity.json leads nowhere",
         [](const fs::path& at) {
             fs::remove(at / "activity.json");
             fs::create_symlink("nowhere.json", at / "activity.json");
         },
         "activity.json", "No such file or directory (a symbolic link to nowhere.json)"},
        {"activity.json leads to itself",
         [](const fs::path& at) {
             fs::remove(at / "activity.json");
             fs::create_symlink("activity.json", at / "activity.json");
         },
         "activity.json", "Too many levels of symbolic links (a symbolic link to activity.json)"},
        {"push.json leads nowhere",
         [](const fs::path& at) {
             fs::remove(at / "state.json");
             fs::create_symlink("gone/push.json", at / "push.json");
         },
         "push.json", "No such file or directory (a symbolic link to gone/push.json)"},
        {"attributes.json leads nowhere",
         [](const fs::path& at) {
             fs::remove(at / "attributes.json");
             fs::create_symlink("../attributes.json", at / "attributes.json");
         },
         "attributes.json", "No such file or directory (a symbolic link to ../attributes.json)"},
    };
    for (const auto& c : cases) {
        auto folder = fs::temp_directory_path() / ("velmoria-input-" + std::to_string(::getpid())) / "act";
        fs::remove_all(folder.parent_path());
        fs::create_directories(folder);
        for (const auto& e : fs::directory_iterator(example))
            fs::copy_file(e.path(), folder / e.path().filename());
        c.change(folder);
        std::string problem;
        auto source = ActivitySource::fromFolder(folder, problem);
        ASSERT_TRUE(source) << problem;
        auto outcome = loadActivity(*source);
        EXPECT_FALSE(outcome.activity) << c.what;
        ASSERT_EQ(outcome.errors.size(), 1u) << c.what;
        EXPECT_EQ(outcome.errors[0].file, (folder / c.file).string()) << c.what;
        EXPECT_NE(outcome.errors[0].message.find(c.message), std::string::npos)
            << c.what << ": " << outcome.errors[0].message;
        fs::remove_all(folder.parent_path());
    }
}

TEST(ActivityInput, AFolderIsNamedAfterItselfHoweverItIsWritten) {
    const fs::path examples = fs::path(VELMORIA_SOURCE_DIR) / "examples";
    for (const fs::path& given :
         std::vector<fs::path>{examples / "race-alone", examples / "race-alone/", examples / "race-alone/.",
                               examples / "monthly-main/../race-alone"}) {
        std::string problem;
        auto source = ActivitySource::fromFolder(given, problem);
        ASSERT_TRUE(source) << problem;
        EXPECT_EQ(source->name, "race-alone") << given;
    }
}

}  // namespace
}  // namespace velmoria::app
