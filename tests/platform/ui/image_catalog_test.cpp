#include "platform/ui/paint/image_catalog.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/paint/painter.hpp"

namespace ui {
namespace {

const char* kAssets = VELMORIA_SOURCE_DIR "/tests/fixtures/assets";

TEST(ImageCatalog, LoadsAPngByName) {
    ImageCatalog catalog(kAssets, 3);
    std::optional<CatalogImage> dot = catalog.image("Dot");
    ASSERT_TRUE(dot) << catalog.problem("Dot");
    EXPECT_EQ(dot->pixelSize, (Size{2, 3}));
    EXPECT_EQ(dot->pointSize, (Size{2.0 / 3, 1}));
    // The fixture's rows: red, green / blue, white at alpha 128 / black, transparent. Premultiplied ARGB.
    const std::uint32_t expected[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                      0x80808080u, 0xFF000000u, 0x00000000u};
    std::string error;
    const auto pixels = dot->asset->pixels(0, &error);
    ASSERT_TRUE(pixels) << error;
    ASSERT_EQ(pixels->pixels.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(pixels->pixels[i], expected[i]) << i;
    // A second lookup shares the asset and its decoded pixels.
    EXPECT_EQ(catalog.image("Dot")->asset->pixels(0).get(), pixels.get());
}

// A long-running server meets ever new names in payloads: the answers for names that found nothing are
// let go past a bound, and the images found stay the same images.
TEST(ImageCatalog, EverNewUnknownNamesKeepItBounded) {
    ImageCatalog catalog(kAssets, 3);
    const auto dot = catalog.image("Dot");
    ASSERT_TRUE(dot);
    for (int i = 0; i < 3000; ++i) EXPECT_FALSE(catalog.image("missing-" + std::to_string(i)));
    EXPECT_LE(catalog.keptNames(), ImageCatalog::kMaxEntries);
    EXPECT_EQ(catalog.image("Dot")->asset.get(), dot->asset.get());
}

TEST(ImageCatalog, UnknownOrBadNamesGiveNothing) {
    ImageCatalog catalog(kAssets);
    // Broken.png has a PNG signature and no image header; "Dot@1x1" would name a scaled copy.
    for (const char* name : {"Missing", "Broken", "../assets/Dot", "", "/etc/passwd", "Dot@1x1"}) {
        EXPECT_FALSE(catalog.image(name)) << name;
        EXPECT_NE(catalog.problem(name), "") << name;
    }
}

// A directory of generated assets: Tile.png (12x6, red) with copies Tile@4x2.png (green) and Tile@6x3.png
// (blue), each one colour so that a drawing tells which was used.
class ScaledCopies : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("velmoria-assets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        write("Tile.png", 12, 6, 0xFFFF0000u);
        write("Tile@4x2.png", 4, 2, 0xFF00FF00u);
        write("Tile@6x3.png", 6, 3, 0xFF0000FFu);
        write("Odd@4x4.png", 3, 3, 0xFF00FF00u);  // not the size its name says
        write("Odd.png", 8, 8, 0xFFFF0000u);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void write(const std::string& name, int width, int height, std::uint32_t colour) {
        RasterImage image;
        image.width = width;
        image.height = height;
        image.stride = width * 4;
        image.data.resize(static_cast<std::size_t>(image.stride) * height);
        for (std::size_t i = 0; i < image.data.size(); i += 4) std::memcpy(&image.data[i], &colour, 4);
        const PngResult png = encodePng(image);
        ASSERT_EQ(png.error, "");
        std::ofstream(dir_ / name, std::ios::binary) << png.bytes;
        files_[name] = png.bytes;
    }

    std::filesystem::path dir_;
    std::map<std::string, std::string> files_;
};

TEST_F(ScaledCopies, LayoutSeesTheOriginalsSizeAndEveryCopy) {
    ImageCatalog catalog(dir_.string(), 3);
    const auto tile = catalog.image("Tile");
    ASSERT_TRUE(tile) << catalog.problem("Tile");
    EXPECT_EQ(tile->pixelSize, (Size{12, 6}));
    EXPECT_EQ(tile->pointSize, (Size{4, 2}));
    const auto& variants = tile->asset->variants();
    ASSERT_EQ(variants.size(), 3u);
    EXPECT_EQ(variants[1].width, 4);
    EXPECT_EQ(variants[2].width, 6);
}

TEST_F(ScaledCopies, ChoosesTheCopyOfTheDrawnSizeElseTheNextLarger) {
    ImageCatalog catalog(dir_.string(), 3);
    const auto tile = catalog.image("Tile");
    ASSERT_TRUE(tile);
    struct Case {
        double width, height;
        std::size_t variant;
        bool exact;
    };
    // Variants: 0 the 12x6 original, 1 the 4x2 copy, 2 the 6x3 copy.
    const Case cases[] = {
        {4, 2, 1, true},    {4.4, 2.2, 1, true}, {3.6, 1.8, 1, true}, {5, 2.5, 2, false},
        {3, 1.5, 1, false}, {6, 3, 2, true},     {7, 3.5, 0, false},  {12, 6, 0, true},
        {20, 10, 0, false}, {4, 3, 2, false},  // the height rules out the smaller copy
    };
    for (const Case& c : cases) {
        const std::size_t chosen = tile->asset->choose(c.width, c.height);
        EXPECT_EQ(chosen, c.variant) << c.width << "x" << c.height;
        EXPECT_EQ(tile->asset->matches(chosen, c.width, c.height), c.exact) << c.width << "x" << c.height;
    }
}

TEST_F(ScaledCopies, DrawsTheCopyMadeForTheSizeAtEachScale) {
    ImageCatalog catalog(dir_.string(), 3);
    const auto tile = catalog.image("Tile");
    ASSERT_TRUE(tile);
    struct Case {
        double scale;
        Size points;
        std::array<std::uint8_t, 4> rgba;
    };
    const Case cases[] = {
        {1, {4, 2}, {0, 255, 0, 255}},   // the 4x2 copy, unfiltered
        {2, {2, 1}, {0, 255, 0, 255}},   // the same pixels at 2x
        {3, {2, 1}, {0, 0, 255, 255}},   // 6x3 pixels: the other copy
        {1, {12, 6}, {255, 0, 0, 255}},  // the original
    };
    for (const Case& c : cases) {
        DisplayList list;
        list.drawImage(tile->asset, {{0, 0}, c.points});
        RasterResult r = renderRaster(list, c.points, {c.scale, Color::clear});
        ASSERT_EQ(r.error, "");
        for (int y = 0; y < r.image.height; ++y) {
            for (int x = 0; x < r.image.width; ++x)
                EXPECT_EQ(r.image.rgba(x, y), c.rgba) << c.scale << " " << x;
        }
    }
}

TEST_F(ScaledCopies, PixelsThatCannotBeDrawnFailTheRender) {
    std::ofstream(dir_ / "Cut.png", std::ios::binary) << files_["Tile.png"].substr(0, 40);
    ImageCatalog catalog(dir_.string(), 3);
    for (const char* name : {"Cut", "Odd"}) {
        // The header is enough for a layout...
        const auto image = catalog.image(name);
        ASSERT_TRUE(image) << name << ": " << catalog.problem(name);
        // ...but drawing needs the pixels, and says which file failed.
        DisplayList list;
        list.drawImage(image->asset, {{0, 0}, {4, 4}});
        RasterResult r = renderRaster(list, {4, 4}, {1, Color::clear});
        EXPECT_NE(r.error.find(name), std::string::npos) << r.error;
    }
}

std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// Drawn at the copy's size, a vector drawing still takes the original, and embeds its file as it is, plain or
// under a clip, a rotation, an opacity group or a mask: the SVG never needs the pixels, which a drawing made
// once does not decode (one that fell back to pixels would embed a blank image instead of the file).
TEST_F(ScaledCopies, SvgEmbedsTheOriginalFileAsItIs) {
    ImageCatalog catalog(dir_.string(), 3);
    const auto tile = catalog.image("Tile");
    ASSERT_TRUE(tile);
    const Rect r{{0, 0}, {4, 2}};
    const std::vector<std::pair<const char*, std::function<void(DisplayList&)>>> cases = {
        {"plain", [&](DisplayList& l) { l.drawImage(tile->asset, r); }},
        {"clipped",
         [&](DisplayList& l) {
             l.pushClip(Path::rectangle({{1, 0}, {2, 2}}));
             l.drawImage(tile->asset, r);
             l.popClip();
         }},
        {"rotated",
         [&](DisplayList& l) {
             l.pushTransform(Transform::rotation(0.3));
             l.drawImage(tile->asset, r);
             l.popTransform();
         }},
        {"in an opacity group",
         [&](DisplayList& l) {
             l.beginOpacity(0.5);
             l.drawImage(tile->asset, r);
             l.endOpacity();
         }},
        {"masked",
         [&](DisplayList& l) {
             l.beginMask();
             l.drawImage(tile->asset, r);
             l.beginMaskShape();
             l.fill(Path::rectangle({{0, 0}, {2, 2}}), Color::black);
             l.endMask();
         }},
    };
    for (const auto& [name, draw] : cases) {
        DisplayList list;
        draw(list);
        // Drawn once the pixels are not decoded; drawn again and again they are, once: the same SVG.
        const SvgResult once = renderSvg(list, r.size, false);
        const SvgResult again = renderSvg(list, r.size, true);
        ASSERT_EQ(once.error, "") << name;
        ASSERT_EQ(again.error, "") << name;
        EXPECT_NE(once.svg.find(base64(files_["Tile.png"])), std::string::npos) << name << "\n" << once.svg;
        EXPECT_EQ(once.svg, again.svg) << name;
    }
}

}  // namespace
}  // namespace ui
