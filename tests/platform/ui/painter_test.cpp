#include "platform/ui/paint/painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/paint/symbols.hpp"
#include "platform/ui/text/text_engine.hpp"

namespace ui {
namespace {

using Rgba = std::array<int, 4>;

void expectPixel(const RasterImage& image, int x, int y, Rgba expected, int tolerance = 2) {
    const std::array<std::uint8_t, 4> p = image.rgba(x, y);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(std::abs(p[i] - expected[i]), tolerance)
            << "pixel (" << x << ", " << y << ") channel " << i << ": " << int(p[i]) << " vs " << expected[i];
    }
}

RasterImage render(const DisplayList& list, Size size, double scale = 1) {
    RasterResult r = renderRaster(list, size, {scale, Color::clear});
    EXPECT_EQ(r.error, "");
    return r.image;
}

TEST(Painter, FillsAtEachScale) {
    DisplayList l;
    l.fill(Path::rectangle({{2, 2}, {4, 4}}), Color::rgb255(255, 0, 0));
    for (int scale : {1, 2, 3}) {
        RasterImage image = render(l, {10, 10}, scale);
        ASSERT_EQ(image.width, 10 * scale);
        ASSERT_EQ(image.height, 10 * scale);
        expectPixel(image, 3 * scale, 3 * scale, {255, 0, 0, 255}, 0);
        expectPixel(image, 7 * scale, 7 * scale, {0, 0, 0, 0}, 0);
        // The edge falls on a pixel boundary at every scale, so no half-covered pixels.
        expectPixel(image, 2 * scale, 2 * scale, {255, 0, 0, 255}, 0);
        expectPixel(image, 2 * scale - 1, 2 * scale, {0, 0, 0, 0}, 0);
    }
}

TEST(Painter, LinearGradientInterpolates) {
    DisplayList l;
    const Rect r{{0, 0}, {101, 1}};
    l.fill(Path::rectangle(r),
           GradientPaint::even({Color::black, Color::white}, UnitPoint::leading(), UnitPoint::trailing(), r));
    RasterImage image = render(l, r.size);
    // Pixel centre x + 0.5 of 101: 255 * (x + 0.5) / 101.
    for (int x : {0, 25, 50, 100}) {
        const int v = static_cast<int>(255 * (x + 0.5) / 101 + 0.5);
        expectPixel(image, x, 0, {v, v, v, 255});
    }
}

// Along an axis straight down or across, the pixels are those of the same axis tilted by far less than a
// pixel (1e-200 points across 60), which are computed pixel by pixel: the rows, or the columns, repeat.
TEST(Painter, StraightGradientsMatchTheirPixelByPixelFill) {
    const Rect r{{0, 0}, {90, 60}};
    auto drawn = [&](Point end) {
        GradientPaint g = GradientPaint::even({Color{0.1, 0.3, 0.8, 1}, Color{0.9, 0.7, 0.2, 0.5}},
                                              UnitPoint::topLeading(), UnitPoint::topLeading(), r);
        g.end = end;
        DisplayList l;
        l.fill(Path::rectangle(r), g);
        return render(l, r.size, 3);
    };
    for (const auto& [straight, tilted] :
         {std::pair{Point{0, 60}, Point{1e-200, 60}}, std::pair{Point{90, 0}, Point{90, 1e-200}}}) {
        const RasterImage a = drawn(straight), b = drawn(tilted);
        EXPECT_TRUE(a.data == b.data) << straight.x << "," << straight.y;
        EXPECT_NE(a.premultipliedPixel(0, 0), a.premultipliedPixel(269, 179));
    }
}

// A thread keeps the ramp of the gradient it filled last: each gradient drawn after another, or again,
// is drawn as on a thread that drew nothing before.
TEST(Painter, EachGradientGetsItsOwnColoursWhateverWasFilledBefore) {
    const Rect r{{0, 0}, {40, 20}};
    auto drawn = [&](std::vector<Color> colors) {
        DisplayList l;
        l.fill(Path::rectangle(r), GradientPaint::even(std::move(colors), UnitPoint::topLeading(),
                                                       UnitPoint::bottomTrailing(), r));
        return render(l, r.size, 2).data;
    };
    const std::vector<Color> blue{Color{0.1, 0.3, 0.8, 1}, Color{0.9, 0.7, 0.2, 1}};
    const std::vector<Color> red{Color{0.8, 0.1, 0.1, 1}, Color{0.9, 0.7, 0.2, 1}};
    const std::vector<Color> threeStops{Color{0.1, 0.3, 0.8, 1}, Color{0.2, 0.9, 0.4, 1},
                                        Color{0.9, 0.7, 0.2, 1}};
    auto fresh = [&](const std::vector<Color>& colors) {
        std::vector<std::uint8_t> out;
        std::thread([&] { out = drawn(colors); }).join();
        return out;
    };
    const auto freshBlue = fresh(blue), freshRed = fresh(red), freshThree = fresh(threeStops);
    EXPECT_NE(freshBlue, freshRed);
    EXPECT_NE(freshBlue, freshThree);
    for (const auto* colors : {&blue, &red, &blue, &blue, &threeStops, &red}) {
        const auto& expected = colors == &blue ? freshBlue : colors == &red ? freshRed : freshThree;
        EXPECT_TRUE(drawn(*colors) == expected);
    }
    // More gradients than a thread keeps, then the first again.
    for (int i = 0; i < 12; ++i) drawn({Color{i / 12.0, 0.5, 0.5, 1}, Color{0.9, 0.7, 0.2, 1}});
    EXPECT_TRUE(drawn(blue) == freshBlue);
}

TEST(Painter, GradientFollowsTransformAndScale) {
    const Rect r{{0, 0}, {101, 1}};
    DisplayList l;
    l.pushTransform(Transform::translation(10, 0));
    l.fill(Path::rectangle(r),
           GradientPaint::even({Color::black, Color::white}, UnitPoint::leading(), UnitPoint::trailing(), r));
    l.popTransform();
    // Device pixel x at scale s has its centre at user x (x + 0.5) / s - 10 along a 101-long axis.
    for (int scale : {1, 3}) {
        RasterImage image = render(l, {111, 1}, scale);
        for (int x : {10 * scale + 2, 60 * scale, 110 * scale + scale - 1}) {
            const double t = ((x + 0.5) / scale - 10) / 101;
            const int v = static_cast<int>(255 * t + 0.5);
            expectPixel(image, x, 0, {v, v, v, 255});
        }
        expectPixel(image, 5 * scale, 0, {0, 0, 0, 0}, 0);
    }
}

TEST(Painter, OpacityGroupComposesOnce) {
    DisplayList l;
    l.beginOpacity(0.5);
    // Two overlapping opaque squares: inside a group the overlap is no darker than the rest.
    l.fill(Path::rectangle({{0, 0}, {6, 4}}), Color::white);
    l.fill(Path::rectangle({{2, 0}, {6, 4}}), Color::white);
    l.endOpacity();
    RasterImage image = render(l, {8, 4});
    expectPixel(image, 1, 1, {255, 255, 255, 128}, 1);
    expectPixel(image, 4, 1, {255, 255, 255, 128}, 1);
}

TEST(Painter, ClipAndMask) {
    DisplayList l;
    l.pushClip(Rect{{0, 0}, {5, 10}});
    l.fill(Path::rectangle({{0, 0}, {10, 10}}), Color::rgb255(0, 0, 255));
    l.popClip();
    l.beginMask();
    l.fill(Path::rectangle({{0, 10}, {10, 10}}), Color::rgb255(0, 255, 0));
    l.beginMaskShape();
    l.fill(Path::rectangle({{0, 15}, {10, 5}}), Color::black.withOpacity(0.5));
    l.endMask();
    RasterImage image = render(l, {10, 20});
    expectPixel(image, 2, 5, {0, 0, 255, 255}, 0);
    expectPixel(image, 7, 5, {0, 0, 0, 0}, 0);
    expectPixel(image, 5, 12, {0, 0, 0, 0}, 0);
    expectPixel(image, 5, 17, {0, 255, 0, 128}, 1);
}

TEST(Painter, StrokesWithDashes) {
    DisplayList l;
    Path line;
    line.moveTo({0, 2}).lineTo({20, 2});
    l.stroke(line, Color::black, StrokeStyle{2, LineCap::butt, LineJoin::miter, 10, {4, 2}, 0});
    RasterImage image = render(l, {20, 4});
    expectPixel(image, 1, 1, {0, 0, 0, 255}, 0);  // dash 0 to 4
    expectPixel(image, 4, 1, {0, 0, 0, 0}, 0);    // gap 4 to 6
    expectPixel(image, 7, 2, {0, 0, 0, 255}, 0);
    expectPixel(image, 1, 3, {0, 0, 0, 0}, 0);  // the stroke is 2 wide, from y 1 to 3
}

TEST(Painter, DrawsImagesIntoRects) {
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = 2;
    bitmap->height = 1;
    bitmap->pixels = {0xFFFF0000u, 0x80008000u};  // opaque red, half-transparent green (premultiplied)
    DisplayList l;
    l.drawImage(bitmap, {{0, 0}, {8, 4}}, false);
    RasterImage image = render(l, {8, 4});
    expectPixel(image, 1, 2, {255, 0, 0, 255}, 0);
    expectPixel(image, 6, 2, {0, 255, 0, 128}, 1);
}

TEST(Painter, DrawsTextInsideItsBox) {
    TextEngine engine(FontLibrary::shared().library);
    TextStyle s;
    s.font = Font::system(20, Font::Weight::bold);
    TextLayout t = engine.layout("Hi", s);
    DisplayList l;
    l.drawText(t, {10, 10}, Color::black);
    RasterImage image = render(l, {60, 50}, 2);
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool in = x >= 20 && x < 20 + t.size.width * 2 && y >= 20 && y < 20 + t.size.height * 2;
            if (image.rgba(x, y)[3] > 0) ++(in ? inside : outside);
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // The H's left stem, just right of the origin, halfway down the capitals (Inter: 0.727 em tall).
    expectPixel(image, 2 * (10 + 3), static_cast<int>(2 * (10 + t.firstBaseline - 7)), {0, 0, 0, 255}, 8);
}

TEST(Painter, RejectsUnbalancedLists) {
    DisplayList l;
    l.beginOpacity(0.5);
    EXPECT_NE(renderRaster(l, {4, 4}).error, "");
    EXPECT_NE(renderSvg(l, {4, 4}).error, "");
}

DisplayList sampleCard() {
    static TextEngine engine(FontLibrary::shared().library);
    DisplayList l;
    const Rect card{{0, 0}, {120, 60}};
    l.fill(Path::roundedRectangle(card, 16),
           GradientPaint::even({Color::rgb255(40, 90, 200), Color::rgb255(120, 40, 160)},
                               UnitPoint::topLeading(), UnitPoint::bottomTrailing(), card));
    TextStyle s;
    s.font = Font::system(14, Font::Weight::semibold, Font::Design::rounded);
    l.drawText(engine.layout("Chapter 3", s), {10, 8}, Color::white);
    drawSymbol(l, "star.fill", {{90, 30}, {20, 20}}, Color::white);
    return l;
}

TEST(Painter, SameInputSameBytes) {
    const DisplayList l = sampleCard();
    const RasterResult a = renderRaster(l, {120, 60}, {3, Color::clear});
    const RasterResult b = renderRaster(sampleCard(), {120, 60}, {3, Color::clear});
    EXPECT_TRUE(a.image.data == b.image.data);
    const PngResult pa = encodePng(a.image), pb = encodePng(b.image);
    ASSERT_EQ(pa.error, "");
    EXPECT_TRUE(pa.bytes == pb.bytes);
    // Whole documents are long; compare without printing them.
    EXPECT_TRUE(renderSvg(l, {120, 60}).svg == renderSvg(l, {120, 60}).svg);
}

// Lists taller than a band, each with what could be cut at a band's edge: a gradient drawn by pixels, text
// and a symbol, curves and strokes, a masked group, an opacity group, a turned shape, a scaled image.
std::vector<std::pair<const char*, DisplayList>> tallLists() {
    std::vector<std::pair<const char*, DisplayList>> lists;
    lists.emplace_back("card", sampleCard());
    DisplayList shapes;
    shapes.fill(Path::circle({{5, 3}, {50, 50}}), Color::rgb255(200, 40, 40));
    StrokeStyle stroke;
    stroke.lineWidth = 3;
    stroke.lineCap = LineCap::round;
    shapes.stroke(Path::capsule({{60, 5}, {50, 20}}), Color::rgb255(20, 200, 90), stroke);
    shapes.pushClip(Path::ellipse({{0, 20}, {120, 36}}));
    shapes.fill(Path::rectangle({{0, 0}, {120, 60}}), Color::rgb255(0, 0, 200).withOpacity(0.6));
    shapes.popClip();
    lists.emplace_back("curves, strokes and a curved clip", shapes);
    DisplayList groups;
    const Rect all{{0, 0}, {120, 60}};
    groups.beginMask();
    groups.fill(Path::rectangle(all), GradientPaint::even({Color::white, Color::black}, UnitPoint::top(),
                                                          UnitPoint::bottom(), all));
    groups.beginMaskShape();
    groups.fill(Path::roundedRectangle({{10, 4}, {100, 52}}, 20), Color::black);
    groups.endMask();
    groups.beginOpacity(0.5);
    groups.pushTransform(Transform::rotation(0.4, {60, 30}));
    groups.fill(Path::rectangle({{30, 10}, {60, 40}}), Color::rgb255(250, 200, 0));
    groups.popTransform();
    groups.endOpacity();
    lists.emplace_back("groups and a turned shape", groups);
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = 3;
    bitmap->height = 5;
    for (int i = 0; i < 15; ++i) bitmap->pixels.push_back(0xFF000000u | (i * 17u) << 16 | (255 - i * 17u));
    DisplayList image;
    image.drawImage(bitmap, {{7.3, 2.6}, {90.5, 51.2}}, true);
    lists.emplace_back("a scaled image", image);
    return lists;
}

TEST(Painter, ImagesDrawnInBandsMatchTheWholeDrawingAndEncodeAsTheirPixels) {
    // The pixels of every band height must be the drawing in one band within a step or two of rounding, and
    // the file streamed band by band must be the file of those pixels.
    for (const auto& [name, list] : tallLists()) {
        for (const double scale : {1.0, 3.0}) {
            RenderOptions whole{scale, Color::clear};
            whole.bandRows = 10000;
            const RasterImage reference = renderRaster(list, {120, 60}, whole).image;
            ASSERT_EQ(reference.height, static_cast<int>(60 * scale));
            for (const int rows : {1, 7, 64}) {
                SCOPED_TRACE(std::string(name) + ", scale " + std::to_string(scale) + ", bands of " +
                             std::to_string(rows));
                RenderOptions banded{scale, Color::clear};
                banded.bandRows = rows;
                const RasterResult drawn = renderRaster(list, {120, 60}, banded);
                ASSERT_EQ(drawn.error, "");
                int largest = 0;
                for (int y = 0; y < reference.height; ++y)
                    for (int x = 0; x < reference.width; ++x)
                        for (int c = 0; c < 4; ++c)
                            largest = std::max(largest,
                                               std::abs(drawn.image.rgba(x, y)[c] - reference.rgba(x, y)[c]));
                EXPECT_LE(largest, 2);
                const PngResult streamed = renderPng(list, {120, 60}, banded);
                ASSERT_EQ(streamed.error, "");
                EXPECT_TRUE(streamed.bytes == encodePng(drawn.image).bytes);
            }
        }
    }
}

// Bands drawn side by side, in any order or on any thread, make the file of the bands drawn in turn; a
// runner that finds no thread to help leaves them to be drawn in turn.
TEST(Painter, BandsDrawnSideBySideMakeTheSameFile) {
    using Jobs = std::function<bool(std::size_t, const std::function<void(std::size_t)>&)>;
    int asked = 0;
    const Jobs lastFirst = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
        ++asked;
        for (std::size_t i = count; i-- > 0;) job(i);
        return true;
    };
    const Jobs declined = [&](std::size_t, const std::function<void(std::size_t)>&) {
        ++asked;
        return false;
    };
    const Jobs onThreads = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
        ++asked;
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < count; ++i) threads.emplace_back([&job, i] { job(i); });
        for (std::thread& t : threads) t.join();
        return true;
    };
    // At 400 points wide a block of the deflated stream is 28 rows at 3x: bands of 64 and 128 hold whole
    // blocks, deflated on the band's thread, and blocks that cross into the next band.
    for (const auto& [name, list] : tallLists()) {
        for (const auto& [size, rows] : {std::pair{Size{120, 60}, 7}, std::pair{Size{120, 60}, 64},
                                         std::pair{Size{400, 100}, 64}, std::pair{Size{400, 100}, 128}}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(size.width) + " points wide, bands of " +
                         std::to_string(rows));
            RenderOptions inTurn{3, Color::clear};
            inTurn.bandRows = rows;
            const PngResult reference = renderPng(list, size, inTurn);
            ASSERT_EQ(reference.error, "");
            for (const Jobs& jobs : {lastFirst, declined, onThreads}) {
                RenderOptions sideBySide = inTurn;
                sideBySide.runJobs = jobs;
                sideBySide.bandHelpers = 3;
                const int before = asked;
                const PngResult drawn = renderPng(list, size, sideBySide);
                EXPECT_EQ(asked, before + 1);
                ASSERT_EQ(drawn.error, "");
                EXPECT_TRUE(drawn.bytes == reference.bytes);
            }
        }
    }
}

