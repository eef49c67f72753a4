#include "app/rendering/rendering_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/cli/iso_time.hpp"
#include "app/cli/markup_text.hpp"
#include "support/presentations.hpp"

namespace velmoria {
namespace {

using app::RenderingService;
using app::RenderRequest;

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class RenderingServiceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        auto opened = RenderingService::open(runtime(), error);
        ASSERT_TRUE(opened) << error;
        service_ = new RenderingService(std::move(*opened));
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    static const widget::ActivityHost& runtime() {
        static const widget::WidgetRuntime host(VelmoriaActivityWidget{}.body());
        return host;
    }
    static RenderRequest folderRequest(const std::string& example) {
        std::string problem;
        auto source = app::ActivitySource::fromFolder(testing::examplesFolder() / example, problem);
        EXPECT_TRUE(source) << problem;
        RenderRequest request{*source, std::nullopt, {}};
        request.settings.scale = 1;
        return request;
    }
    static app::ActivityTexts textsOf(const RenderRequest& request) {
        return {slurp(request.source.attributesFile), slurp(request.source.stateFile),
                slurp(*request.source.activityFile)};
    }
    static RenderingService* service_;
};

RenderingService* RenderingServiceTest::service_ = nullptr;

std::vector<std::string> lockTexts(const app::PresentationSet& set) {
    std::vector<std::string> out;
    for (const auto& t : set.lockScreen->section->texts) out.push_back(t.text);
    return out;
}

TEST_F(RenderingServiceTest, GivenTextsDrawAsTheFolderDoes) {
    RenderRequest fromFolder = folderRequest("race-and-quest");
    RenderRequest fromTexts = fromFolder;
    fromTexts.texts = textsOf(fromFolder);
    auto a = service_->render(fromFolder);
    auto b = service_->render(fromTexts);
    ASSERT_TRUE(a.ok() && b.ok()) << a.failure << b.failure;
    EXPECT_EQ(a.presentationsJson, b.presentationsJson);
    ASSERT_EQ(a.files.size(), 6u);
    ASSERT_EQ(b.files.size(), 6u);
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        EXPECT_EQ(a.files[i].name, b.files[i].name);
        EXPECT_TRUE(a.files[i].bytes == b.files[i].bytes) << a.files[i].name;
    }
}

// However many threads draw one activity's presentations, and whether the big two are laid out side by
// side and drawn one after the other, or each as soon as it is laid out (a long strip), the images,
// texts and labels are those of one thread alone.
TEST_F(RenderingServiceTest, ThreadsAndGivenBackMemoryDrawTheSame) {
    struct Row {
        unsigned threads;
        bool reuseMemory;
    };
    const Row rows[] = {{2, false}, {3, false}, {8, false}, {2, true}, {6, true}};
    std::vector<std::pair<std::string, RenderRequest>> requests;
    for (const char* example : {"race-quest-monthly", "race-alone", "construction-only"})
        requests.emplace_back(example, folderRequest(example));
    // 40 more races and quests: a strip long enough to be kept as stand-ins.
    RenderRequest strip = folderRequest("race-and-quest");
    strip.texts = textsOf(strip);
    std::string more;
    for (int i = 0; i < 40; ++i) {
        more += "{\"kind\": " + std::to_string(2 + i % 2) + ", \"roundId\": " + std::to_string(100 + i) +
                ", \"endsAt\": " + std::to_string(1797600000 + 37 * i) + ", \"value\": " + std::to_string(i) +
                ", \"target\": 50},";
    }
    strip.texts->state.insert(strip.texts->state.find('[') + 1, more);
    requests.emplace_back("race-and-quest and 40 more", strip);
    for (const auto& [name, one] : requests) {
        RenderRequest single = one;
        single.settings.presentationThreads = 1;
        const auto reference = service_->render(single);
        ASSERT_TRUE(reference.ok()) << name << ": " << reference.failure;
        for (const Row& r : rows) {
            RenderRequest request = one;
            request.settings.presentationThreads = r.threads;
            request.settings.reuseMemory = r.reuseMemory;
            const auto set = service_->render(request);
            SCOPED_TRACE(name + ", " + std::to_string(r.threads) + " threads" +
                         (r.reuseMemory ? "" : ", memory given back"));
            ASSERT_TRUE(set.ok()) << set.failure;
            EXPECT_EQ(set.presentationsJson, reference.presentationsJson);
            ASSERT_EQ(set.files.size(), reference.files.size());
            for (std::size_t i = 0; i < set.files.size(); ++i) {
                EXPECT_EQ(set.files[i].name, reference.files[i].name);
                EXPECT_TRUE(set.files[i].bytes == reference.files[i].bytes) << set.files[i].name;
            }
        }
    }
}

