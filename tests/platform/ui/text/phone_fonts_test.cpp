// The phone's own fonts in place of the stand-ins, tried with stand-in faces renamed to its families.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/text/text_engine.hpp"
#include "support/own_metrics.hpp"
#include "support/phone_fonts.hpp"
#include "support/scratch_folder.hpp"

namespace ui {
namespace {

namespace fs = std::filesystem;

const fs::path& phoneFonts() {
    static const fs::path folder = [] {
        fs::path dir = velmoria::testing::scratchFolder("velmoria-phone-fonts-", "");
        EXPECT_TRUE(velmoria::testing::writePhoneFonts(
            dir / "SF", fs::path(VELMORIA_SOURCE_DIR) / "third_party/fonts/nunito"));
        return dir / "SF";
    }();
    return folder;
}

TEST(PhoneFonts, FacesAreFoundByFamilyAndWeight) {
    std::string error;
    const auto options = FontLibrary::phoneFontOptions(phoneFonts().string(), error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->profilePath.empty());
    struct Expected {
        Font::Design design;
        Font::Weight weight;
        const char* file;
    };
    // The italic is no face of either design.
    const Expected expected[] = {
        {Font::Design::standard, Font::Weight::regular, "SF-Pro-Text-Regular.otf"},
        {Font::Design::standard, Font::Weight::bold, "SF-Pro-Text-Bold.otf"},
        {Font::Design::rounded, Font::Weight::regular, "SF-Pro-Rounded-Regular.otf"}};
    ASSERT_EQ(options->faces.size(), std::size(expected));
    for (const Expected& e : expected) {
        const bool present =
            std::any_of(options->faces.begin(), options->faces.end(), [&](const FontFaceSpec& f) {
                return f.design == e.design && f.weight == e.weight &&
                       fs::path(f.fileName).filename() == e.file;
            });
        EXPECT_TRUE(present) << e.file;
    }
}

TEST(PhoneFonts, TextsTakeTheFontsOwnMetrics) {
    std::string error;
    const auto options = FontLibrary::phoneFontOptions(phoneFonts().string(), error);
    ASSERT_TRUE(options) << error;
    const FontLibrary::LoadResult loaded = FontLibrary::load(*options);
    ASSERT_TRUE(loaded.library) << loaded.error;
    EXPECT_EQ(loaded.library->profile(), nullptr);
    const TextEngine engine(loaded.library);
    TextStyle style;
    style.font = Font::system(17);
    const TextLayout l = engine.layout("Skiing Race", style);
    // The face's own line box, Inter's hhea 2728 + 680 of 2816 units, not the profile's 20.287.
    EXPECT_NEAR(l.size.height, 17.0 * (2728 + 680) / 2816, 2e-3);
    EXPECT_EQ(l.face, "SF-Pro-Text-Regular.otf");
    EXPECT_EQ(l.widthError, 0);
    // No tracking: as wide as the stand-in with its own metrics.
    const TextEngine stand(velmoria::testing::standInsWithOwnMetrics());
    EXPECT_DOUBLE_EQ(l.size.width, stand.measure("Skiing Race", style).size.width);
}

TEST(PhoneFonts, AFolderWithoutADesignSaysWhich) {
    const fs::path partial = phoneFonts().parent_path() / "no-rounded";
    fs::create_directories(partial);
    fs::copy_file(phoneFonts() / "SF-Pro-Text-Regular.otf", partial / "SF-Pro-Text-Regular.otf",
                  fs::copy_options::overwrite_existing);
    std::string error;
    EXPECT_FALSE(FontLibrary::phoneFontOptions(partial.string(), error));
    EXPECT_NE(error.find("no regular face of \"SF Pro Rounded\""), std::string::npos) << error;
    EXPECT_FALSE(FontLibrary::phoneFontOptions((partial / "missing").string(), error));
    EXPECT_NE(error.find("no folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace ui