// Images stacked down a tall image, each given its pixels only for the bands that meet it and losing them
// once the bands have passed it: the same file as with every image decoded all along. An image left without
// pixels where a band meets it is an error, not a crash.
TEST(Painter, ImagesDecodedOnlyForTheBandsTheyMeetMakeTheSameFile) {
    constexpr int kImages = 5;
    auto pixelsOf = [](int i) {
        std::vector<std::uint32_t> pixels;
        for (int p = 0; p < 6 * 4; ++p) pixels.push_back(0xFF000000u | (i * 40u + p) << 16 | (200u - p * 7));
        return pixels;
    };
    std::vector<std::shared_ptr<Bitmap>> images;
    DisplayList kept, lent;
    std::vector<Rect> places;
    for (int i = 0; i < kImages; ++i) {
        // 6 x 4 pixels at 3x each, some meeting at a band's edge, one across two bands, one filtered.
        const Rect place{{3.0 + i, 1.0 + i * 9.5}, {2, 4.0 / 3}};
        places.push_back(place);
        auto whole = std::make_shared<Bitmap>(Bitmap{6, 4, pixelsOf(i)});
        kept.drawImage(std::shared_ptr<const Bitmap>(whole), place, i == 2);
        images.push_back(std::make_shared<Bitmap>(Bitmap{6, 4, {}}));
        lent.drawImage(std::shared_ptr<const Bitmap>(images.back()), place, i == 2);
    }
    for (const int rows : {4, 7, 32}) {
        SCOPED_TRACE("bands of " + std::to_string(rows));
        RenderOptions options{3, Color::white};
        options.bandRows = rows;
        const PngResult reference = renderPng(kept, {12, 50}, options);
        ASSERT_EQ(reference.error, "");
        int bands = 0, lastFirst = -1;
        int mostHeld = 0;
        options.beforeBand = [&](int first, int count) -> std::string {
            ++bands;
            EXPECT_GT(first, lastFirst);
            lastFirst = first;
            int held = 0;
            for (int i = 0; i < kImages; ++i) {
                const double top = places[i].minY() * 3, bottom = places[i].maxY() * 3;
                // A pixel more each side: the painter's own test of what a band meets is in points.
                const bool meets = bottom > first - 1 && top < first + count + 1;
                if (meets && images[i]->pixels.empty()) images[i]->pixels = pixelsOf(i);
                if (!meets) images[i]->pixels.clear();
                held += images[i]->pixels.empty() ? 0 : 1;
            }
            mostHeld = std::max(mostHeld, held);
            return {};
        };
        const PngResult drawn = renderPng(lent, {12, 50}, options);
        ASSERT_EQ(drawn.error, "");
        EXPECT_TRUE(drawn.bytes == reference.bytes);
        EXPECT_EQ(bands, (150 + rows - 1) / rows);
        EXPECT_LE(mostHeld, 2);

        for (auto& image : images) image->pixels.clear();
        options.beforeBand = [](int, int) { return std::string(); };
        EXPECT_NE(renderPng(lent, {12, 50}, options).error, "");
        options.beforeBand = [](int first, int) { return first > 0 ? std::string("stop") : std::string(); };
        EXPECT_EQ(renderPng(kept, {12, 50}, options).error, "stop");
    }
}

