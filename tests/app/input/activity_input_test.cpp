#include "app/input/activity_input.hpp"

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
    // In a scratch tree: dir/act and dir/real-target are folders, other/deep and other/sibling too;
    // dir/linked leads to real-target, dir/linked2 to linked, dir/far to ../other/deep, dir/up to ..,
    // and the link parentlink to dir.
    const fs::path root = fs::temp_directory_path() / ("velmoria-names-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* folder : {"dir/act", "dir/real-target", "other/deep", "other/sibling"})
        fs::create_directories(root / folder);
    fs::create_directory_symlink("real-target", root / "dir/linked");
    fs::create_directory_symlink("linked", root / "dir/linked2");
    fs::create_directory_symlink("../other/deep", root / "dir/far");
    fs::create_directory_symlink("..", root / "dir/up");
    fs::create_directory_symlink("dir", root / "parentlink");
    const std::string rootName = root.filename().string();
    struct {
        fs::path given;
        const char* cwd;  // under the scratch tree; empty: the test's own
        std::string name;
    } cases[] = {
        {examples / "race-alone", "", "race-alone"},
        {examples / "race-alone/", "", "race-alone"},
        {examples / "race-alone/.", "", "race-alone"},
        {examples / "monthly-main/../race-alone", "", "race-alone"},
        {".", "dir/act", "act"},
        {"./", "dir/act", "act"},
        {"act/", "dir", "act"},
        {"../act", "dir/real-target", "act"},
        {"..", "dir/act", "dir"},
        {root / "dir/linked", "", "real-target"},
        {root / "dir/linked/", "", "real-target"},
        {root / "dir/linked/.", "", "real-target"},
        {root / "dir/linked2", "", "real-target"},
        {"linked", "dir", "real-target"},
        {"linked/", "dir", "real-target"},
        {".", "dir/linked", "real-target"},
        {root / "parentlink/act", "", "act"},
        {root / "parentlink/linked", "", "real-target"},
        {root / "parentlink", "", "dir"},
        {root / "parentlink/", "", "dir"},
        // Lexically dir/sibling, which is not there; the folder read is other/sibling.
        {root / "dir/far/../sibling", "", "sibling"},
        {root / "dir/far", "", "deep"},
        {root / "dir/up", "", rootName},
        {root / "dir/up/", "", rootName},
        {"/", "", "activity"},
    };
    const fs::path back = fs::current_path();
    for (const auto& c : cases) {
        if (*c.cwd) fs::current_path(root / c.cwd);
        std::string problem;
        auto source = ActivitySource::fromFolder(c.given, problem);
        fs::current_path(back);
        ASSERT_TRUE(source) << c.given << " in " << c.cwd << ": " << problem;
        EXPECT_EQ(source->name, c.name) << c.given << " in " << c.cwd;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace velmoria::app
