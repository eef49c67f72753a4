#include "platform/ui/paint/painter_fills.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ui::detail {

namespace {

// Texels in a gradient ramp: far more than the steps an 8-bit channel can show along a card.
constexpr int kRampTexels = 1024;

// Straight interpolation between the stops at t, premultiplied as cairo stores it.
std::uint32_t rampColor(const std::vector<GradientStop>& stops, double t) {
    Color c = stops.front().color;
    if (t >= stops.back().location) {
        c = stops.back().color;
    } else {
        for (std::size_t i = 1; i < stops.size(); ++i) {
            const GradientStop &a = stops[i - 1], &b = stops[i];
            if (t > b.location) continue;
            const double f = b.location > a.location
                                 ? std::clamp((t - a.location) / (b.location - a.location), 0.0, 1.0)
                                 : 1.0;
            if (t >= a.location) {
                c = {a.color.red + (b.color.red - a.color.red) * f,
                     a.color.green + (b.color.green - a.color.green) * f,
                     a.color.blue + (b.color.blue - a.color.blue) * f,
                     a.color.opacity + (b.color.opacity - a.color.opacity) * f};
            }
            break;
        }
    }
    auto byte = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    const double alpha = std::clamp(c.opacity, 0.0, 1.0);
    return byte(alpha) << 24 | byte(c.red * alpha) << 16 | byte(c.green * alpha) << 8 | byte(c.blue * alpha);
}

}  // namespace

// Fills the current path with a linear gradient computed per device pixel into a scratch image. pixman
// evaluates gradients about four times slower than this, and the card's background dominated drawing.
void fillGradientByPixels(cairo_t* cr, const GradientPaint& g, bool keepScratch) {
    // What the thread keeps between fills: the ramps of the gradients it filled last (a presentation's few
    // gradients come back in every render of a batch or a server) and the scratch pixels.
    struct Ramp {
        std::vector<GradientStop> stops;
        std::array<std::uint32_t, kRampTexels> texels{};
    };
    struct Kept {
        std::array<Ramp, 8> ramps;
        std::size_t next = 0;  // the ramp replaced next, the oldest
        std::vector<std::uint32_t> pixels;
    };
    thread_local Kept kept;

    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    cairo_matrix_t toUser = toDevice;
    if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS) return;
    cairo_save(cr);
    // The path is already in device space; an identity matrix makes extents and the source device pixels.
    cairo_identity_matrix(cr);
    double fx0, fy0, fx1, fy1, cx0, cy0, cx1, cy1;
    cairo_fill_extents(cr, &fx0, &fy0, &fx1, &fy1);
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    const int x0 = static_cast<int>(std::floor(std::max(fx0, cx0)));
    const int y0 = static_cast<int>(std::floor(std::max(fy0, cy0)));
    const int x1 = static_cast<int>(std::ceil(std::min(fx1, cx1)));
    const int y1 = static_cast<int>(std::ceil(std::min(fy1, cy1)));
    if (x1 <= x0 || y1 <= y0) {
        cairo_new_path(cr);
        cairo_restore(cr);
        return;
    }
    // The ramp only once something is to be filled.
    auto found = std::find_if(kept.ramps.begin(), kept.ramps.end(),
                              [&](const Ramp& r) { return !r.stops.empty() && r.stops == g.stops; });
    if (found == kept.ramps.end()) {
        found = kept.ramps.begin() + static_cast<std::ptrdiff_t>(kept.next);
        kept.next = (kept.next + 1) % kept.ramps.size();
        found->stops = g.stops;
        std::vector<GradientStop> sorted = g.stops;
        std::stable_sort(sorted.begin(), sorted.end(), [](const GradientStop& a, const GradientStop& b) {
            return a.location < b.location;
        });
        for (int i = 0; i < kRampTexels; ++i) found->texels[i] = rampColor(sorted, (i + 0.5) / kRampTexels);
    }
    const std::array<std::uint32_t, kRampTexels>& ramp = found->texels;

    // t along the axis is affine in device pixels: t = t0 + x tx + y ty.
    const double dx = g.end.x - g.start.x, dy = g.end.y - g.start.y;
    const double k = 1 / (dx * dx + dy * dy);
    const double tx = (toUser.xx * dx + toUser.yx * dy) * k;
    const double ty = (toUser.xy * dx + toUser.yy * dy) * k;
    const double t0 = ((toUser.x0 - g.start.x) * dx + (toUser.y0 - g.start.y) * dy) * k;
    // In bands of rows, each clipped to its own whole pixels, so that the scratch the thread keeps for the
    // next gradient stays small: a batch fills one on every card.
    constexpr int kBandRows = 64;
    std::vector<std::uint32_t>& pixels = kept.pixels;
    const int width = x1 - x0;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    pixels.resize(static_cast<std::size_t>(stride / 4) * std::min(kBandRows, y1 - y0));
    auto* data = reinterpret_cast<unsigned char*>(pixels.data());
    // Each band's clip would take the current path; it is kept aside and added back under the clip.
    cairo_path_t* shape = cairo_copy_path(cr);
    cairo_new_path(cr);
    for (int top = y0; top < y1; top += kBandRows) {
        const int rows = std::min(kBandRows, y1 - top);
        for (int y = top; y < top + rows; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y - top) * stride);
            double t = t0 + (x0 + 0.5) * tx + (y + 0.5) * ty;
            auto texel = [&](double at) {
                return ramp[std::min(kRampTexels - 1,
                                     static_cast<int>(std::clamp(at, 0.0, 1.0) * kRampTexels))];
            };
            // Along a vertical axis every pixel of a row takes the same texel (t += 0 leaves t as it is), and
            // along a horizontal one every row is the first: the same pixels, computed once.
            if (tx == 0) {
                std::fill(row, row + width, texel(t));
            } else if (ty == 0 && y > top) {
                std::memcpy(row, data, static_cast<std::size_t>(width) * 4);
            } else {
                for (int x = x0; x < x1; ++x, t += tx) row[x - x0] = texel(t);
            }
        }
        cairo_surface_t* scratch =
            cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, rows, stride);
        cairo_save(cr);
        cairo_rectangle(cr, x0, top, width, rows);
        cairo_clip(cr);
        cairo_append_path(cr, shape);
        cairo_set_source_surface(cr, scratch, x0, top);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_surface_finish(scratch);
        cairo_surface_destroy(scratch);
    }
    cairo_path_destroy(shape);
    cairo_restore(cr);
    if (!keepScratch) std::vector<std::uint32_t>().swap(pixels);
}

