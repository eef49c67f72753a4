#include "app/output/folder_sweeper.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>

#include "app/output/staged_folder.hpp"
#include "support/scratch_folder.hpp"

namespace velmoria::app {
namespace {

namespace fs = std::filesystem;

using testing::entries;
using testing::put;

fs::path scratch(const std::string& name) {
    return testing::scratchFolder("velmoria-sweeper-", name);
}

TEST(FolderSweeper, RemovesWhatItIsGivenByFinishAndNothingElse) {
    const fs::path root = scratch("a");
    for (const char* name : {"one", "two", "three", "kept"}) put(root / name / "sub" / "file.png", name);
    FolderSweeper sweeper;
    sweeper.finish();  // nothing given yet
    sweeper.remove(root / "one");
    sweeper.remove(root / "two");
    sweeper.remove(root / "missing");  // already gone: nothing to do, no failure
    sweeper.finish();
    EXPECT_EQ(entries(root), (std::set<std::string>{"three", "kept"}));
    // Usable again after finish, and the destructor finishes what is left.
    {
        FolderSweeper again;
        again.remove(root / "three");
    }
    sweeper.remove(root / "kept" / "sub");
    sweeper.finish();
    EXPECT_EQ(entries(root), std::set<std::string>{"kept"});
    EXPECT_TRUE(entries(root / "kept").empty());
    fs::remove_all(root);
}

TEST(FolderSweeper, ACommitReplacesAtOnceAndTheEarlierFolderGoesByFinish) {
    const fs::path root = scratch("b");
    const fs::path target = root / "out" / "race";
    {
        StagedFolder first(target);
        ASSERT_TRUE(first.write("lock-screen.png", "one"));
        ASSERT_TRUE(first.commit());
    }
    FolderSweeper sweeper;
    StagedFolder second(target);
    ASSERT_TRUE(second.write("lock-screen.png", "two"));
    ASSERT_TRUE(second.commit(&sweeper));
    // In place before any removal is waited for.
    std::ifstream in(target / "lock-screen.png", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "two");
    sweeper.finish();
    EXPECT_EQ(entries(root / "out"), std::set<std::string>{"race"});
    fs::remove_all(root);
}

}  // namespace
}  // namespace velmoria::app
