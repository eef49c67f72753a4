#include "platform/ui/paint/drawing_key.hpp"

#include <gtest/gtest.h>

namespace ui {
namespace {

std::shared_ptr<const ImageAsset> onePixel() {
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = bitmap->height = 1;
    bitmap->pixels = {0xff00ff00u};
    return ImageAsset::fromBitmap(bitmap, "dot");
}

// A small drawing of every kind of command; `change` alters one thing in it.
DisplayList drawing(const std::shared_ptr<const ImageAsset>& image, int change) {
    DisplayList l;
    l.pushTransform(Transform::translation(2, change == 1 ? 3.0000001 : 3));
    l.fill(Path::rectangle({{0, 0}, {10, 10}}), change == 2 ? Color{1, 0, 0, 0.5} : Color{1, 0, 0, 1});
    l.stroke(Path::circle({{0, 0}, {4, 4}}), Color{}, StrokeStyle{change == 3 ? 2.0 : 1.0});
    GlyphRun run{"Inter-Regular.ttf", 17, {{36, 0, 12}, {change == 4 ? 38u : 37u, 9.5, 12}}};
    l.drawGlyphs({run}, {1, 1},
                 GradientPaint::even({Color{}, Color{1, 1, 1, 1}}, {0, 0}, {1, 1},
                                     {{0, 0}, {10, change == 5 ? 11.0 : 10.0}}));
    l.pushClip(Rect{{0, 0}, {8, 8}}, change != 6);
    l.drawImage(change == 7 ? onePixel() : image, {{0, 0}, {4, 4}});
    l.popClip();
    if (change == 8) {
        l.beginOpacity(1);
        l.endOpacity();
    }
    l.popTransform();
    return l;
}

TEST(DrawingKey, EqualOnlyForTheSameDrawingAtTheSameOptions) {
    const auto image = onePixel();
    const RenderOptions at3{.scale = 3};
    const DrawingKey key(drawing(image, 0), {10, 10}, at3, "png");
    EXPECT_TRUE(key == DrawingKey(drawing(image, 0), {10, 10}, at3, "png"));

    const char* changes[] = {"",           "moved by 1e-7", "colour",         "line width",
                             "glyph",      "gradient",      "clip antialias", "same pixels, another image",
                             "empty group"};
    for (int c = 1; c <= 8; ++c)
        EXPECT_FALSE(key == DrawingKey(drawing(image, c), {10, 10}, at3, "png")) << changes[c];

    struct Row {
        const char* what;
        Size size;
        RenderOptions options;
        const char* context;
    };
    const Row others[] = {
        {"size", {10, 11}, at3, "png"},
        {"scale", {10, 10}, {.scale = 2}, "png"},
        {"background", {10, 10}, {.scale = 3, .background = Color{0, 0, 0, 1}}, "png"},
        {"bands", {10, 10}, {.scale = 3, .bandRows = 64}, "png"},
        {"encoding or fonts", {10, 10}, at3, "svg"},
    };
    for (const Row& r : others)
        EXPECT_FALSE(key == DrawingKey(drawing(image, 0), r.size, r.options, r.context)) << r.what;
}

}  // namespace
}  // namespace ui
