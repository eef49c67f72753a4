// The painter draws opacity and mask groups into buffers its thread keeps from image to image. Each case
// here is drawn by the painter right after a bigger image whose groups were opaque everywhere, and must
// come out byte for byte as cairo draws it with its own fresh groups.
#include "platform/ui/paint/painter.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ui {
namespace {

// One drawing step as plain data, so that the same list can be replayed twice: by listOf into the
// painter's display list, and by drawnByCairo straight into cairo. Fields a kind does not use keep
// their defaults.
struct Op {
    enum class Kind {
        clip,
        sharpClip,
        popClip,
        translate,
        popTransform,
        fill,
        beginOpacity,
        endOpacity,
        beginMask,
        maskShape,
        endMask
    };
    Kind kind;
    Path path{};
    Color color{};
    double a = 0, b = 0;  // translation, or the group's opacity in a
};

// This helper and those below fill Op by position, so they depend on the order of its fields:
// kind, path, color, a, b.
Op clip(Path p) {
    return {Op::Kind::clip, std::move(p)};
}
Op sharpClip(Path p) {
    return {Op::Kind::sharpClip, std::move(p)};
}
Op popClip() {
    return {Op::Kind::popClip};
}
Op translate(double x, double y) {
    return {Op::Kind::translate, {}, {}, x, y};
}
Op popTransform() {
    return {Op::Kind::popTransform};
}
Op fill(Path p, Color c) {
    return {Op::Kind::fill, std::move(p), c};
}
// The opacity travels in a, the field that translate uses for x.
Op beginOpacity(double a) {
    return {Op::Kind::beginOpacity, {}, {}, a};
}
Op endOpacity() {
    return {Op::Kind::endOpacity};
}
// A mask takes three steps in this order: beginMask, then the content, maskShape, then the shape
// whose alpha lets the content through, and endMask. Either part may hold further groups.
Op beginMask() {
    return {Op::Kind::beginMask};
}
Op maskShape() {
    return {Op::Kind::maskShape};
}
Op endMask() {
    return {Op::Kind::endMask};
}

// Translates one to one and checks nothing, so the ops must be balanced and properly nested by
// whoever writes them.
DisplayList listOf(const std::vector<Op>& ops) {
    DisplayList l;
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::Kind::clip:
                l.pushClip(op.path);
                break;
            case Op::Kind::sharpClip:
                // The false here has to match CAIRO_ANTIALIAS_NONE in drawnByCairo, or the two
                // drawings would differ along the clip's edge.
                l.pushClip(op.path, false);
                break;
            case Op::Kind::popClip:
                l.popClip();
                break;
            case Op::Kind::translate:
                l.pushTransform(Transform::translation(op.a, op.b));
                break;
            case Op::Kind::popTransform:
                l.popTransform();
                break;
            case Op::Kind::fill:
                l.fill(op.path, op.color);
                break;
            case Op::Kind::beginOpacity:
                l.beginOpacity(op.a);
                break;
            case Op::Kind::endOpacity:
                l.endOpacity();
                break;
            case Op::Kind::beginMask:
                l.beginMask();
                break;
            case Op::Kind::maskShape:
                l.beginMaskShape();
                break;
            case Op::Kind::endMask:
                l.endMask();
                break;
        }
    }
    return l;
}

// Replaces cairo's current path. Points are read under the transform in force at the time of the
// call, so this has to run after any translate that applies to the path.
void addCairoPath(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    for (const PathElement& e : path.elements()) {
        const Point* p = e.points;
        switch (e.kind) {
            case PathElement::Kind::move:
                cairo_move_to(cr, p[0].x, p[0].y);
                break;
            case PathElement::Kind::line:
                cairo_line_to(cr, p[0].x, p[0].y);
                break;
            case PathElement::Kind::cubic:
                // A cubic carries three points, two controls and then its end; a move or a line
                // carries one, and a close none.
                cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            case PathElement::Kind::close:
                cairo_close_path(cr);
                break;
        }
    }
}