// Vector output keeps real gradients; so does a zero-length axis, which has no direction.
bool fillsByPixels(cairo_t* cr, const Paint& paint) {
    const auto* g = std::get_if<GradientPaint>(&paint);
    return g != nullptr && !g->stops.empty() && !(g->start == g->end) &&
           cairo_surface_get_type(cairo_get_group_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
}

void setSource(cairo_t* cr, const Paint& paint) {
    if (const Color* c = std::get_if<Color>(&paint)) {
        cairo_set_source_rgba(cr, c->red, c->green, c->blue, c->opacity);
        return;
    }
    const auto& g = std::get<GradientPaint>(paint);
    if (g.stops.empty()) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_linear(g.start.x, g.start.y, g.end.x, g.end.y);
    for (const GradientStop& s : g.stops) {
        cairo_pattern_add_color_stop_rgba(pattern, s.location, s.color.red, s.color.green, s.color.blue,
                                          s.color.opacity);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void addPath(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    for (const PathElement& e : path.elements()) {
        switch (e.kind) {
            case PathElement::Kind::move:
                cairo_move_to(cr, e.points[0].x, e.points[0].y);
                break;
            case PathElement::Kind::line:
                cairo_line_to(cr, e.points[0].x, e.points[0].y);
                break;
            case PathElement::Kind::cubic:
                cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
                break;
            case PathElement::Kind::close:
                cairo_close_path(cr);
                break;
        }
    }
}

void setStroke(cairo_t* cr, const StrokeStyle& s) {
    cairo_set_line_width(cr, s.lineWidth);
    cairo_set_line_cap(cr, s.lineCap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                           : s.lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, s.lineJoin == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : s.lineJoin == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, s.miterLimit);
    // cairo puts the context in an error state for a negative or all-zero dash; such a dash draws solid.
    double sum = 0;
    bool negative = false;
    for (double d : s.dash) {
        sum += d;
        negative = negative || d < 0;
    }
    if (!s.dash.empty() && !negative && sum > 0) {
        cairo_set_dash(cr, s.dash.data(), static_cast<int>(s.dash.size()), s.dashPhase);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

}  // namespace ui::detail
