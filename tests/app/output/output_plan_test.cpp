#include "app/output/output_plan.hpp"
#include "app/output/staged_folder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace velmoria::app {
namespace {

namespace fs = std::filesystem;

// Activity folders a/act, b/act, c/act-2 and solo under a scratch root.
class OutputPlanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("velmoria-plan-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const char* folder : {"a/act", "b/act", "c/act-2", "solo"}) {
            fs::create_directories(root_ / folder);
            for (const char* file : {"attributes.json", "state.json"})
                std::ofstream(root_ / folder / file) << "{}";
        }
        fs::create_directories(root_ / "solo" / "app-groups");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::vector<ActivitySource> sources(std::initializer_list<const char*> folders) {
        std::vector<ActivitySource> out;
        for (const char* folder : folders) {
            std::string problem;
            auto source = ActivitySource::fromFolder(root_ / folder, problem);
            EXPECT_TRUE(source) << problem;
            if (source) out.push_back(*source);
        }
        return out;
    }
    std::string at(const char* path) const { return (root_ / path).string(); }

    fs::path root_;
};

TEST_F(OutputPlanTest, ActivitiesOfOneNameGetFoldersOfTheirOwn) {
    struct {
        std::vector<const char*> folders;
        std::vector<std::string> names;
    } cases[] = {
        {{"a/act", "b/act"}, {"act", "act-2"}},
        {{"a/act", "a/act"}, {"act", "act-2"}},
        // "act-2" is a folder's own name: the second "act" takes the next free one.
        {{"a/act", "b/act", "c/act-2"}, {"act", "act-3", "act-2"}},
        {{"a/act", "solo", "b/act", "a/act/"}, {"act", "solo", "act-2", "act-3"}},
        {{"a/act/.", "b/../b/act/"}, {"act", "act-2"}},
    };
    for (const auto& c : cases) {
        std::vector<ActivitySource> list;
        for (const char* folder : c.folders) list.push_back(sources({folder}).front());
        auto plan = planOutputs(list, {fs::path(at("o")), fs::path(at("golden")), true});
        ASSERT_TRUE(plan.ok()) << plan.problem;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < plan.outputs.size(); ++i) {
            names.push_back(plan.outputs[i].name);
            EXPECT_EQ(plan.outputs[i].out, root_ / "o" / c.names[i]);
            EXPECT_EQ(plan.outputs[i].golden, root_ / "golden" / c.names[i]);
        }
        EXPECT_EQ(names, c.names) << c.folders.front();
    }
}

TEST_F(OutputPlanTest, NeverWritesOverOrAroundInputs) {
    struct {
        std::vector<const char*> folders;
        std::optional<std::string> out, compare;
        bool update;
        const char* problem;  // the start of the refusal
    } cases[] = {
        {{"solo"}, at("solo"), {}, false, "--out "},                         // the input folder itself
        {{"solo"}, at(""), {}, false, "--out "},                             // the folder that holds it
        {{"a/act", "solo"}, at("a"), {}, false, "--out "},                   // a/act
        {{"solo"}, at("solo/state.json"), {}, false, "--out "},              // an input file
        {{"solo"}, at("solo/app-groups/x"), {}, false, "--out "},            // inside the containers
        {{"a/act", "solo"}, at("o"), at("a"), true, "--compare --update "},  // the goldens are the inputs
        {{"solo"}, at("o/solo"), at("o"), true, "--compare --update "},      // both at one folder
        {{"a/act"}, at("a/act/../act/"), {}, false, "--out "},
    };
    for (const auto& c : cases) {
        std::vector<ActivitySource> list;
        for (const char* folder : c.folders) list.push_back(sources({folder}).front());
        OutputRequest request;
        if (c.out) request.out = *c.out;
        if (c.compare) request.compare = *c.compare;
        request.update = c.update;
        auto plan = planOutputs(list, request);
        EXPECT_EQ(plan.problem.rfind(c.problem, 0), 0u) << c.out.value_or("") << ": " << plan.problem;
    }
    // Nothing was made on the way.
    EXPECT_FALSE(fs::exists(root_ / "o"));
}