TEST_F(RenderingServiceTest, EditedCountShowsAndTheTimeComesFromActivityJson) {
    RenderRequest request = folderRequest("race-and-quest");
    request.texts = textsOf(request);
    auto& state = request.texts->state;
    state.replace(state.find("\"value\": 3"), 10, "\"value\": 8");
    auto set = service_->render(request);
    ASSERT_TRUE(set.ok()) << set.failure;
    // activity.json says 09:00Z; the race ends at 1797588309 = 10:05:09Z.
    EXPECT_EQ(app::formatTime(set.now), "2026-12-18T09:00:00Z");
    auto texts = lockTexts(set);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "8/10"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1:05:09"), texts.end());
    EXPECT_EQ(set.selection.mainKey, "2:12");
    EXPECT_EQ(set.lockScreenURL, "velmoria-live-activity://open/card/2");
    EXPECT_EQ(set.island.size(), 5u);
}

// A control character in a payload text (JSON can carry any) is not drawn, and what is reported as
// shown is what is drawn: "Patch\u0000 the roof tiles" draws and reports as "Patch the roof tiles".
TEST_F(RenderingServiceTest, ControlCharactersAreNeitherDrawnNorReportedAsShown) {
    const RenderRequest clean = folderRequest("construction-only");
    RenderRequest marked = clean;
    marked.texts = textsOf(clean);
    auto& state = marked.texts->state;
    const std::string task = "\"Patch the roof tiles\"";
    ASSERT_NE(state.find(task), std::string::npos);
    state.replace(state.find(task), task.size(), "\"Patch\\u0000 the\\u001b roof\\u0085 tiles\\u007f\"");
    auto a = service_->render(clean);
    auto b = service_->render(marked);
    ASSERT_TRUE(a.ok() && b.ok()) << a.failure << b.failure;
    ASSERT_EQ(a.files.size(), b.files.size());
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        EXPECT_TRUE(a.files[i].bytes == b.files[i].bytes) << a.files[i].name;
    }
    const std::string resolved =
        std::string("Next: Patch") + '\0' + " the\x1b roof" + "\xC2\x85" + " tiles" + "\x7F";
    std::size_t found = 0;
    for (const auto& t : b.lockScreen->section->texts) {
        if (t.text != resolved) continue;
        ++found;
        EXPECT_EQ(t.shown, "Next: Patch the roof tiles");
    }
    EXPECT_EQ(found, 1u);
    const auto& warnings = b.lockScreen->section->warnings;
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const app::RenderWarning& w) {
        return w.kind == "controlCharacters" && w.text == resolved;
    }));
}

// A next step typed in Japanese with an emoji and Arabic is drawn whole, with no warning; a
// private-use character, which no face has, is one missingGlyph warning naming it and the text.
TEST_F(RenderingServiceTest, NextStepInAnyScriptAndACharacterNoFaceHas) {
    const std::string typed =
        "\xE5\xB1\x8B\xE6\xA0\xB9\xE3\x82\x92\xE7\x9B\xB4\xE3\x81\x99 \xF0\x9F\x8F\xA0 "
        "\xD8\xA5\xD8\xB5\xD9\x84\xD8\xA7\xD8\xAD";
    for (const bool privateUse : {false, true}) {
        SCOPED_TRACE(privateUse);
        RenderRequest request = folderRequest("construction-only");
        request.texts = textsOf(request);
        auto& state = request.texts->state;
        const std::string task = typed + (privateUse ? " \xF3\xB0\x80\x80" : "");
        state.replace(state.find("Patch the roof tiles"), 20, task);
        auto set = service_->render(request);
        ASSERT_TRUE(set.ok()) << set.failure;
        const auto& section = *set.lockScreen->section;
        const auto drawn = std::find_if(section.texts.begin(), section.texts.end(),
                                        [&](const auto& t) { return t.text == "Next: " + task; });
        ASSERT_NE(drawn, section.texts.end());
        EXPECT_EQ(drawn->shown, drawn->text);
        std::vector<app::RenderWarning> missing;
        for (const auto& w : section.warnings) {
            if (w.kind == "missingGlyph") missing.push_back(w);
        }
        if (!privateUse) {
            EXPECT_TRUE(missing.empty());
            continue;
        }
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_EQ(missing[0].text, "Next: " + task);
        EXPECT_EQ(missing[0].detail, "no font can draw U+F0000 \"\xF3\xB0\x80\x80\"");
    }
}

