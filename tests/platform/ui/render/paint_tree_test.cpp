#include "platform/ui/render/paint_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../support/png_golden.hpp"
#include "platform/ui/layout/layout_engine.hpp"
#include "platform/ui/ui.hpp"

namespace ui {
namespace {

using velmoria::testing::expectPngGolden;

std::string commandName(const Command& c) {
    static const char* const names[] = {"fill",         "stroke",     "glyphs",        "image",
                                        "pushClip",     "popClip",    "pushTransform", "popTransform",
                                        "beginOpacity", "endOpacity", "beginMask",     "beginMaskShape",
                                        "endMask"};
    return names[c.index()];
}

std::vector<std::string> commandNames(const DisplayList& list) {
    std::vector<std::string> out;
    for (const Command& c : list.commands()) out.push_back(commandName(c));
    return out;
}

LayoutNode laidOut(const View& view, Size size) {
    return layoutView(view, ProposedSize::exactly(size), EnvironmentValues{}).root;
}

// Modifiers nest outward in the order written; the background is drawn before what it decorates.
TEST(PaintTree, RecordsInDrawingOrder) {
    const View view =
        Text::verbatim("Hi")
            .padding(4)
            .background(Color::black, RoundedRectangle{6, CornerStyle::continuous})
            .clipped()
            .rotationEffect(0.5)
            .mask(LinearGradient({Color::clear, Color::black}, UnitPoint::leading(), UnitPoint::trailing()));
    const DisplayList list = paintTree(laidOut(view, {100, 100}));
    EXPECT_EQ(list.validate(), "");
    EXPECT_EQ(commandNames(list),
              (std::vector<std::string>{"beginMask", "pushTransform", "pushClip", "fill", "glyphs", "popClip",
                                        "popTransform", "beginMaskShape", "fill", "endMask"}));
    // The rotation turns about the centre of the rotated view's frame.
    const auto& transform = std::get<cmd::PushTransform>(list.commands()[1]).transform;
    const LayoutNode root = laidOut(view, {100, 100});
    const Rect frame = root.children[0].frame;
    EXPECT_EQ(transform, Transform::rotation(0.5, {frame.minX() + frame.size.width / 2,
                                                   frame.minY() + frame.size.height / 2}));
}

TEST(PaintTree, MissingImagesAndUnknownSymbolsDrawNothing) {
    const View view = HStack(Image::asset("NoSuchArt").resizable().frame({.width = 10, .height = 10}),
                             Image::systemName("no.such.symbol"),
                             Image::asset("VelmoriaAppIcon").resizable().frame({.width = 10, .height = 10}));
    EXPECT_EQ(commandNames(paintTree(laidOut(view, {100, 20}))), (std::vector<std::string>{"image"}));
}

// The copy decoded ahead is the one the painter draws at that scale: the copy of the drawn size in pixels
// (src/resources/assets lists VelmoriaAppIcon@25x25, @50x50 and @75x75), else the smallest larger one.
TEST(PaintTree, ImagesToDecodeAreTheCopiesDrawn) {
    struct Case {
        double points, scale;
        int pixels;
    };
    for (const Case& c : {Case{25, 1, 25}, Case{25, 2, 50}, Case{25, 3, 75}, Case{20, 2, 50}}) {
        const View view =
            HStack(Image::asset("VelmoriaAppIcon").resizable().frame({.width = c.points, .height = c.points}),
                   Image::asset("NoSuchArt").resizable().frame({.width = 10, .height = 10}));
        const std::vector<ImageToDecode> images = imagesToDecode(laidOut(view, {100, 40}), c.scale);
        ASSERT_EQ(images.size(), 1u);
        const ImageAsset::Variant& size = images[0].asset->variants()[images[0].variant];
        EXPECT_EQ(size.width, c.pixels) << c.points << " pt at " << c.scale << "x";
        EXPECT_EQ(size.height, c.pixels);
    }
}

// A quarter trim of a circle strokes an open path from its rightmost point, clockwise to its bottom.
TEST(PaintTree, TrimmedShapesStrokeOpenPaths) {
    const View ring = Circle().trim(0, 0.25).stroke(Color::white, StrokeStyle{.lineWidth = 2});
    const DisplayList list = paintTree(laidOut(ring, {20, 20}));
    ASSERT_EQ(list.commands().size(), 1u);
    const auto& stroke = std::get<cmd::StrokePath>(list.commands()[0]);
    EXPECT_EQ(stroke.style.lineWidth, 2);
    const auto& elements = stroke.path.elements();
    ASSERT_FALSE(elements.empty());
    for (const PathElement& e : elements) EXPECT_NE(e.kind, PathElement::Kind::close);
    EXPECT_NEAR(elements.front().points[0].x, 20, 1e-6);
    EXPECT_NEAR(elements.front().points[0].y, 10, 1e-6);
}

View smallCard() {
    return VStack(
               {.alignment = HorizontalAlignment::leading, .spacing = 4},
               Text::verbatim("Skiing Race").font(Font::system(15, Font::Weight::bold)),
               Text::verbatim("3/10")
                   .font(Font::system(12, Font::Weight::bold).monospacedDigit())
                   .padding(Edges::horizontal, 6)
                   .padding(Edges::vertical, 4)
                   .background(Color::black.withOpacity(0.29), RoundedRectangle{6, CornerStyle::continuous}))
        .padding(12)
        .frame(FlexibleFrameModifier{.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(LinearGradient({Color::rgb255(22, 67, 152), Color::rgb255(40, 124, 212)},
                                   UnitPoint::bottomLeading(), UnitPoint::topTrailing()))
        .clipShape(RoundedRectangle{22, CornerStyle::continuous})
        .foregroundStyle(Color::white);
}

TEST(PaintTreeGolden, SmallCardAtOneAndThreeTimes) {
    const LayoutNode root = laidOut(smallCard(), {160, 70});
    for (double scale : {1.0, 3.0}) {
        const RenderedImage image = renderPng(root, scale);
        ASSERT_EQ(image.error, "");
        ASSERT_EQ(image.raster.width, static_cast<int>(160 * scale));
        expectPngGolden("layout/small_card@" + std::to_string(static_cast<int>(scale)) + "x.png", image.png,
                        image.raster);
    }
}

// Pixels away from any edge: the gradient's far corners, the chip, and outside the rounded corner.
TEST(PaintTree, SmallCardPixels) {
    const LayoutNode root = laidOut(smallCard(), {160, 70});
    const RenderedImage image = renderPng(root, 1);
    ASSERT_EQ(image.error, "");
    // The card is as tall as its content, not the 70 points proposed.
    ASSERT_EQ(image.raster.width, 160);
    ASSERT_GT(image.raster.height, 40);
    ASSERT_LE(image.raster.height, 70);
    // Outside the 22-point continuous corner the card is transparent.
    EXPECT_EQ(image.raster.rgba(0, 0)[3], 0);
    EXPECT_EQ(image.raster.rgba(159, image.raster.height - 1)[3], 0);
    // Inside, opaque and bluish: blue is the strongest channel in both gradient colours.
    const auto mid = image.raster.rgba(120, image.raster.height / 2);
    EXPECT_EQ(mid[3], 255);
    EXPECT_GT(mid[2], mid[0]);
}

TEST(PaintTree, SameTreeSameBytes) {
    const LayoutNode a = laidOut(smallCard(), {160, 70});
    const LayoutNode b = laidOut(smallCard(), {160, 70});
    EXPECT_EQ(renderPng(a, 2).png, renderPng(b, 2).png);
    const SvgResult svgA = renderSvg(a);
    const SvgResult svgB = renderSvg(b);
    ASSERT_EQ(svgA.error, "");
    EXPECT_EQ(svgA.svg, svgB.svg);
    EXPECT_NE(svgA.svg.find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace ui