TEST_F(OutputPlanTest, NamesTheFirstInputInTheOrderGiven) {
    // The refusal names the first input, in the order the activities and their files come, that the
    // folder is, holds or lies in; an input that the folder is counts as held, not as holding it.
    const std::string r = root_.string();
    struct {
        std::vector<const char*> folders;
        const char* out;
        std::string problem;
    } cases[] = {
        {{"solo"}, "", "--out " + r + " holds the input " + r + "/solo; refusing to write over inputs"},
        {{"solo"},
         "solo/app-groups",
         "--out " + r + "/solo/app-groups is the input " + r +
             "/solo/app-groups; refusing to write over inputs"},
        {{"solo"},
         "solo/app-groups/x/y",
         "--out " + r + "/solo/app-groups/x/y lies inside the input " + r +
             "/solo/app-groups; refusing to write there"},
        {{"a/act", "solo"},
         "solo/app-groups",
         "--out " + r + "/solo/app-groups/act lies inside the input " + r +
             "/solo/app-groups; refusing to write there"},
        {{"solo", "a/act"},
         "a",
         "--out " + r + "/a/act is the input " + r + "/a/act; refusing to write over inputs"},
    };
    for (const auto& c : cases) {
        std::vector<ActivitySource> list;
        for (const char* folder : c.folders) list.push_back(sources({folder}).front());
        auto plan = planOutputs(list, {fs::path(at(c.out)), std::nullopt, false});
        EXPECT_EQ(plan.problem, c.problem) << c.out;
    }
}

TEST_F(OutputPlanTest, InputsAreFoundWhereTheirLinksLead) {
    // linked/ is a link to solo/; in it, state.json leads to kept/state.json and app-groups to groups/.
    fs::create_directories(root_ / "kept");
    fs::create_directories(root_ / "groups");
    fs::create_directories(root_ / "linked-real");
    std::ofstream(root_ / "kept" / "state.json") << "{}";
    std::ofstream(root_ / "linked-real" / "attributes.json") << "{}";
    fs::create_symlink(root_ / "kept" / "state.json", root_ / "linked-real" / "state.json");
    fs::create_symlink(root_ / "groups", root_ / "linked-real" / "app-groups");
    fs::create_directory_symlink(root_ / "linked-real", root_ / "linked");
    const std::string r = root_.string();
    struct {
        const char* out;
        std::string problem;
    } cases[] = {
        {"kept",
         "--out " + r + "/kept holds the input " + r + "/linked/state.json; refusing to write over inputs"},
        {"groups/x", "--out " + r + "/groups/x lies inside the input " + r +
                         "/linked/app-groups; refusing to write there"},
        {"linked-real",
         "--out " + r + "/linked-real is the input " + r + "/linked; refusing to write over inputs"},
        {"o", ""},
    };
    auto list = sources({"linked"});
    for (const auto& c : cases) {
        auto plan = planOutputs(list, {fs::path(at(c.out)), std::nullopt, false});
        EXPECT_EQ(plan.problem, c.problem) << c.out;
    }
}

TEST_F(OutputPlanTest, ManyActivitiesArePlannedAgainstEveryInput) {
    // Three hundred folders: each output must still be checked against every one of the inputs.
    std::vector<ActivitySource> list;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "many/f" + std::to_string(1000 + i);
        fs::create_directories(root_ / name);
        for (const char* file : {"attributes.json", "state.json"}) std::ofstream(root_ / name / file) << "{}";
        list.push_back(sources({name.c_str()}).front());
    }
    auto plan = planOutputs(list, {fs::path(at("o")), std::nullopt, false});
    EXPECT_TRUE(plan.ok()) << plan.problem;
    EXPECT_EQ(plan.outputs.size(), 300u);
    // Written into the folder that holds them, the first output is the first activity's own folder.
    plan = planOutputs(list, {fs::path(at("many")), std::nullopt, false});
    EXPECT_EQ(plan.problem, "--out " + at("many/f1000") + " is the input " + at("many/f1000") +
                                "; refusing to write over inputs");
    // The last activity's containers hold the folder of the first output.
    const std::string last = "many/f1299/app-groups";
    fs::create_directories(root_ / last);
    plan = planOutputs(list, {fs::path(at(last.c_str())), std::nullopt, false});
    EXPECT_EQ(plan.problem, "--out " + at(last.c_str()) + "/f1000 lies inside the input " + at(last.c_str()) +
                                "; refusing to write there");
}