// The same drawing with cairo's own groups, on a fresh image.
std::vector<std::uint8_t> drawnByCairo(const std::vector<Op>& ops, int width, int height, double scale) {
    // Cairo chooses the row length, 4 bytes a pixel here: an image 60 pixels wide has rows of 240
    // bytes.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    // Zero bytes are transparent pixels, the same start as the clear background given to the
    // painter. The surface draws straight into this vector, which must not be resized while the
    // surface lives.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height, 0);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, width, height, stride);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // Used as stacks, like the contents below: groups nest, and the one that ends is the one begun
    // last.
    std::vector<double> opacities;
    std::vector<cairo_pattern_t*> contents;
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::Kind::clip:
            case Op::Kind::sharpClip:
                // A cairo clip can only shrink, so the state is saved first and popClip restores
                // it to get the wider clip back.
                cairo_save(cr);
                addCairoPath(cr, op.path);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                cairo_set_antialias(
                    cr, op.kind == Op::Kind::clip ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
                cairo_clip(cr);
                // Set back at once, inside the saved state: fills drawn under a sharp clip still
                // need smooth edges.
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
                break;
            case Op::Kind::popClip:
            case Op::Kind::popTransform:
                // One restore undoes whichever save came last, be it a clip or a translation, so
                // pops must come in the reverse order of pushes.
                cairo_restore(cr);
                break;
            case Op::Kind::translate:
                cairo_save(cr);
                cairo_translate(cr, op.a, op.b);
                break;
            case Op::Kind::fill:
                addCairoPath(cr, op.path);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                cairo_set_source_rgba(cr, op.color.red, op.color.green, op.color.blue, op.color.opacity);
                cairo_fill(cr);
                break;
            case Op::Kind::beginOpacity:
                opacities.push_back(op.a);
                // Saves the state and sends drawing to a temporary surface until the matching pop,
                // which also restores the state.
                cairo_push_group(cr);
                break;
            case Op::Kind::endOpacity:
                cairo_pop_group_to_source(cr);
                // The group is now the source, and painting it once with the alpha fades it as a
                // whole, so overlapping shapes inside it do not show through each other.
                cairo_paint_with_alpha(cr, opacities.back());
                opacities.pop_back();
                break;
            case Op::Kind::beginMask:
                cairo_push_group(cr);
                break;
            case Op::Kind::maskShape:
                // The finished content waits here while the shape is drawn into a second group. A
                // mask nested in that shape pushes and pops its own content in the meantime, so
                // the last entry is again this mask's when endMask comes.
                contents.push_back(cairo_pop_group(cr));
                cairo_push_group(cr);
                break;
            case Op::Kind::endMask: {
                cairo_pattern_t* mask = cairo_pop_group(cr);
                cairo_set_source(cr, contents.back());
                // Only the alpha of the mask counts, which is why the shapes in the cases can be
                // plain black.
                cairo_mask(cr, mask);
                // A popped group belongs to the caller, while the context holds its own reference
                // to its source. Both patterns must be released here or they would leak.
                cairo_pattern_destroy(mask);
                cairo_pattern_destroy(contents.back());
                contents.pop_back();
                break;
            }
        }
    }
    // A cairo context keeps its first error and ignores later calls, so one check at the end
    // covers the whole drawing.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    // Context and surface are released before the pixels are handed back, so nothing can still
    // write to them.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return pixels;
}

// Groups four deep, opaque over the whole of a larger image, to leave the thread's buffers dirty.
std::vector<Op> dirtyingOps(Rect all) {
    // Opaque and used by no case below, so a pixel left over from this image stands out as wrong
    // bytes.
    const Color magenta = Color::rgb255(255, 0, 255);
    return {beginMask(),
            beginOpacity(1),
            beginOpacity(1),
            fill(Path::rectangle(all), magenta),
            endOpacity(),
            endOpacity(),
            fill(Path::rectangle(all), magenta),
            maskShape(),
            beginOpacity(1),
            beginMask(),
            fill(Path::rectangle(all), magenta),
            maskShape(),
            fill(Path::rectangle(all), Color::black),
            endMask(),
            endOpacity(),
            endMask()};
}

// Width and height are in points: 20 by 16 at a scale of 3 gives an image of 60 by 48 pixels.
struct Case {
    const char* name;
    double width, height, scale;
    std::vector<Op> ops;
};

