#include "platform/ui/paint/glyph_compositor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/paint/painter_glyphs.hpp"
#include "platform/ui/text/font_library.hpp"

namespace ui {
namespace {

enum class Clip { none, pixels, twoRectangles, roundedAround, roundedThrough, halfPixel };

struct Case {
    const char* name;
    double size;
    double scale;       // the context's matrix
    double dx, dy;      // where the text starts, in user space
    double spacing;     // added between glyphs: negative overlaps them
    double r, g, b, a;  // the text's colour
    Clip clip;
    bool group;          // drawn into a group (a surface with a device offset), then painted
    bool expectHandled;  // the compositor draws it itself rather than leaving it to cairo
    const char* text = "Hamburgefonstiv Wolf 0123 AVAT \xc3\xa9t\xc3\xa9";
};

// Draws `text` both ways onto the same background and returns whether the compositor drew it.
bool drawBoth(cairo_font_face_t* face, const Case& c, const char* text, std::vector<unsigned char>& reference,
              std::vector<unsigned char>& ours) {
    constexpr int kWidth = 240, kHeight = 90;
    bool handled = false;
    for (int pass = 0; pass < 2; ++pass) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_t* cr = cairo_create(surface);
        detail::setupContext(cr);
        // A background that is neither clear nor opaque, so that the blending shows.
        cairo_set_source_rgba(cr, 0.2, 0.5, 0.7, 0.6);
        cairo_rectangle(cr, 0, 0, kWidth / 2.0, kHeight);
        cairo_fill(cr);
        cairo_scale(cr, c.scale, c.scale);
        const double w = kWidth / c.scale, h = kHeight / c.scale;
        bool clipped = c.clip != Clip::none, curved = false;
        switch (c.clip) {
            case Clip::none:
                break;
            case Clip::pixels:  // whole device pixels, cutting through the text
                cairo_rectangle(cr, 0, 0, std::round(w * 0.6 * c.scale) / c.scale, h);
                cairo_clip(cr);
                break;
            case Clip::twoRectangles: {
                const double top = std::round(h * 0.45 * c.scale) / c.scale;
                cairo_rectangle(cr, 0, 0, w * 0.5, top);
                cairo_rectangle(cr, w * 0.5, top, w * 0.5, h - top);
                cairo_clip(cr);
                break;
            }
            case Clip::roundedAround:
            case Clip::roundedThrough: {
                const double inset = c.clip == Clip::roundedAround ? 1 : 0, r = 6;
                const double x0 = inset, y0 = inset;
                const double x1 = c.clip == Clip::roundedAround ? w - inset : w * 0.55, y1 = h - inset;
                cairo_new_sub_path(cr);
                cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
                cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
                cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
                cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
                cairo_close_path(cr);
                cairo_clip(cr);
                curved = true;
                break;
            }
            case Clip::halfPixel:
                cairo_rectangle(cr, 0.5 / c.scale, 0, w * 0.6 + 0.5 / c.scale, h);
                cairo_clip(cr);
                break;
        }
        if (c.group) cairo_push_group(cr);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_set_font_face(cr, face);
        cairo_set_font_size(cr, c.size);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), c.dx, c.dy, text, -1, &glyphs, &count,
                                         nullptr, nullptr, nullptr);
        for (int i = 0; i < count; ++i) glyphs[i].x += i * c.spacing;
        if (pass == 0) {
            cairo_show_glyphs(cr, glyphs, count);
        } else {
            handled = compositeGlyphRun(cr, face, c.size, glyphs, count, clipped, curved);
            if (!handled) cairo_show_glyphs(cr, glyphs, count);
        }
        cairo_glyph_free(glyphs);
        if (c.group) {
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        }
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << c.name;
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        (pass == 0 ? reference : ours)
            .assign(data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * kHeight);
        cairo_surface_destroy(surface);
    }
    return handled;
}