TEST_F(OutputPlanTest, NewFoldersInsideAnActivityAndComparingWithoutUpdateAreFine) {
    auto list = sources({"solo"});
    EXPECT_TRUE(planOutputs(list, {fs::path(at("solo/out")), std::nullopt, false}).ok());
    // Reading the earlier images from the inputs' folder writes nothing there.
    EXPECT_TRUE(planOutputs(list, {fs::path(at("o")), fs::path(at("")), false}).ok());
}

TEST_F(OutputPlanTest, SingleFilesGuardOnlyTheFilesGiven) {
    // A start push alone: no attributes file, and no folder to guard.
    ActivitySource push;
    push.name = "start";
    push.stateIsPush = true;
    push.stateFile = root_ / "solo" / "state.json";
    EXPECT_TRUE(planOutputs({push}, {fs::path(at("o")), std::nullopt, false}).ok());
    EXPECT_TRUE(planOutputs({push}, {fs::path("out/start"), std::nullopt, false}).ok());
    EXPECT_FALSE(planOutputs({push}, {fs::path(at("solo")), std::nullopt, false}).ok());
}

TEST_F(OutputPlanTest, OutNeverRewritesTheEarlierImagesWithoutUpdate) {
    struct {
        std::vector<const char*> folders;
        std::string out, compare;
        bool ok;
    } cases[] = {
        {{"a/act", "b/act"}, at("g"), at("g"), false},  // g/act is both
        {{"solo"}, at("g"), at("g"), false},            // g holds the earlier g/solo
        {{"solo"}, at("g/solo/new"), at("g"), false},   // inside them
        {{"solo"}, at("g/solo/../solo/"), at("g/"), false},
        {{"solo"}, at("g/new"), at("g"), true},  // beside them
        {{"solo"}, at("o"), at("g"), true},
    };
    for (const auto& c : cases) {
        std::vector<ActivitySource> list;
        for (const char* folder : c.folders) list.push_back(sources({folder}).front());
        auto plan = planOutputs(list, {fs::path(c.out), fs::path(c.compare), false});
        EXPECT_EQ(plan.ok(), c.ok) << c.out << " --compare " << c.compare << ": " << plan.problem;
        if (!c.ok) {
            EXPECT_NE(plan.problem.find("of --compare; only --update rewrites them"), std::string::npos)
                << plan.problem;
        }
    }
}

TEST_F(OutputPlanTest, OtherInputsAreNeverWrittenOverOrInto) {
    // replay's pushes: a folder of them, or one file of pushes kept in an earlier output folder.
    fs::create_directories(root_ / "solo" / "pushes");
    fs::create_directories(root_ / "o");
    std::ofstream(root_ / "o" / kOutputMarker) << kOutputMarkerText;
    std::ofstream(root_ / "o" / "pushes.jsonl") << "{}";
    struct {
        std::string out, pushes;
        const char* problem;
    } cases[] = {
        {at("solo/pushes/strip"), at("solo/pushes"), " lies inside the input "},
        {at("o"), at("o/pushes.jsonl"), " holds the input "},
        {at("o/../o/"), at("o/pushes.jsonl"), " holds the input "},
    };
    for (const auto& c : cases) {
        auto plan =
            planOutputs(sources({"solo"}), {fs::path(c.out), std::nullopt, false}, {fs::path(c.pushes)});
        EXPECT_NE(plan.problem.find(c.problem), std::string::npos) << c.out << ": " << plan.problem;
    }
    EXPECT_TRUE(
        planOutputs(sources({"solo"}), {fs::path(at("strip")), std::nullopt, false}, {at("solo/pushes")})
            .ok());
}

TEST_F(OutputPlanTest, RefusesAFolderOfTheUsersBeforeAnythingIsDrawn) {
    fs::create_directories(root_ / "o" / "act-2");
    std::ofstream(root_ / "o" / "act-2" / "thesis.tex") << "t";
    auto plan = planOutputs(sources({"a/act", "b/act"}), {fs::path(at("o")), std::nullopt, false});
    EXPECT_NE(plan.problem.find("act-2 is a folder velmoria-live did not write"), std::string::npos)
        << plan.problem;
    std::ofstream(root_ / "file") << "mine";
    plan = planOutputs(sources({"a/act", "b/act"}), {fs::path(at("file")), std::nullopt, false});
    EXPECT_EQ(plan.problem, "--out " + at("file") + " is not a folder");
}

}  // namespace
}  // namespace velmoria::app