TEST(PainterGroups, SecondImageMatchesFreshCairoGroups) {
    const Color red = Color::rgb255(220, 30, 40), blue = Color::rgb255(20, 60, 230);
    const Color green = Color::rgb255(10, 200, 90);
    // The cases vary the area a group has to cover. In the first, the translation puts the
    // ellipse's box at (4.55, 3.1), off both the image's corner and the pixel grid. The sharp clip
    // runs from -5 to 5.5 across and -5 to 3.5 down, which at scale 2 leaves 11 by 7 pixels in the
    // image. The clip at (40, 40) leaves nothing of a 20 by 16 image; the blue square drawn before
    // it keeps that case from being blank.
    const Case cases[] = {
        {"opacity under a curved clip off the origin",
         20,
         16,
         1,
         {translate(3.3, 2.6), clip(Path::ellipse({{1.25, 0.5}, {9, 7}})), beginOpacity(0.6),
          fill(Path::rectangle({{0, 0}, {12, 9}}), red), fill(Path::circle({{3, 2}, {6, 6}}), blue),
          endOpacity(), popClip(), popTransform()}},
        {"mask with an opacity group in each part, scaled",
         20,
         16,
         3,
         {clip(Path::rectangle({{2.5, 1.5}, {11, 9}})), beginMask(),
          fill(Path::rectangle({{0, 0}, {20, 16}}), green), beginOpacity(0.5),
          fill(Path::ellipse({{4, 3}, {8, 6}}), Color::white), endOpacity(), maskShape(), beginOpacity(0.7),
          fill(Path::ellipse({{3, 2}, {9, 7}}), Color::black), endOpacity(), endMask(), popClip()}},
        {"clip partly outside the image",
         20,
         16,
         2,
         {sharpClip(Path::rectangle({{-5, -5}, {10.5, 8.5}})), beginOpacity(0.8),
          fill(Path::rectangle({{-3, -3}, {30, 30}}), red), endOpacity(), popClip()}},
        {"clip wholly outside the image",
         20,
         16,
         1,
         {fill(Path::rectangle({{1, 1}, {4, 4}}), blue), clip(Path::rectangle({{40, 40}, {5, 5}})),
          beginOpacity(0.8), fill(Path::rectangle({{0, 0}, {60, 60}}), red), endOpacity(), popClip()}},
        {"no clip: the whole image",
         20,
         16,
         2,
         {beginOpacity(0.5), fill(Path::rectangle({{0, 0}, {12, 10}}), red),
          fill(Path::rectangle({{6, 5}, {14, 11}}), blue), endOpacity()}},
        {"a mask inside a mask's shape, under two clips",
         20,
         16,
         3,
         {clip(Path::roundedRectangle({{1, 1}, {18, 14}}, 4)), translate(0.5, 0.25),
          clip(Path::rectangle({{2, 2}, {15, 11}})), beginMask(),
          fill(Path::rectangle({{0, 0}, {20, 16}}), blue), maskShape(), beginMask(),
          fill(Path::circle({{4, 3}, {10, 10}}), Color::black), maskShape(),
          fill(Path::rectangle({{6, 0}, {4, 16}}), Color::black.withOpacity(0.6)), endMask(), endMask(),
          popClip(), popTransform(), popClip()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated before each case, on the same thread, so that every case meets buffers left
        // full by a larger image: 180 by 150 pixels against 60 by 48 at most. The rectangle
        // reaches a point past each side to cover the edge pixels fully.
        RasterResult dirty =
            renderRaster(listOf(dirtyingOps({{-1, -1}, {62, 52}})), {60, 50}, {3, Color::clear});
        ASSERT_EQ(dirty.error, "");
        RasterResult drawn = renderRaster(listOf(c.ops), {c.width, c.height}, {c.scale, Color::clear});
        ASSERT_EQ(drawn.error, "");
        const std::vector<std::uint8_t> expected =
            drawnByCairo(c.ops, drawn.image.width, drawn.image.height, c.scale);
        // Must hold before the loop, which indexes both images by the length of one.
        ASSERT_EQ(drawn.image.data.size(), expected.size());
        // An all-zero reference would also match a painter that drew nothing, so the case must
        // leave some mark.
        EXPECT_NE(std::count(expected.begin(), expected.end(), 0), static_cast<long>(expected.size()))
            << "the case draws nothing";
        std::size_t differing = 0, first = expected.size();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (drawn.image.data[i] == expected[i]) continue;
            // The count is compared before it goes up, so only the first mismatch is remembered.
            // Reporting that one place and a total keeps a failure to a single message.
            if (differing++ == 0) first = i;
        }
        EXPECT_EQ(differing, 0u) << "first at byte " << first << " (row " << first / drawn.image.stride
                                 << ")";
    }
}

TEST(PainterGroups, AlphaMasksComeOutAsWithFullColourGroups) {
    // A mask's shape of solid fills and strokes, and of gradients filling upright rectangles, is drawn into
    // an alpha group. An empty opacity group in the shape keeps the group in full colour, as every mask's was
    // before: the two must give the same bytes, with the thread's own groups and with cairo's, for curved and
    // straight shapes, upright and turned, under a curved clip.
    const Rect art{{0.5, 0.25}, {18.5, 14.5}};
    // The mask's alpha goes from 0 through 1 to 0.3 across the art, so the comparison covers many
    // partial values and not just full or empty ones.
    const GradientPaint fade =
        GradientPaint::even({Color::clear, Color::black, Color::black.withOpacity(0.3)}, UnitPoint::leading(),
                            UnitPoint::trailing(), art);
    struct Region {
        const char* name;
        Path path;
    };
    // The art's edges stay between pixels at both scales: its left edge, 0.5, falls at 1.5 at
    // scale 3. The last rectangle has whole coordinates and so lies on pixel edges while upright.
    const Region regions[] = {{"ellipse", Path::ellipse(art)},
                              {"rectangle off the pixels", Path::rectangle(art)},
                              {"rectangle", Path::rectangle({{1, 2}, {17, 12}})}};
    const Paint paints[] = {Paint{fade}, Paint{Color::black.withOpacity(0.55)}};
    // Three regions, two paints, upright or turned, kept groups or cairo's, and two scales: 48
    // pairs of drawings.
    for (const Region& region : regions) {
        for (const Paint& paint : paints) {
            for (const bool turned : {false, true}) {
                for (const bool keptGroups : {true, false}) {
                    for (const double scale : {1.0, 3.0}) {
                        // Builds and renders the whole list anew each time. Its two calls below
                        // differ only in the empty opacity group.
                        auto drawn = [&](bool fullColour) {
                            DisplayList l;
                            // Turns about (10, 8), the middle of the 20 by 16 image, and comes
                            // before the clip, so that the clip turns along with what it cuts.
                            if (turned) l.pushTransform(Transform::rotation(0.3, {10, 8}));
                            l.pushClip(Path::roundedRectangle({{1, 1}, {18, 14}}, 4));
                            l.beginMask();
                            l.fill(Path::rectangle({{0, 0}, {20, 16}}), Color::rgb255(220, 30, 40));
                            l.fill(Path::circle({{5, 3}, {8, 8}}),
                                   Color::rgb255(20, 60, 230).withOpacity(0.8));
                            l.beginMaskShape();
                            l.fill(region.path, paint);
                            // Overlaps the region just filled, so the shape's group has to combine
                            // two partly covering drawings and not merely hold one.
                            l.stroke(Path::circle({{2, 2}, {6, 6}}), Color::black, StrokeStyle{});
                            if (fullColour) {
                                l.beginOpacity(1);
                                l.endOpacity();
                            }
                            l.endMask();
                            l.popClip();
                            if (turned) l.popTransform();
                            RasterResult r = renderRaster(l, {20, 16}, {scale, Color::clear, keptGroups});
                            // Not an ASSERT: those return without a value on failure, which a
                            // lambda that returns bytes cannot do.
                            EXPECT_EQ(r.error, "");
                            return r.image.data;
                        };
                        const std::vector<std::uint8_t> alpha = drawn(false), full = drawn(true);
                        EXPECT_NE(std::count(full.begin(), full.end(), 0), static_cast<long>(full.size()));
                        // Compared as a plain truth value, since a failed EXPECT_EQ would print
                        // from thousands of bytes; the message names the combination instead.
                        EXPECT_TRUE(alpha == full)
                            << region.name << (std::holds_alternative<Color>(paint) ? ", flat" : ", gradient")
                            << (turned ? ", turned" : "") << ", scale " << scale
                            << (keptGroups ? ", kept groups" : ", cairo's groups");
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace ui