TEST(Painter, PngRoundTrips) {
    const RasterImage image = renderRaster(sampleCard(), {120, 60}, {2, Color::clear}).image;
    PngOptions adaptive;
    adaptive.encoder = PngOptions::Encoder::spng;
    adaptive.compressionLevel = 9;
    adaptive.filters = 8 | 16 | 32 | 64 | 128;
    PngOptions strips;
    strips.encoder = PngOptions::Encoder::zlibStrips;
    strips.filters = 8;
    for (const PngResult& png : {encodePng(image), encodePng(image, adaptive), encodePng(image, strips),
                                 encodePngWithCairo(image)}) {
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.bytes.substr(1, 3), "PNG");
        BitmapResult decoded = decodePng(png.bytes);
        ASSERT_TRUE(decoded.bitmap) << decoded.error;
        ASSERT_EQ(decoded.bitmap->width, image.width);
        // Opaque pixels survive exactly; others within the rounding of premultiplying twice.
        for (int y = 0; y < image.height; y += 7) {
            for (int x = 0; x < image.width; x += 5) {
                const std::uint32_t want = image.premultipliedPixel(x, y);
                const std::uint32_t got =
                    decoded.bitmap->pixels[static_cast<std::size_t>(y) * image.width + x];
                for (int shift : {0, 8, 16, 24}) {
                    EXPECT_LE(std::abs(int((want >> shift) & 0xff) - int((got >> shift) & 0xff)), 1);
                }
            }
        }
    }
}

