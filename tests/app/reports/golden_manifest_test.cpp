#include "app/reports/golden_manifest.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace velmoria::app {
namespace {

GoldenManifest manifest() {
    return {"0.1.0",
            {{"device", "iphone-6.1"}, {"scale", "2"}, {"locale", "en_US"}},
            {{"Inter-Regular.otf", "100 bytes"}},
            std::nullopt};
}

TEST(GoldenManifest, ReadsBackWhatItWrites) {
    auto folder =
        std::filesystem::temp_directory_path() / ("velmoria-manifest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    GoldenManifest written = manifest();
    written.metricsProfile = "phone-2026";
    std::ofstream(folder / kGoldenManifestName) << encodeManifest(written);
    auto read = readGoldenManifest(folder);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->version, written.version);
    EXPECT_EQ(read->settings, written.settings);
    EXPECT_EQ(read->fonts, written.fonts);
    EXPECT_EQ(read->metricsProfile, written.metricsProfile);
    // Not a manifest: none, not a guess.
    std::ofstream(folder / kGoldenManifestName) << R"({"version": 1})";
    EXPECT_FALSE(readGoldenManifest(folder).has_value());
    std::filesystem::remove_all(folder);
}

TEST(GoldenManifest, NamesEachDifference) {
    struct Case {
        const char* what;
        GoldenManifest now;
        std::vector<std::string> settings, tool;
    };
    GoldenManifest locale = manifest(), added = manifest(), version = manifest(), font = manifest(),
                   profile = manifest();
    locale.settings[2].second = "de_DE";
    added.settings.emplace_back("format", "svg");
    version.version = "0.2.0";
    font.fonts[0].second = "101 bytes";
    profile.metricsProfile = "phone-2026";
    const std::vector<Case> cases = {
        {"same", manifest(), {}, {}},
        {"locale", locale, {"locale: en_US in the goldens, de_DE now"}, {}},
        {"a setting the goldens lack", added, {"format: none in the goldens, svg now"}, {}},
        {"version", version, {}, {"version: 0.1.0 in the goldens, 0.2.0 now"}},
        {"font", font, {}, {"font Inter-Regular.otf: 100 bytes in the goldens, 101 bytes now"}},
        {"profile", profile, {}, {"metrics profile: none in the goldens, phone-2026 now"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settingsDifferences(manifest(), c.now), c.settings) << c.what;
        EXPECT_EQ(toolDifferences(manifest(), c.now), c.tool) << c.what;
    }
}

}  // namespace
}  // namespace velmoria::app
