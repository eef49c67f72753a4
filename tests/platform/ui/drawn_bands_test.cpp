#include "platform/ui/paint/drawn_bands.hpp"

#include <gtest/gtest.h>

#include "platform/ui/paint/deflated_blocks.hpp"
#include "platform/ui/paint/painter.hpp"
#include "platform/ui/text/text_engine.hpp"

namespace ui {
namespace {

// A card 130 points tall, at 3x four bands of 128 rows: a title at the top, a countdown at the bottom.
DisplayList card(const std::string& countdown) {
    static TextEngine engine(FontLibrary::shared().library);
    DisplayList l;
    const Rect box{{0, 0}, {120, 130}};
    l.fill(Path::roundedRectangle(box, 16),
           GradientPaint::even({Color::rgb255(40, 90, 200), Color::rgb255(120, 40, 160)},
                               UnitPoint::topLeading(), UnitPoint::bottomTrailing(), box));
    TextStyle s;
    s.font = Font::system(14, Font::Weight::semibold);
    l.drawText(engine.layout("Skiing Race", s), {10, 6}, Color::white);
    s.font = Font::system(24, Font::Weight::bold);
    l.drawText(engine.layout(countdown, s), {10, 96}, Color::white);
    return l;
}

TEST(DrawnBands, OnlyTheBandsAChangeReachesAreDrawnAgain) {
    const Size size{120, 130};
    RenderOptions options{.scale = 3};
    DrawnBands first, second;
    DeflatedBlocks firstBlocks, secondBlocks;
    options.keptBands = &first;
    options.keptBlocks = &firstBlocks;
    const PngResult a = renderPng(card("1:05:09"), size, options);
    options.previousBands = &first;
    options.keptBands = &second;
    options.previousBlocks = &firstBlocks;
    options.keptBlocks = &secondBlocks;
    const PngResult b = renderPng(card("1:05:08"), size, options);
    ASSERT_EQ(a.error + b.error, "");

    // The bytes of drawing it whole, fresh.
    EXPECT_TRUE(a.bytes == renderPng(card("1:05:09"), size, {.scale = 3}).bytes);
    EXPECT_TRUE(b.bytes == renderPng(card("1:05:08"), size, {.scale = 3}).bytes);
    EXPECT_FALSE(a.bytes == b.bytes);
    // The countdown lies in rows 288 to about 370 (its 24-point glyphs from 3 x 96): bands 2 (rows 256 to
    // 383) and 3 (the rows past 384, within a glyph's reach below its baseline) are drawn again; the
    // title's band and the plain one below it are taken as they were.
    for (std::size_t band = 0; band < 4; ++band) {
        ASSERT_TRUE(first.band(band) && second.band(band)) << band;
        EXPECT_EQ(second.band(band) == first.band(band), band < 2) << band;
    }
}

}  // namespace
}  // namespace ui