const Case kCases[] = {
    {"small at 1x", 9, 1, 3, 20, 0, 0, 0, 0, 1, Clip::none, false, true},
    {"fractional start at 2x", 13, 2, 2.37, 18.61, 0, 0.9, 0.2, 0.1, 1, Clip::none, false, true},
    {"large at 3x", 21, 3, 1.1, 22.5, 0, 1, 1, 1, 1, Clip::none, false, true},
    {"half-way positions", 12, 2, 1.25, 10.25, 0.25, 0.1, 0.1, 0.1, 1, Clip::none, false, true},
    {"colour with alpha", 15, 3, 4.3, 14.2, 0, 0.8, 0.3, 0.6, 0.55, Clip::none, false, true},
    {"faint alpha", 15, 2, 4.3, 14.2, 0, 1, 1, 1, 0.02, Clip::none, false, true},
    {"overlapping glyphs", 16, 3, 3.7, 16.4, -3.3, 0.9, 0.9, 0.2, 0.8, Clip::none, false, true},
    {"spread apart", 11, 3, 2.2, 12.9, 2.6, 0, 0, 0, 1, Clip::none, false, true},
    {"clip on whole pixels", 17, 3, 2.9, 18.3, 0, 0.2, 0.2, 0.9, 0.9, Clip::pixels, false, true},
    {"clip of two rectangles", 19, 2, 1.6, 25.4, 0, 1, 0.4, 0, 1, Clip::twoRectangles, false, true},
    {"rounded clip around the text", 14, 3, 8.2, 18.8, 0, 0.3, 0.3, 0.3, 0.7, Clip::roundedAround, false,
     true, "Wolf 42"},
    {"rounded clip through the text", 14, 3, 5.2, 16.8, 0, 0.3, 0.3, 0.3, 0.7, Clip::roundedThrough, false,
     false},
    {"clip on half pixels", 14, 2, 2.1, 20.3, 0, 0, 0.5, 0, 1, Clip::halfPixel, false, false},
    {"into a group", 13, 3, 6.4, 15.5, 0, 0.6, 0.1, 0.1, 0.75, Clip::pixels, true, true},
    {"into a group in a rounded clip", 13, 2, 9.4, 21.5, -0.7, 0.6, 0.6, 0.1, 0.9, Clip::roundedAround, true,
     true, "Quest AV 7"},
};

std::string faceFile() {
    const FontLibrary::LoadResult& fonts = FontLibrary::shared();
    if (!fonts.library) return {};
    return fonts.library->face(Font::Design::standard, Font::Weight::regular).path;
}

// Each case drawn by cairo_show_glyphs and by the compositor onto identical surfaces gives identical bytes,
// and the cases the compositor is meant to take, it takes.
TEST(GlyphCompositor, DrawsTheBytesCairoDraws) {
    const std::string file = faceFile();
    ASSERT_FALSE(file.empty());
    cairo_font_face_t* face = detail::plainFontFace(file);
    for (const Case& c : kCases) {
        std::vector<unsigned char> reference, ours;
        const bool handled = drawBoth(face, c, c.text, reference, ours);
        EXPECT_EQ(handled, c.expectHandled) << c.name;
        ASSERT_EQ(reference.size(), ours.size()) << c.name;
        std::size_t differ = 0;
        for (std::size_t i = 0; i < reference.size(); ++i) differ += reference[i] != ours[i];
        EXPECT_EQ(differ, 0u) << c.name << ": bytes that differ";
        // The text was drawn at all: the surface is not just the background.
        std::vector<unsigned char> empty;
        Case blank = c;
        blank.a = 0;
        drawBoth(face, blank, c.text, empty, ours);
        EXPECT_NE(reference, empty) << c.name;
    }
    cairo_font_face_destroy(face);
}

// Threads drawing at once each keep their own masks and still draw what cairo draws.
TEST(GlyphCompositor, ThreadsDrawTheSameBytes) {
    const std::string file = faceFile();
    ASSERT_FALSE(file.empty());
    cairo_font_face_t* face = detail::plainFontFace(file);
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (const Case& c : kCases) {
                std::vector<unsigned char> reference, ours;
                drawBoth(face, c, "Wolf Quest 42", reference, ours);
                failures[t] += reference != ours;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int f : failures) EXPECT_EQ(f, 0);
    cairo_font_face_destroy(face);
}

}  // namespace
}  // namespace ui