TEST_F(RenderingServiceTest, DecodeFailuresInGivenTextsNameTheFileAndPoint) {
    struct Case {
        const char* state;
        const char* kind;
        const char* path;
        std::size_t line, column;
    };
    const Case cases[] = {
        {"{\n  \"items\": [\n    {\"kind\": 2,,}\n  ]\n}", "syntaxError", "", 3, 16},
        {"{\"items\": [{\"kind\": 2, \"roundId\": 1, \"endsAt\": 5, \"value\": \"3\", \"target\": 1}]}",
         // The member's name: "value" is the 51st character.
         "typeMismatch", "items[0].value", 1, 51},
    };
    for (const auto& c : cases) {
        RenderRequest request = folderRequest("race-and-quest");
        request.texts = textsOf(request);
        request.texts->state = c.state;
        auto set = service_->render(request);
        ASSERT_EQ(set.errors.size(), 1u) << c.state;
        const auto& e = set.errors[0];
        EXPECT_EQ(e.file, request.source.stateFile.string());
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.path, c.path);
        EXPECT_EQ(e.line, c.line) << e.message;
        EXPECT_EQ(e.column, c.column) << e.message;
        EXPECT_TRUE(set.files.empty());
    }
}

}  // namespace
}  // namespace velmoria

namespace velmoria {
namespace {

// A memory answers with the images it drew before wherever a presentation's drawing is unchanged, and
// every answer is byte for byte the fresh render. The monthly goal's days left show on the lock screen and
// in the expanded island only; no presentation shows seconds.
TEST_F(RenderingServiceTest, AMemoryRedrawsOnlyThePresentationsWhoseDrawingChanged) {
    using widget::PresentationKind;
    const std::vector<std::string> all = {
        "lock-screen",    "island-compact", "island-compact-leading", "island-compact-trailing",
        "island-minimal", "island-expanded"};
    struct Step {
        const char* what;
        const char* now;
        int scale;
        const char* format;
        const char* locale;
        std::vector<std::string> drawn;  // the others are reused
    };
    const Step steps[] = {
        {"first answer", "2026-12-18T09:00:00Z", 1, "png", "en_US", all},
        {"the same again", "2026-12-18T09:00:00Z", 1, "png", "en_US", {}},
        {"a second later", "2026-12-18T09:00:01Z", 1, "png", "en_US", {}},
        {"three days later", "2026-12-21T09:00:00Z", 1, "png", "en_US", {"lock-screen", "island-expanded"}},
        {"at 2x", "2026-12-21T09:00:00Z", 2, "png", "en_US", all},
        {"as SVG", "2026-12-21T09:00:00Z", 2, "svg", "en_US", all},
        {"back to PNG", "2026-12-21T09:00:00Z", 2, "png", "en_US", all},
        {"in German", "2026-12-21T09:00:00Z", 2, "png", "de_DE", {}},  // drawn checked below, not listed
    };
    auto memory = std::make_shared<app::PresentationMemory>();
    for (const Step& step : steps) {
        RenderRequest request = folderRequest("monthly-main");
        request.settings.now = app::parseTime(step.now);
        for (auto [name, value] : {std::pair{"scale", std::to_string(step.scale)},
                                   {"format", step.format},
                                   {"locale", step.locale}})
            ASSERT_FALSE(app::setRenderSetting(name, value, request.settings)) << name;
        auto fresh = service_->render(request);
        request.memory = memory;
        auto answered = service_->render(request);
        ASSERT_TRUE(fresh.ok() && answered.ok()) << step.what << answered.failure;
        EXPECT_EQ(answered.presentationsJson, fresh.presentationsJson) << step.what;
        ASSERT_EQ(answered.files.size(), fresh.files.size()) << step.what;
        std::vector<std::string> drawn;
        for (std::size_t i = 0; i < fresh.files.size(); ++i) {
            const auto& file = answered.files[i];
            EXPECT_TRUE(file.bytes == fresh.files[i].bytes) << step.what << ": " << file.name;
            ASSERT_TRUE(file.imageData) << file.name;
            EXPECT_EQ(*file.imageData,
                      "\"" +
                          app::dataURI(step.format == std::string("png") ? "image/png" : "image/svg+xml",
                                       file.bytes) +
                          "\"")
                << step.what << ": " << file.name;
            if (!file.reused) drawn.push_back(file.name.substr(0, file.name.rfind('.')));
        }
        if (std::string(step.locale) == "de_DE") {
            // The German days and numbers are drawn anew; the island's symbols alone may stay.
            EXPECT_FALSE(drawn.empty());
            continue;
        }
        EXPECT_EQ(drawn, step.drawn) << step.what;
    }
}

}  // namespace
}  // namespace velmoria
