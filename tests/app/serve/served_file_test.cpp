#include "app/serve/served_file.hpp"

#include <gtest/gtest.h>

#include "support/scratch_folder.hpp"

namespace velmoria {
namespace {

namespace fs = std::filesystem;

// The name comes from a request: only the activity's own files and the files already in its pushes/.
TEST(ServedFile, OnlyTheActivitysFilesAndThePushesThatAreThere) {
    const fs::path root = testing::scratchFolder("velmoria-served-file-", "");
    const fs::path folder = root / "activity";
    testing::put(folder / "state.json", "{}");
    testing::put(folder / "pushes" / "01-five.json", "{}");
    testing::put(folder / "pushes" / "schedule.json", "[]");
    testing::put(folder / "pushes" / "x.txt", "");
    testing::put(folder / "pushes" / "a" / "b.json", "{}");
    testing::put(root / "secret.json", "{}");
    fs::create_symlink(root / "secret.json", folder / "pushes" / "out.json");
    // A pushes/ that is a link leads out of the folder too.
    testing::put(root / "elsewhere" / "01-five.json", "{}");
    testing::put(root / "linked" / "state.json", "{}");
    fs::create_symlink(root / "elsewhere", root / "linked" / "pushes");

    struct Case {
        fs::path folder;
        std::string name;
        int status;  // 0: written, at `folder / name`
    };
    const Case cases[] = {
        {folder, "pushes/01-five.json", 0},
        {folder, "pushes/schedule.json", 0},
        {folder, "state.json", 0},
        {folder, "pushes/../state.json", 400},
        {folder, "/etc/passwd", 400},
        {folder, "pushes/a/b.json", 400},
        {folder, "pushes/x.txt", 403},
        {folder, "..", 400},
        {folder, "pushes/..", 400},
        {folder, "pushes/", 400},
        {folder, "pushes/.01-five.json", 400},
        {folder, "pushes/a\\b.json", 400},
        {folder, std::string("pushes/01-five.json\0.txt", 25), 400},
        {folder, "pushes/out.json", 409},
        {folder, "pushes/missing.json", 404},
        {folder, "notes.txt", 403},
        {folder, "pushes", 403},
        {root / "linked", "pushes/01-five.json", 409},
    };
    for (const auto& k : cases) {
        app::ServedFileRefusal refusal;
        auto file = app::servedFile(k.folder, k.name, refusal);
        if (k.status == 0) {
            ASSERT_TRUE(file) << k.name << ": " << refusal.reason;
            EXPECT_EQ(file->path, k.folder / k.name);
            EXPECT_EQ(file->inPushes, k.name.rfind("pushes/", 0) == 0) << k.name;
        } else {
            EXPECT_FALSE(file) << k.name;
            EXPECT_EQ(refusal.status, k.status) << k.name << ": " << refusal.reason;
        }
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace velmoria
