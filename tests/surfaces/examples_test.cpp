#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cmath>

#include "../support/golden.hpp"
#include "../support/png_golden.hpp"
#include "../support/presentations.hpp"
#include "platform/ui/inspection.hpp"
#include "platform/ui/layout/layout_dump.hpp"
#include "platform/widget/presentation_layout.hpp"

namespace velmoria {
namespace {

struct Example {
    std::optional<widget::Presentation> presentation;
    foundation::Date now;
    std::string errors;  // when the inputs do not decode
};

// An example folder as the host reads it, presented at its activity.json's now.
Example presentExample(const std::filesystem::path& folder) {
    std::string problem;
    const auto source = app::ActivitySource::fromFolder(folder, problem);
    if (!source) return {std::nullopt, {}, "source: " + problem + "\n"};
    app::LoadOutcome outcome = app::loadActivity(*source);
    if (!outcome.activity) {
        // Messages name the file within the folder, so the record does not depend on the checkout.
        const std::string prefix = folder.string() + "/";
        std::string errors;
        for (const auto& error : outcome.errors) {
            std::string message = error.describe();
            if (message.starts_with(prefix)) message.erase(0, prefix.size());
            errors += "error: " + message + "\n";
        }
        return {std::nullopt, {}, errors};
    }
    const app::LoadedActivity& activity = *outcome.activity;
    const foundation::Date now = activity.now.value_or(foundation::Date{});
    return {testing::present(VelmoriaActivityContext{activity.attributes, activity.state, activity.id}, now,
                             activity.platform),
            now, ""};
}

std::string describeRecords(const ui::LayoutRecords& records) {
    std::string out;
    for (const auto& r : records.shrinks) out += "shrinks: " + r.path + ": \"" + r.text + "\"\n";
    for (const auto& r : records.cuts)
        out += "cuts: " + r.path + ": \"" + r.text + "\" as \"" + r.shown + "\"\n";
    for (const auto& r : records.missingImages) out += "missing image: " + r.path + ": " + r.name + "\n";
    for (const auto& r : records.unknownSymbols) out += "unknown symbol: " + r.path + ": " + r.name + "\n";
    return out;
}

// Every presentation of the example laid out on the 6.1-inch phone.
std::string dumpExample(const Example& example) {
    if (!example.presentation) return example.errors;
    const ui::EnvironmentValues environment = testing::deviceAt(example.now);
    std::string out;
    for (const widget::PresentationKind kind : widget::allPresentationKinds()) {
        const auto layout = widget::layoutPresentation(*example.presentation, kind,
                                                       widget::DeviceProfile::iphone61(), environment);
        out += std::string("== ") + widget::toString(kind);
        if (!layout) {
            out += ": none\n";
            continue;
        }
        out += " " + ui::formatNumber(layout->size.width) + "x" + ui::formatNumber(layout->size.height);
        out += ", tint " + (layout->backgroundTint ? layout->backgroundTint->hex() : std::string("none"));
        out += ", url " + (layout->url ? layout->url->absoluteString() : std::string("none")) + "\n";
        out += describeRecords(layout->records);
        for (const auto& c : layout->cutOff) {
            out += "cut off: " + c.path + ": " + std::to_string(c.elements) + " at the " + c.edge + " by " +
                   ui::formatNumber(std::round(c.points * 10) / 10);
            for (const auto& t : c.texts) out += " \"" + t + "\"";
            out += "\n";
        }
        out += ui::dumpLayout(layout->root);
    }
    return out;
}

TEST(Examples, EveryFolderLaysOutAsRecorded) {
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(testing::examplesFolder())) {
        // A folder with pushes/ is a replay's; its filmstrip golden covers it.
        if (!entry.is_directory() || std::filesystem::exists(entry.path() / "pushes")) continue;
        ++folders;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        testing::expectGolden("examples/" + name + ".txt", dumpExample(presentExample(entry.path())));
    }
    EXPECT_EQ(folders, 9);
}

// The pictures in the README, drawn at 3x, kept current.
TEST(Examples, ReferenceImages) {
    const struct {
        const char* example;
        widget::PresentationKind kind;
        const char* image;
    } cases[] = {
        {"race-quest-monthly", widget::PresentationKind::lockScreen, "lock-screen-race-quest-monthly.png"},
        {"race-alone", widget::PresentationKind::lockScreen, "lock-screen-race-alone.png"},
        {"construction-only", widget::PresentationKind::lockScreen, "lock-screen-construction.png"},
        {"race-quest-monthly", widget::PresentationKind::expanded, "island-expanded-race-quest-monthly.png"},
        {"construction-only", widget::PresentationKind::expanded, "island-expanded-construction.png"},
        {"construction-only", widget::PresentationKind::compact, "island-compact-construction.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const Example example = presentExample(testing::examplesFolder() / c.example);
        ASSERT_TRUE(example.presentation);
        const auto layout = widget::layoutPresentation(
            *example.presentation, c.kind, widget::DeviceProfile::iphone61(), testing::deviceAt(example.now));
        ASSERT_TRUE(layout);
        const ui::RenderedImage image = widget::renderPng(*layout, 3);
        ASSERT_TRUE(image.error.empty()) << image.error;
        testing::expectPngGolden(std::string("../../docs/") + c.image, image.png, image.raster);
    }
}

TEST(Examples, ImagesTheCatalogLacksDrawNothingAndAreRecorded) {
    const Example example = presentExample(testing::examplesFolder() / "race-quest-monthly");
    ASSERT_TRUE(example.presentation);
    const ui::ImageCatalog empty(std::string(VELMORIA_SOURCE_DIR) + "/no-such-catalog");
    const ui::LayoutContext context{ui::LayoutContext::standard().textEngine, &empty, {}};
    const auto layout = widget::layoutPresentation(
        *example.presentation, widget::PresentationKind::lockScreen, widget::DeviceProfile::iphone61(),
        testing::deviceAt(example.now), context);
    ASSERT_TRUE(layout);
    std::vector<std::string> missing;
    for (const auto& record : layout->records.missingImages) missing.push_back(record.name);
    EXPECT_EQ(missing, (std::vector<std::string>{"IslandQuestArt", "VelmoriaAppIcon", "SkiingRaceIcon"}));
    EXPECT_TRUE(layout->records.unknownSymbols.empty());
    const ui::RenderedImage image = widget::renderPng(*layout, 1);
    EXPECT_TRUE(image.error.empty()) << image.error;
    EXPECT_EQ(image.raster.width, 371);
}

}  // namespace
}  // namespace velmoria
