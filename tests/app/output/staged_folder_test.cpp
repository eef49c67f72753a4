#include "app/output/staged_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <thread>

#include "app/rendering/batch_runner.hpp"
#include "support/scratch_folder.hpp"

namespace velmoria::app {
namespace {

namespace fs = std::filesystem;

using testing::entries;
using testing::put;

fs::path scratch(const std::string& name) {
    return testing::scratchFolder("velmoria-staged-", name);
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every path under `root` with its contents, links as their targets: what a refusal must leave alone.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        auto rel = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            out[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            out[rel] = slurp(it->path());
        else
            out[rel] = "/";
    }
    return out;
}

TEST(StagedFolder, NothingRemainsWithoutCommitAndCommitReplaces) {
    auto root = scratch("a");
    auto target = root / "out" / "race";
    {
        StagedFolder folder(target);
        ASSERT_TRUE(folder.write("lock-screen.png", "one"));
    }
    EXPECT_TRUE(entries(root / "out").empty());

    {
        StagedFolder folder(target);
        ASSERT_TRUE(folder.write("old.png", "x"));
        ASSERT_TRUE(folder.commit());
    }
    {
        StagedFolder folder(target);
        ASSERT_TRUE(folder.write("lock-screen.png", "two"));
        ASSERT_TRUE(folder.commit());
    }
    EXPECT_EQ(entries(root / "out"), std::set<std::string>{"race"});
    EXPECT_EQ(entries(target), (std::set<std::string>{kOutputMarker, "lock-screen.png"}));
    EXPECT_EQ(slurp(target / "lock-screen.png"), "two");
    fs::remove_all(root);
}

TEST(StagedFolder, RefusesToReplaceWhatItDidNotWriteAndTouchesNothing) {
    struct {
        const char* what;
        std::function<void(const fs::path&)> make;  // builds what is at the destination
    } cases[] = {
        {"a folder of the user's", [](const fs::path& at) { put(at / "thesis.tex", "t"); }},
        {"a file", [](const fs::path& at) { put(at, "the user's file"); }},
        {"an empty folder", [](const fs::path& at) { fs::create_directories(at); }},
        {"our images beside a file of the user's",
         [](const fs::path& at) {
             put(at / "presentations.json", "{}");
             put(at / "lock-screen.png", "png");
             put(at / "notes.txt", "mine");
         }},
        {"images without presentations.json", [](const fs::path& at) { put(at / "lock-screen.png", "png"); }},
        {"our file as a link",
         [](const fs::path& at) {
             put(at / "presentations.json", "{}");
             fs::create_symlink("/etc/hostname", at / "lock-screen.png");
         }},
        // A dotfile of the user's that bears our marker's name does not make the folder ours.
        {"a file of the user's named like our marker",
         [](const fs::path& at) {
             put(at / kOutputMarker, "theme = dark\n");
             put(at / "thesis.tex", "t");
         }},
        {"a folder named like our marker",
         [](const fs::path& at) { fs::create_directories(at / kOutputMarker); }},
        {"a link named like our marker",
         [](const fs::path& at) {
             put(at.parent_path() / "real-marker", kOutputMarkerText);
             fs::create_directories(at);
             fs::create_symlink("../real-marker", at / kOutputMarker);
         }},
        {"a link to a folder of ours",
         [](const fs::path& at) {
             put(at.parent_path() / "elsewhere" / kOutputMarker, kOutputMarkerText);
             fs::create_directory_symlink("elsewhere", at);
         }},
    };
    for (const auto& c : cases) {
        auto root = scratch("refuse");
        c.make(root / "race");
        auto before = tree(root);
        {
            StagedFolder folder(root / "race");
            EXPECT_TRUE(folder.path().empty()) << c.what;
            EXPECT_NE(folder.error().find("refusing to replace it"), std::string::npos)
                << c.what << ": " << folder.error();
            EXPECT_FALSE(folder.write("lock-screen.png", "new")) << c.what;
            EXPECT_FALSE(folder.commit()) << c.what;
        }
        EXPECT_EQ(tree(root), before) << c.what;
        fs::remove_all(root);
    }
}

TEST(StagedFolder, AnEmptyDestinationIsTheCurrentFolderAndIsRefused) {
    auto root = scratch("empty");
    put(root / "user" / "thesis.tex", "t");
    auto back = fs::current_path();
    fs::current_path(root / "user");
    for (const char* given : {"", ".", "./"}) {
        StagedFolder folder(given);
        EXPECT_TRUE(folder.path().empty()) << '"' << given << '"';
        EXPECT_FALSE(folder.commit());
    }
    fs::current_path(back);
    EXPECT_EQ(tree(root), (std::map<std::string, std::string>{{"user", "/"}, {"user/thesis.tex", "t"}}));
    fs::remove_all(root);
}

TEST(StagedFolder, ReplacesFoldersOfOursWithOrWithoutTheMarker) {
    struct {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"nothing there", [](const fs::path&) {}},
        {"marked, with a folder inside",
         [](const fs::path& at) {
             put(at / kOutputMarker, kOutputMarkerText);
             put(at / "01-2026-12-18T09-00-00Z" / "lock-screen.png", "old");
         }},
        // As written before folders carried the marker, like the committed goldens.
        {"presentations.json and images",
         [](const fs::path& at) {
             put(at / "presentations.json", "{}");
             put(at / "lock-screen.png", "old");
             put(at / "island-minimal.svg", "old");
             put(at / "lock-screen.diff.png", "old");
         }},
    };
    for (const auto& c : cases) {
        auto root = scratch("ours");
        c.make(root / "race");
        StagedFolder folder(root / "race");
        ASSERT_FALSE(folder.path().empty()) << c.what << ": " << folder.error();
        ASSERT_TRUE(folder.write("02-2026-12-18T10-00-00Z/lock-screen.png", "new")) << c.what;
        ASSERT_TRUE(folder.commit()) << c.what << ": " << folder.error();
        EXPECT_EQ(entries(root), std::set<std::string>{"race"}) << c.what;
        EXPECT_EQ(entries(root / "race"), (std::set<std::string>{kOutputMarker, "02-2026-12-18T10-00-00Z"}))
            << c.what;
        EXPECT_EQ(slurp(root / "race" / "02-2026-12-18T10-00-00Z" / "lock-screen.png"), "new");
        fs::remove_all(root);
    }
}

TEST(StagedFolder, TrailingSeparatorsAndDotsNameTheFolderItself) {
    auto root = scratch("slash");
    for (const std::string given : {"newdir/", "newdir//", "./newdir/.", "sub/../newdir/"}) {
        StagedFolder folder(root.string() + "/" + given);
        ASSERT_TRUE(folder.write("lock-screen.png", given)) << given << ": " << folder.error();
        ASSERT_TRUE(folder.commit()) << given << ": " << folder.error();
        EXPECT_EQ(slurp(root / "newdir" / "lock-screen.png"), given);
        EXPECT_EQ(entries(root), std::set<std::string>{"newdir"}) << given;
    }
    fs::remove_all(root);
}

TEST(StagedFolder, RemovesHiddenFoldersThatEarlierRunsLeftButNoOthers) {
    auto root = scratch("stale");
    put(root / ".race.partial-999999-0" / kOutputMarker, kOutputMarkerText);  // cut short while staging
    put(root / ".race.partial-999999-0" / "lock-screen.png", "half");
    put(root / ".race.old-999999-3" / "presentations.json", "{}");  // cut short while replacing
    put(root / ".race.old-999999-3" / "lock-screen.png", "old");
    put(root / ".other.partial-999999-1" / kOutputMarker, kOutputMarkerText);  // another folder's, as stale
    put(root / ".race.partial-999999-7" / "thesis.tex", "not ours");           // kept: not ours
    put(root / ".config.old-1-2" / "settings.ini", "the user's");              // kept: not ours
    put(root / ".race.partial-old" / kOutputMarker, kOutputMarkerText);        // kept: not our naming
    put(root / ".race.partial-999999-9" / kOutputMarker, kOutputMarkerText);   // kept: still being written
    int held = ::open((root / ".race.partial-999999-9").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    {
        StagedFolder folder(root / "race");
        ASSERT_TRUE(folder.write("lock-screen.png", "new"));
        ASSERT_TRUE(folder.commit()) << folder.error();
    }
    ::close(held);
    EXPECT_EQ(entries(root), (std::set<std::string>{"race", ".race.partial-999999-7", ".config.old-1-2",
                                                    ".race.partial-old", ".race.partial-999999-9"}));
    fs::remove_all(root);
}

TEST(StagedFolder, RunsReplacingOneFolderAtOnceTakeTurns) {
    auto root = scratch("race");
    auto target = root / "out";
    constexpr int writers = 8, rounds = 25;
    std::vector<int> failures(writers, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                StagedFolder folder(target);
                bool ok = folder.write("presentations.json", std::to_string(t)) &&
                          folder.write("lock-screen.png", std::to_string(t)) && folder.commit();
                if (!ok) {
                    ++failures[t];
                    ADD_FAILURE() << folder.error();
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(writers, 0));
    // One complete result, and no hidden folder beside it.
    EXPECT_EQ(entries(root), std::set<std::string>{"out"});
    EXPECT_EQ(slurp(target / "presentations.json"), slurp(target / "lock-screen.png"));
    fs::remove_all(root);
}

TEST(BatchRunner, EveryJobRunsOnceAndDoneIsSerial) {
    std::vector<int> runs(200, 0);
    std::size_t finished = 0;
    runBatch(
        runs.size(), 4, [&](std::size_t i) { ++runs[i]; }, [&](std::size_t) { ++finished; });
    EXPECT_EQ(finished, runs.size());
    for (int r : runs) EXPECT_EQ(r, 1);
}

TEST(BatchRunner, AJobThatThrowsStopsTheBatchAndReachesTheCaller) {
    // Out of memory in one worker (or on the calling thread) must not end the process.
    for (std::size_t thrower : {std::size_t{0}, std::size_t{7}}) {
        bool caught = false;
        try {
            runBatch(
                64, 4,
                [&](std::size_t i) {
                    if (i == thrower) throw std::bad_alloc();
                },
                [](std::size_t) {});
        } catch (const std::bad_alloc&) {
            caught = true;
        }
        EXPECT_TRUE(caught) << thrower;
    }
}

TEST(BatchRunner, CountsTheCoresTheThreadMayRunOn) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
    // Pinned to one of them, as `taskset -c N` would start the program, one worker is what fits.
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned pinned = usableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(pinned, 1u);
}

}  // namespace
}  // namespace velmoria::app
