#include "app/reports/image_comparison.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/paint/bitmap.hpp"
#include "platform/ui/paint/painter.hpp"

namespace velmoria::app {
namespace {

std::string png(int width, int height, std::uint32_t fill, std::uint32_t firstPixel) {
    ui::RasterImage image;
    image.width = width;
    image.height = height;
    image.stride = width * 4;
    image.data.resize(static_cast<std::size_t>(width * height * 4));
    for (int i = 0; i < width * height; ++i) {
        std::uint32_t v = i == 0 ? firstPixel : fill;
        std::memcpy(image.data.data() + i * 4, &v, 4);
    }
    return ui::encodePng(image).bytes;
}

TEST(ImageComparison, ToleranceSizesAndDiffImage) {
    const std::uint32_t grey = 0xFF808080u;
    auto base = png(4, 3, grey, grey);
    auto nudged = png(4, 3, grey, 0xFF838080u);  // red three levels up in one pixel

    auto same = comparePngImages(base, base, 0);
    EXPECT_TRUE(same.same);
    EXPECT_TRUE(same.diffPng.empty());

    auto strict = comparePngImages(base, nudged, 2);
    EXPECT_FALSE(strict.same);
    EXPECT_EQ(strict.differingPixels, 1u);
    EXPECT_EQ(strict.largestDifference, 3);
    auto diff = ui::decodePng(strict.diffPng);
    ASSERT_TRUE(diff.bitmap);
    EXPECT_EQ(diff.bitmap->pixels[0], 0xFFFF00FFu);
    EXPECT_NE(diff.bitmap->pixels[1], 0xFFFF00FFu);

    EXPECT_TRUE(comparePngImages(base, nudged, 3).same);

    auto resized = comparePngImages(base, png(4, 4, grey, grey), 255);
    EXPECT_FALSE(resized.same);
    EXPECT_EQ(resized.error, "size differs: 4x3 before, 4x4 now");

    EXPECT_FALSE(comparePngImages("not a png", base, 0).error.empty());
}

}  // namespace
}  // namespace velmoria::app