TEST(Painter, SvgHoldsTheDrawing) {
    SvgResult svg = renderSvg(sampleCard(), {120, 60});
    ASSERT_EQ(svg.error, "");
    EXPECT_NE(svg.svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.svg.find("linearGradient"), std::string::npos);
    EXPECT_NE(svg.svg.find("width=\"120"), std::string::npos);
}

// Masked groups drawn to SVG leave nothing behind: under the asan preset LeakSanitizer fails this
// test if a group, or cairo's copy of one, outlives the drawing.
TEST(Painter, SvgMasksWithoutLeaking) {
    DisplayList l;
    for (double x : {0.0, 40.0}) {
        l.beginMask();
        l.fill(Path::rectangle({{x, 0}, {30, 30}}), Color::rgb255(255, 0, 0));
        l.beginMaskShape();
        l.fill(Path::rectangle({{x, 0}, {15, 30}}), Color::black);
        l.endMask();
    }
    SvgResult svg = renderSvg(l, {80, 30});
    ASSERT_EQ(svg.error, "");
    EXPECT_NE(svg.svg.find("<mask"), std::string::npos);
    // The masked halves are drawn the same in the raster.
    RasterImage image = render(l, {80, 30});
    expectPixel(image, 5, 15, {255, 0, 0, 255});
    expectPixel(image, 25, 15, {0, 0, 0, 0});
    expectPixel(image, 45, 15, {255, 0, 0, 255});
}

}  // namespace
}  // namespace ui
