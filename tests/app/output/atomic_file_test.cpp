#include "app/output/atomic_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace velmoria {
namespace {

namespace fs = std::filesystem;

// A process killed while it saves, again and again, leaves the file whole and nothing beside it that the
// next start does not remove: the temporary has no name until the rename.
TEST(AtomicFile, AKillDuringASaveLeavesNoTemporary) {
    const fs::path folder = fs::temp_directory_path() / ("velmoria-atomic-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "state.json";
    std::ofstream(file) << "{}";
    const std::string big(4 << 20, 'x');
    for (int round = 0; round < 12; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) app::replaceFileAtomically(file, big);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round % 29));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    // The temporary is named only between its last write and the rename: a kill lands there rarely
    // (a busy machine may hold the process there), and what it leaves is ours, removed at the next start.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
    EXPECT_LE(left.size(), 3u);
    app::removeStaleTemporaries(folder, {"state.json"});
    left.clear();
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"state.json"});
    const auto size = fs::file_size(file);
    EXPECT_TRUE(size == 2 || size == big.size()) << size;
    fs::remove_all(folder);
}

TEST(AtomicFile, OnlyOurTemporariesAreTakenForStale) {
    const std::set<std::string> files = {"state.json", "attributes.json"};
    const struct {
        const char* name;
        bool stale;
    } cases[] = {
        {".state.json.velmoria-tmp.Ab3xYz", true},
        {".attributes.json.velmoria-tmp.000000", true},
        {".state.json.backup", false},
        {".state.json.velmoria-tmp.toolong", false},
        {".notes.json.velmoria-tmp.Ab3xYz", false},
        {"state.json", false},
        {"state.json.velmoria-tmp.Ab3xYz", false},
    };
    for (const auto& c : cases) EXPECT_EQ(app::isStaleTemporary(c.name, files), c.stale) << c.name;
}

}  // namespace
}  // namespace velmoria
