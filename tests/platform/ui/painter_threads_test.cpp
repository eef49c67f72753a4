// Images and SVG drawn on many threads at once, at sizes and scales that keep changing, as a long-running
// server draws them: cairo 1.16 frees a scaled font's last reference outside its font map's lock, so a
// font that one thread lets go while another asks for it (or the map's most recently used slot moves on)
// trips its assertions and ends the process.
#include <cairo-svg.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/paint/glyph_compositor.hpp"
#include "platform/ui/paint/painter.hpp"
#include "platform/ui/paint/painter_glyphs.hpp"
#include "platform/ui/text/font_library.hpp"

namespace ui {
namespace {

std::string faceFile(Font::Weight weight) {
    const FontLibrary::LoadResult& fonts = FontLibrary::shared();
    if (!fonts.library) return {};
    return fonts.library->face(Font::Design::standard, weight).path;
}

DisplayList textAt(const std::string& file, double size, int seed) {
    GlyphRun run;
    run.fontFile = file;
    run.fontSize = size;
    for (int i = 0; i < 12; ++i)
        run.glyphs.push_back({static_cast<std::uint32_t>(3 + (seed * 7 + i * 5) % 90), i * size * 0.6, size});
    DisplayList list;
    list.drawGlyphs({run}, {2, 2}, Color{0.1, 0.1, 0.1, 1});
    return list;
}

cairo_status_t discard(void*, const unsigned char*, unsigned int) {
    return CAIRO_STATUS_SUCCESS;
}

// After an SVG drawing (cairo draws its text, and its context and surface let the font go), the scaled font
// it drew with still has a holder besides the two references a fresh ask for it makes (the asker's and
// cairo's most-recently-used slot): so no thread's release of it can be its last while drawings go on.
TEST(PainterThreads, AFontADrawingUsedIsStillHeldAfterIt) {
    const std::string file = faceFile(Font::Weight::regular);
    ASSERT_FALSE(file.empty());
    for (double size : {13.37, 21.61}) {
        ASSERT_TRUE(renderSvg(textAt(file, size, 1), {120, 30}).error.empty());
        cairo_surface_t* surface = cairo_svg_surface_create_for_stream(discard, nullptr, 120, 30);
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
        cairo_t* cr = cairo_create(surface);
        detail::setupContext(cr);
        cairo_font_face_t* face = detail::plainFontFace(file);
        cairo_set_font_face(cr, face);
        cairo_set_font_size(cr, size);
        EXPECT_GE(cairo_scaled_font_get_reference_count(cairo_get_scaled_font(cr)), 3u) << size;
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        cairo_font_face_destroy(face);
    }
}

// Text at ever new sizes leaves the table within its bounds once the drawings end.
TEST(PainterThreads, NewSizesKeepTheFontTableBounded) {
    const std::string file = faceFile(Font::Weight::regular);
    ASSERT_FALSE(file.empty());
    for (std::size_t i = 0; i < kMaxHeldFonts + 40; ++i) {
        RenderOptions options;
        options.scale = 2;
        ASSERT_TRUE(renderRaster(textAt(file, 5 + i * 0.01, 3), {120, 30}, options).error.empty());
    }
    const GlyphCacheFigures figures = glyphCacheFigures();
    EXPECT_LE(figures.heldFonts, kMaxHeldFonts);
    EXPECT_GT(figures.heldFonts, 0u);
    EXPECT_LE(figures.maskBytes, kMaxMaskBytes);
}

TEST(PainterThreads, MixedImagesAndSvgAtChangingSizesAllFinish) {
    const std::string regular = faceFile(Font::Weight::regular), bold = faceFile(Font::Weight::bold);
    ASSERT_FALSE(regular.empty());
    constexpr int kThreads = 8, kEach = 150;
    std::atomic<int> drawn{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Every thread walks the same few sizes, so that they meet the same fonts.
                const double size = 6 + (i % 9) * 0.75;
                const DisplayList list = textAt(i % 2 ? bold : regular, size, t + i);
                bool ok = false;
                if ((i + t) % 2 == 0) {
                    ok = renderSvg(list, {120, 30}).error.empty();
                } else {
                    RenderOptions options;
                    options.scale = 1 + (i + t) % 3;
                    ok = renderRaster(list, {120, 30}, options).error.empty();
                }
                (ok ? drawn : failed)++;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(drawn.load(), kThreads * kEach);
    EXPECT_EQ(failed.load(), 0);
}

}  // namespace
}  // namespace ui
