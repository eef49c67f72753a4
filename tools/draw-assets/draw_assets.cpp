// Draws the extension's image assets with cairo vector paths and writes them as PNG files.
// Usage: velmoria-draw-assets <output-directory>

#include <cairo.h>
#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

constexpr Rgb rgb(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0};
}

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Stop {
    double at;
    Rgb c;
    double a = 1.0;
};

struct Pt {
    double x, y;
};

using Draw = std::function<void(cairo_t*)>;

void source(cairo_t* cr, Rgb c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

void add_stops(cairo_pattern_t* p, std::initializer_list<Stop> stops) {
    for (const auto& s : stops) cairo_pattern_add_color_stop_rgba(p, s.at, s.c.r, s.c.g, s.c.b, s.a);
}

void linear(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    add_stops(p, stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void radial(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    add_stops(p, stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void round_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A continuous-corner square tile reads closer to the phone's own icon shape than circular arcs.
void squircle(cairo_t* cr, double x, double y, double s, double r) {
    const double k = r * 1.28;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + k, y);
    cairo_line_to(cr, x + s - k, y);
    cairo_curve_to(cr, x + s - k * 0.25, y, x + s, y + k * 0.25, x + s, y + k);
    cairo_line_to(cr, x + s, y + s - k);
    cairo_curve_to(cr, x + s, y + s - k * 0.25, x + s - k * 0.25, y + s, x + s - k, y + s);
    cairo_line_to(cr, x + k, y + s);
    cairo_curve_to(cr, x + k * 0.25, y + s, x, y + s - k * 0.25, x, y + s - k);
    cairo_line_to(cr, x, y + k);
    cairo_curve_to(cr, x, y + k * 0.25, x + k * 0.25, y, x + k, y);
    cairo_close_path(cr);
}

void poly(cairo_t* cr, std::initializer_list<Pt> pts) {
    bool first = true;
    for (const auto& p : pts) {
        if (first) {
            cairo_move_to(cr, p.x, p.y);
            first = false;
        } else {
            cairo_line_to(cr, p.x, p.y);
        }
    }
    cairo_close_path(cr);
}

// Closed smooth curve through the points (Catmull-Rom turned into Beziers).
void smooth_closed(cairo_t* cr, const std::vector<Pt>& p) {
    const std::size_t n = p.size();
    cairo_move_to(cr, p[0].x, p[0].y);
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& a = p[(i + n - 1) % n];
        const Pt& b = p[i];
        const Pt& c = p[(i + 1) % n];
        const Pt& d = p[(i + 2) % n];
        cairo_curve_to(cr, b.x + (c.x - a.x) / 6, b.y + (c.y - a.y) / 6, c.x - (d.x - b.x) / 6,
                       c.y - (d.y - b.y) / 6, c.x, c.y);
    }
    cairo_close_path(cr);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

void stroke_line(cairo_t* cr, Pt a, Pt b, double width, Rgb c, double alpha = 1.0) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    source(cr, c, alpha);
    line(cr, a.x, a.y, b.x, b.y);
    cairo_stroke(cr);
}

// Three box passes approximate a Gaussian; enough for soft shadows and glows.
void blur_alpha(cairo_surface_t* s, int radius) {
    if (radius < 1) return;
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<int> line_buf(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](int count, int step, unsigned char* base) {
        for (int i = 0; i < count; ++i) line_buf[static_cast<std::size_t>(i)] = base[i * step];
        const int window = 2 * radius + 1;
        int sum = 0;
        for (int k = -radius; k <= radius; ++k)
            sum += line_buf[static_cast<std::size_t>(std::clamp(k, 0, count - 1))];
        for (int i = 0; i < count; ++i) {
            base[i * step] = static_cast<unsigned char>(sum / window);
            const int out = std::clamp(i - radius, 0, count - 1);
            const int in = std::clamp(i + radius + 1, 0, count - 1);
            sum += line_buf[static_cast<std::size_t>(in)] - line_buf[static_cast<std::size_t>(out)];
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) pass(w, 1, data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) pass(h, stride, data + x);
    }
    cairo_surface_mark_dirty(s);
}

// Paints a blurred copy of the shape (filled by `shape`) in one colour: drop shadows, glows, soft clouds.
void soft(cairo_t* cr, const Draw& shape, double blur, Rgb c, double alpha, double dx = 0, double dy = 0) {
    cairo_surface_t* target = cairo_get_target(cr);
    const int w = cairo_image_surface_get_width(target);
    const int h = cairo_image_surface_get_height(target);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t mat;
    cairo_get_matrix(cr, &mat);
    cairo_set_matrix(m, &mat);
    cairo_translate(m, dx, dy);
    shape(m);
    cairo_destroy(m);
    blur_alpha(mask, static_cast<int>(std::lround(blur / 1.7)));
    cairo_save(cr);
    cairo_identity_matrix(cr);
    source(cr, c, alpha);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

// The shape draws into its own context; filling in opaque black makes the alpha mask.
Draw filled(std::function<void(cairo_t*)> path) {
    return [path = std::move(path)](cairo_t* m) {
        path(m);
        cairo_set_source_rgba(m, 0, 0, 0, 1);
        cairo_fill(m);
    };
}

struct Canvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    Canvas(int w, int h, bool opaque)
        : surface(cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h)),
          cr(cairo_create(surface)) {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    bool save(const std::filesystem::path& path) const { return write_png(surface, path); }

    // Writes the image as <name>.png and, for every size in points the views draw it at, a copy scaled to
    // that size at 1x, 2x and 3x as <name>@<W>x<H>.png, so that drawing it is a copy, not a downscale.
    bool save_with_copies(const std::filesystem::path& dir, const std::string& name) const;

    static std::string cairo_png(cairo_surface_t* s) {
        std::string png;
        const cairo_status_t status = cairo_surface_write_to_png_stream(
            s,
            [](void* closure, const unsigned char* data, unsigned int length) {
                static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
                return CAIRO_STATUS_SUCCESS;
            },
            &png);
        return status == CAIRO_STATUS_SUCCESS ? png : std::string();
    }

    // cairo's file with its rows filtered again, all with Up: the painter decodes a Paeth row (most of what
    // cairo chooses) at half the speed, and a copy's file comes out a few percent larger. The pixels are
    // cairo's, unchanged. Only the copies, which only the painter decodes: an SVG embeds the original's file.
    static std::string up_filtered_png(cairo_surface_t* s) {
        const std::string png = cairo_png(s);
        spng_ctx* in = spng_ctx_new(0);
        spng_ctx* out = spng_ctx_new(SPNG_CTX_ENCODER);
        std::string result;
        spng_ihdr ihdr{};
        std::size_t size = 0;
        std::vector<unsigned char> rows;
        int rc = spng_set_png_buffer(in, png.data(), png.size());
        if (rc == 0) rc = spng_get_ihdr(in, &ihdr);
        if (rc == 0) rc = spng_decoded_image_size(in, SPNG_FMT_PNG, &size);
        if (rc == 0) {
            rows.resize(size);
            rc = spng_decode_image(in, rows.data(), size, SPNG_FMT_PNG, 0);
        }
        if (rc == 0) rc = spng_set_option(out, SPNG_ENCODE_TO_BUFFER, 1);
        if (rc == 0) rc = spng_set_option(out, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
        if (rc == 0) rc = spng_set_option(out, SPNG_IMG_COMPRESSION_LEVEL, 9);
        if (rc == 0) rc = spng_set_ihdr(out, &ihdr);
        if (rc == 0) rc = spng_encode_image(out, rows.data(), size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
        if (rc == 0) {
            std::size_t length = 0;
            int error = 0;
            void* bytes = spng_get_png_buffer(out, &length, &error);
            if (bytes != nullptr && error == 0) result.assign(static_cast<const char*>(bytes), length);
            std::free(bytes);
        }
        spng_ctx_free(out);
        spng_ctx_free(in);
        return result;
    }

    static bool write_png(cairo_surface_t* s, const std::filesystem::path& path, bool copy = false) {
        cairo_surface_flush(s);
        // Written beside and renamed, so that a failed run leaves the earlier file whole.
        const std::filesystem::path temporary = path.string() + ".tmp";
        const std::string png = copy ? up_filtered_png(s) : cairo_png(s);
        bool written = false;
        if (!png.empty()) {
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            written = static_cast<bool>(file.write(png.data(), static_cast<std::streamsize>(png.size()))) &&
                      static_cast<bool>(file.flush());
        }
        if (!written) {
            std::fprintf(stderr, "draw-assets: cannot write %s\n", temporary.c_str());
            return false;
        }
        std::error_code ec;
        std::filesystem::rename(temporary, path, ec);
        if (ec)
            std::fprintf(stderr, "draw-assets: cannot rename to %s: %s\n", path.c_str(),
                         ec.message().c_str());
        return !ec;
    }
};

struct PointSize {
    double width, height;
};

// The sizes, in points, at which the views draw each asset (on both devices), read off the renders of the
// examples. A size not listed still draws, filtered down from the nearest larger copy.
std::vector<PointSize> drawn_sizes(const std::string& name) {
    if (name == "SkiingRaceArt") return {{312, 156}, {222.6, 111.3}, {244.8, 122.4}};
    if (name == "IslandQuestArt") return {{204.05, 153.0375}, {100, 75}, {208, 156}};
    if (name == "SkiingRaceIcon" || name == "IslandQuestIcon") return {{19, 19}, {21, 21}, {24, 24}};
    if (name == "VelmoriaAppIcon") return {{19, 19}, {25, 25}, {27, 27}, {30, 30}};
    if (name == "Construction146Art" || name == "Construction157Art")
        return {{77, 77}, {215.18, 215.18}, {236.64, 236.64}};
    return {};
}

bool Canvas::save_with_copies(const std::filesystem::path& dir, const std::string& name) const {
    bool ok = save(dir / (name + ".png"));
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    std::vector<std::pair<int, int>> written;
    for (const PointSize& size : drawn_sizes(name)) {
        for (int scale = 1; scale <= 3; ++scale) {
            const int cw = static_cast<int>(std::lround(size.width * scale));
            const int ch = static_cast<int>(std::lround(size.height * scale));
            if (cw >= w || std::find(written.begin(), written.end(), std::make_pair(cw, ch)) != written.end())
                continue;
            written.emplace_back(cw, ch);
            // The same filter the painter used to scale the original down, so that copies look as before.
            cairo_surface_t* copy =
                cairo_image_surface_create(cairo_image_surface_get_format(surface), cw, ch);
            cairo_t* cr = cairo_create(copy);
            cairo_scale(cr, static_cast<double>(cw) / w, static_cast<double>(ch) / h);
            cairo_set_source_surface(cr, surface, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            ok = write_png(copy, dir / (name + "@" + std::to_string(cw) + "x" + std::to_string(ch) + ".png"),
                           true) &&
                 ok;
            cairo_surface_destroy(copy);
        }
    }
    return ok;
}

// Seeded so that regenerating gives byte-identical files.
struct Random {
    std::mt19937 gen;
    explicit Random(unsigned seed) : gen(seed) {}
    double operator()(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }
};

void polyline(cairo_t* cr, std::initializer_list<Pt> pts) {
    bool first = true;
    for (const auto& p : pts) {
        if (first) {
            cairo_move_to(cr, p.x, p.y);
            first = false;
        } else {
            cairo_line_to(cr, p.x, p.y);
        }
    }
}

// A limb or garment piece: a thick round stroke with a thinner lit stroke nudged towards the light.
void limb(cairo_t* cr, std::initializer_list<Pt> pts, double width, Rgb base, Rgb lit,
          Pt light = {-0.2, -0.25}) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, width);
    source(cr, base);
    polyline(cr, pts);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, light.x * width, light.y * width);
    cairo_set_line_width(cr, width * 0.42);
    source(cr, lit, 0.9);
    polyline(cr, pts);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------------------------
// Skiing race artwork

void pine(cairo_t* cr, double x, double base, double h, Rgb dark, Rgb lit, double snow) {
    const double w = h * 0.42;
    source(cr, rgb(58, 44, 44));
    cairo_rectangle(cr, x - h * 0.035, base - h * 0.14, h * 0.07, h * 0.14);
    cairo_fill(cr);
    const int tiers = 4;
    for (int i = 0; i < tiers; ++i) {
        const double t = static_cast<double>(i) / tiers;
        const double top = base - h * (0.38 + 0.62 * (t + 1.0 / tiers));
        const double bot = base - h * (0.1 + 0.6 * t);
        const double half = w * (1.0 - t * 0.62) / 2;
        // Shaded left half, lit right half, so the light reads as coming from the upper right.
        cairo_move_to(cr, x, top);
        cairo_curve_to(cr, x - half * 0.3, top + (bot - top) * 0.5, x - half * 0.8, bot - 4, x - half, bot);
        cairo_curve_to(cr, x - half * 0.5, bot - (bot - top) * 0.08, x, bot - 2, x, bot);
        cairo_close_path(cr);
        source(cr, dark);
        cairo_fill(cr);
        cairo_move_to(cr, x, top);
        cairo_curve_to(cr, x + half * 0.3, top + (bot - top) * 0.5, x + half * 0.8, bot - 4, x + half, bot);
        cairo_curve_to(cr, x + half * 0.5, bot - (bot - top) * 0.08, x, bot - 2, x, bot);
        cairo_close_path(cr);
        source(cr, lit);
        cairo_fill(cr);
        if (snow > 0) {
            // Snow resting on the bough: a scalloped cap on the upper part of the tier.
            const double sy = top + (bot - top) * 0.42;
            const double sh = half * 0.55;
            cairo_move_to(cr, x, top);
            cairo_curve_to(cr, x + sh * 0.4, top + (sy - top) * 0.6, x + sh * 0.9, sy - 2, x + sh, sy);
            cairo_curve_to(cr, x + sh * 0.6, sy + 5, x + sh * 0.3, sy - 3, x, sy + 2);
            cairo_curve_to(cr, x - sh * 0.3, sy - 2, x - sh * 0.6, sy + 5, x - sh, sy);
            cairo_curve_to(cr, x - sh * 0.9, sy - 2, x - sh * 0.4, top + (sy - top) * 0.6, x, top);
            cairo_close_path(cr);
            source(cr, rgb(236, 245, 255), snow);
            cairo_fill(cr);
        }
    }
}

struct Peak {
    double x, y;
};

// A mountain range: lit right faces, shaded left faces, snow caps with a ragged lower edge.
void range(cairo_t* cr, const std::vector<Peak>& pts, double base, Rgb lit, Rgb shade, Rgb snow,
           double snow_depth, double width) {
    cairo_move_to(cr, 0, base);
    for (const auto& p : pts) cairo_line_to(cr, p.x, p.y);
    cairo_line_to(cr, width, base);
    cairo_close_path(cr);
    linear(cr, 0, 0, 0, base, {{0.0, lit}, {1.0, mix(lit, rgb(200, 225, 248), 0.5)}});
    cairo_fill(cr);
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        const Peak& a = pts[i - 1];
        const Peak& p = pts[i];
        const Peak& b = pts[i + 1];
        if (p.y >= a.y || p.y >= b.y) continue;
        // Shadow face: from the summit down to a point in the valley to the left.
        cairo_move_to(cr, p.x, p.y);
        cairo_line_to(cr, a.x, a.y);
        cairo_line_to(cr, a.x + (p.x - a.x) * 0.5, base);
        cairo_line_to(cr, p.x + (b.x - p.x) * 0.1, base);
        cairo_close_path(cr);
        linear(cr, 0, p.y, 0, base, {{0.0, shade}, {1.0, shade, 0.0}});
        cairo_fill(cr);
        const double d = std::min(snow_depth, std::min(a.y, b.y) - p.y);
        const double sl = (a.x - p.x) / (a.y - p.y);
        const double sr = (b.x - p.x) / (b.y - p.y);
        cairo_move_to(cr, p.x, p.y);
        cairo_line_to(cr, p.x + sl * d, p.y + d);
        const int teeth = 5;
        for (int k = 1; k < teeth; ++k) {
            const double t = static_cast<double>(k) / teeth;
            const double xx = p.x + sl * d + (sr - sl) * d * t;
            cairo_line_to(cr, xx, p.y + d * ((k % 2) ? 0.62 : 1.05));
        }
        cairo_line_to(cr, p.x + sr * d, p.y + d);
        cairo_close_path(cr);
        source(cr, snow);
        cairo_fill(cr);
        // Shade the left half of the cap as well.
        cairo_move_to(cr, p.x, p.y);
        cairo_line_to(cr, p.x + sl * d, p.y + d);
        cairo_line_to(cr, p.x + sl * d * 0.2, p.y + d * 0.85);
        cairo_close_path(cr);
        source(cr, mix(snow, shade, 0.35));
        cairo_fill(cr);
    }
}

void skier(cairo_t* cr) {
    const Rgb jacket = rgb(238, 82, 58), jacket_lit = rgb(255, 146, 104);
    const Rgb pants = rgb(30, 44, 96), pants_lit = rgb(70, 96, 170);
    const Rgb ski = rgb(255, 204, 64), ski_edge = rgb(196, 120, 30);
    const Rgb pole = rgb(70, 76, 92);

    // Far ski and leg first so the near ones overlap them.
    auto draw_ski = [&](double y, double x0, double x1) {
        cairo_move_to(cr, x0 + 16, y - 5);
        cairo_line_to(cr, x1, y - 5);
        cairo_arc(cr, x1, y, 5, -kPi / 2, kPi / 2);
        cairo_line_to(cr, x0 + 16, y + 5);
        cairo_curve_to(cr, x0 + 4, y + 5, x0 - 6, y - 4, x0 - 8, y - 14);
        cairo_curve_to(cr, x0 - 2, y - 10, x0 + 6, y - 5, x0 + 16, y - 5);
        cairo_close_path(cr);
        source(cr, ski_edge);
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip(cr);
        source(cr, ski);
        cairo_rectangle(cr, x0 - 20, y - 20, x1 - x0 + 40, 20 + 1.5);
        cairo_fill(cr);
        cairo_restore(cr);
    };
    draw_ski(-16, -118, 112);
    stroke_line(cr, {-70, -150}, {122, -70}, 5, pole);  // back pole
    limb(cr, {{14, -26}, {-16, -78}, {18, -106}}, 27, mix(pants, rgb(0, 0, 0), 0.25), pants);
    // Boot of the far leg.
    round_rect(cr, 0, -38, 34, 22, 7);
    source(cr, rgb(40, 46, 64));
    cairo_fill(cr);

    // Back arm (trailing behind the body).
    limb(cr, {{-8, -166}, {22, -140}, {48, -128}}, 19, mix(jacket, rgb(0, 0, 0), 0.2), jacket);

    // Near leg.
    limb(cr, {{0, -10}, {-40, -62}, {6, -100}}, 30, pants, pants_lit);
    draw_ski(0, -140, 100);
    round_rect(cr, -16, -24, 38, 24, 8);
    source(cr, rgb(48, 54, 74));
    cairo_fill(cr);
    round_rect(cr, -12, -22, 28, 7, 3);
    source(cr, rgb(120, 130, 160));
    cairo_fill(cr);

    // Torso: a rounded jacket shape from the hips to the shoulders, leaning forward.
    cairo_move_to(cr, 28, -96);
    cairo_curve_to(cr, 30, -130, 10, -165, -22, -182);
    cairo_curve_to(cr, -42, -190, -64, -176, -62, -160);
    cairo_curve_to(cr, -50, -130, -30, -104, -16, -86);
    cairo_curve_to(cr, -4, -78, 24, -80, 28, -96);
    cairo_close_path(cr);
    linear(cr, -60, -180, 30, -90,
           {{0.0, jacket_lit}, {0.55, jacket}, {1.0, mix(jacket, rgb(90, 20, 40), 0.4)}});
    cairo_fill(cr);
    // Racing bib stripe.
    cairo_move_to(cr, -44, -172);
    cairo_curve_to(cr, -26, -140, -12, -118, 0, -96);
    cairo_set_line_width(cr, 9);
    source(cr, rgb(255, 255, 255), 0.92);
    cairo_stroke(cr);

    // Head: helmet, goggles with a gold mirror lens.
    const double hx = -62, hy = -208;
    cairo_arc(cr, hx, hy, 24, 0, 2 * kPi);
    source(cr, rgb(248, 196, 160));
    cairo_fill(cr);
    cairo_arc(cr, hx, hy, 25, kPi * 0.95, kPi * 2.35);
    cairo_close_path(cr);
    linear(cr, hx - 20, hy - 24, hx + 20, hy + 4, {{0.0, rgb(255, 255, 255)}, {1.0, rgb(196, 212, 238)}});
    cairo_fill(cr);
    cairo_move_to(cr, hx - 18, hy - 20);
    cairo_curve_to(cr, hx - 6, hy - 26, hx + 10, hy - 25, hx + 20, hy - 14);
    cairo_set_line_width(cr, 6);
    source(cr, rgb(238, 82, 58));
    cairo_stroke(cr);
    round_rect(cr, hx - 30, hy - 6, 34, 15, 7);
    linear(cr, 0, hy - 6, 0, hy + 9,
           {{0.0, rgb(255, 236, 140)}, {0.5, rgb(255, 170, 60)}, {1.0, rgb(200, 90, 60)}});
    cairo_fill(cr);
    round_rect(cr, hx - 24, hy - 4, 12, 4, 2);
    source(cr, rgb(255, 255, 255), 0.85);
    cairo_fill(cr);
    source(cr, rgb(40, 44, 60));
    cairo_rectangle(cr, hx + 3, hy - 3, 20, 7);
    cairo_fill(cr);

    // Front arm reaching forward with the planted pole.
    stroke_line(cr, {-122, -122}, {-146, -12}, 5, pole);
    limb(cr, {{-42, -168}, {-80, -142}, {-112, -130}}, 20, jacket, jacket_lit);
    cairo_arc(cr, -118, -126, 10, 0, 2 * kPi);
    source(cr, rgb(40, 46, 70));
    cairo_fill(cr);
}

void spray(cairo_t* cr, Pt from, Random& rnd, double scale) {
    const Rgb white = rgb(255, 255, 255);
    // Dense core: a soft plume rising from the ski tails.
    soft(cr, filled([&](cairo_t* m) {
             cairo_move_to(m, from.x - 40 * scale, from.y + 10 * scale);
             cairo_curve_to(m, from.x + 20 * scale, from.y - 80 * scale, from.x + 120 * scale,
                            from.y - 170 * scale, from.x + 230 * scale, from.y - 150 * scale);
             cairo_curve_to(m, from.x + 170 * scale, from.y - 100 * scale, from.x + 90 * scale,
                            from.y - 20 * scale, from.x + 40 * scale, from.y + 20 * scale);
             cairo_close_path(m);
         }),
         26 * scale, white, 0.85);
    // Clumps: a few large soft ones near the skis, many fine grains flung further out.
    for (int i = 0; i < 420; ++i) {
        const double t = std::pow(rnd(0.0, 1.0), 0.7);
        const double ang = -kPi * (0.1 + 0.4 * rnd(0.0, 1.0) * (1.0 - 0.4 * t));
        const double dist = (20 + 270 * t) * scale;
        const double x = from.x + std::cos(ang) * dist + rnd(-14, 14) * scale;
        const double y = from.y + std::sin(ang) * dist * 0.85 + 60 * t * t * scale;
        const double big = rnd(0.0, 1.0) < 0.12 ? 2.2 : 1.0;
        const double r = (0.8 + 3.6 * (1.0 - t) * rnd(0.2, 1.0)) * big * scale;
        cairo_arc(cr, x + r * 0.25, y + r * 0.35, r, 0, 2 * kPi);
        source(cr, rgb(140, 182, 230), 0.45 * (1.0 - t));
        cairo_fill(cr);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        source(cr, white, 0.98 - 0.55 * t);
        cairo_fill(cr);
    }
}

void gate_flag(cairo_t* cr, double x, double base, double h, Rgb c) {
    stroke_line(cr, {x, base}, {x, base - h}, h * 0.05, rgb(60, 64, 80));
    cairo_move_to(cr, x, base - h);
    cairo_curve_to(cr, x + h * 0.2, base - h * 0.98, x + h * 0.35, base - h * 0.9, x + h * 0.5,
                   base - h * 0.86);
    cairo_curve_to(cr, x + h * 0.35, base - h * 0.78, x + h * 0.2, base - h * 0.66, x, base - h * 0.62);
    cairo_close_path(cr);
    linear(cr, x, 0, x + h * 0.5, 0,
           {{0.0, mix(c, rgb(0, 0, 0), 0.25)}, {0.6, c}, {1.0, mix(c, rgb(255, 255, 255), 0.25)}});
    cairo_fill(cr);
    cairo_arc(cr, x, base - h, h * 0.045, 0, 2 * kPi);
    source(cr, rgb(255, 230, 120));
    cairo_fill(cr);
}

bool skiing_art(const std::filesystem::path& out) {
    const int W = 1200, H = 600;
    Canvas c(W, H, true);
    cairo_t* cr = c.cr;
    Random rnd(7);

    // Cold sky, deepest at the top like the card tint, paling towards the horizon.
    linear(cr, 0, 0, 0, 420,
           {{0.0, rgb(22, 67, 152)},
            {0.45, rgb(46, 124, 210)},
            {0.8, rgb(140, 196, 242)},
            {1.0, rgb(206, 232, 252)}});
    cairo_paint(cr);
    radial(
        cr, 980, 120, 0, 380,
        {{0.0, rgb(255, 250, 230), 0.75}, {0.25, rgb(220, 238, 255), 0.35}, {1.0, rgb(200, 230, 255), 0.0}});
    cairo_paint(cr);
    cairo_arc(cr, 980, 120, 34, 0, 2 * kPi);
    source(cr, rgb(255, 253, 240));
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) {
        const double cx = 150 + i * 190 + rnd(-40, 40), cy = 150 + rnd(-50, 40), s = rnd(0.7, 1.3);
        soft(cr, filled([&](cairo_t* m) {
                 cairo_save(m);
                 cairo_translate(m, cx, cy);
                 cairo_scale(m, s * 3.2, s * 0.7);
                 cairo_arc(m, 0, 0, 40, 0, 2 * kPi);
                 cairo_restore(m);
                 cairo_fill(m);
                 cairo_save(m);
                 cairo_translate(m, cx + 30 * s, cy - 14 * s);
                 cairo_scale(m, s * 1.6, s * 0.8);
                 cairo_arc(m, 0, 0, 40, 0, 2 * kPi);
                 cairo_restore(m);
             }),
             18, rgb(255, 255, 255), 0.38);
    }

    range(cr,
          {{0, 300},
           {90, 250},
           {170, 290},
           {280, 200},
           {360, 262},
           {460, 215},
           {560, 286},
           {650, 230},
           {740, 280},
           {1040, 180},
           {1130, 240},
           {1200, 220}},
          420, rgb(150, 184, 232), rgb(112, 146, 206), rgb(232, 242, 255), 55, W);
    range(cr,
          {{0, 380},
           {120, 330},
           {240, 372},
           {420, 250},
           {560, 350},
           {640, 320},
           {860, 96},
           {1080, 330},
           {1200, 300}},
          460, rgb(96, 140, 212), rgb(58, 92, 168), rgb(246, 250, 255), 120, W);

    // Far tree line on the ridge.
    for (int i = 0; i < 26; ++i) {
        const double x = 20 + i * 46 + rnd(-12, 12);
        if (x > 640 && x < 1000) continue;
        // Drawn in separate statements: the language leaves argument order open, and the output must not
        // vary.
        const double base = 410 + rnd(-6, 6);
        const double h = rnd(50, 80);
        pine(cr, x, base, h, rgb(34, 78, 104), rgb(58, 110, 130), 0.8);
    }

    // The main slope, rising to the right.
    auto slope = [](cairo_t* m) {
        cairo_move_to(m, 0, 600);
        cairo_line_to(m, 0, 470);
        cairo_curve_to(m, 300, 430, 700, 330, 1200, 300);
        cairo_line_to(m, 1200, 600);
        cairo_close_path(m);
    };
    slope(cr);
    linear(cr, 0, 300, 200, 640,
           {{0.0, rgb(255, 255, 255)}, {0.5, rgb(226, 240, 254)}, {1.0, rgb(170, 204, 240)}});
    cairo_fill(cr);
    // Rim light along the crest.
    cairo_move_to(cr, 0, 470);
    cairo_curve_to(cr, 300, 430, 700, 330, 1200, 300);
    cairo_set_line_width(cr, 4);
    source(cr, rgb(255, 255, 255), 0.9);
    cairo_stroke(cr);
    // Soft drifts give the snow some shape.
    soft(cr, filled([](cairo_t* m) {
             cairo_move_to(m, 380, 600);
             cairo_curve_to(m, 600, 500, 900, 470, 1200, 480);
             cairo_line_to(m, 1200, 600);
             cairo_close_path(m);
         }),
         40, rgb(150, 190, 236), 0.45);
    soft(cr, filled([](cairo_t* m) {
             cairo_move_to(m, 560, 600);
             cairo_curve_to(m, 760, 540, 980, 520, 1200, 540);
             cairo_line_to(m, 1200, 600);
             cairo_close_path(m);
         }),
         20, rgb(255, 255, 255), 0.8);

    // Tracks carved on the way down, curving in from the upper right.
    for (int k = 0; k < 2; ++k) {
        cairo_move_to(cr, 1200, 330 + k * 12);
        cairo_curve_to(cr, 1000, 340 + k * 12, 980, 440 + k * 10, 815, 448 + k * 10);
        cairo_set_line_width(cr, 5);
        source(cr, rgb(150, 188, 230), 0.8);
        cairo_stroke(cr);
    }

    // Near pines framing the right edge.
    pine(cr, 1130, 420, 260, rgb(22, 66, 86), rgb(40, 104, 116), 1.0);
    pine(cr, 1000, 372, 190, rgb(26, 72, 94), rgb(46, 110, 124), 1.0);
    pine(cr, 1185, 470, 200, rgb(20, 60, 80), rgb(36, 98, 110), 1.0);
    pine(cr, 400, 494, 150, rgb(26, 72, 94), rgb(46, 110, 124), 1.0);
    pine(cr, 350, 506, 110, rgb(26, 72, 94), rgb(46, 110, 124), 1.0);

    gate_flag(cr, 520, 480, 96, rgb(230, 56, 60));

    // Skier shadow on the snow, then spray behind, then the skier.
    const Pt feet{715, 478};
    soft(cr, filled([&](cairo_t* m) {
             cairo_save(m);
             cairo_translate(m, feet.x + 10, feet.y + 12);
             cairo_rotate(m, -0.28);
             cairo_scale(m, 3.4, 0.5);
             cairo_arc(m, 0, 0, 40, 0, 2 * kPi);
             cairo_restore(m);
         }),
         14, rgb(60, 100, 170), 0.45);
    spray(cr, {feet.x + 95, feet.y - 34}, rnd, 1.0);
    cairo_save(cr);
    cairo_translate(cr, feet.x, feet.y);
    cairo_rotate(cr, -0.28);
    skier(cr);
    cairo_restore(cr);
    // A few loose flakes in front of the skier for depth.
    for (int i = 0; i < 40; ++i) {
        const double x = feet.x + rnd(30, 260), y = feet.y + rnd(-160, 10), r = rnd(1.5, 4.5);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        source(cr, rgb(255, 255, 255), rnd(0.5, 0.95));
        cairo_fill(cr);
    }

    return c.save_with_copies(out, "SkiingRaceArt");
}

// ---------------------------------------------------------------------------------------------------------
// Island quest artwork and shared island pieces

// A palm frond along a drooping spine; upper half lit, lower half shaded, with leaflet notches.
void frond(cairo_t* cr, Pt base, double angle, double length, double width, double droop, Rgb lit, Rgb shade,
           double notches = 9) {
    const Pt dir{std::cos(angle), std::sin(angle)};
    const int n = 40;
    std::vector<Pt> spine, up, down;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        spine.push_back({base.x + dir.x * length * t, base.y + dir.y * length * t + droop * length * t * t});
    }
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const Pt a = spine[static_cast<std::size_t>(std::max(i - 1, 0))];
        const Pt b = spine[static_cast<std::size_t>(std::min(i + 1, n))];
        double nx = -(b.y - a.y), ny = b.x - a.x;
        const double len = std::hypot(nx, ny);
        nx /= len;
        ny /= len;
        const double saw = notches > 0 ? 0.62 + 0.38 * std::fmod(t * notches, 1.0) : 1.0;
        const double w =
            width * std::pow(std::sin(kPi * std::min(1.0, t * 1.08 + 0.02)), 0.7) * (1.0 - 0.35 * t) * saw;
        up.push_back(
            {spine[static_cast<std::size_t>(i)].x + nx * w, spine[static_cast<std::size_t>(i)].y + ny * w});
        down.push_back(
            {spine[static_cast<std::size_t>(i)].x - nx * w, spine[static_cast<std::size_t>(i)].y - ny * w});
    }
    auto half = [&](const std::vector<Pt>& edge, Rgb c) {
        cairo_move_to(cr, spine[0].x, spine[0].y);
        for (const auto& p : edge) cairo_line_to(cr, p.x, p.y);
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) cairo_line_to(cr, it->x, it->y);
        cairo_close_path(cr);
        source(cr, c);
        cairo_fill(cr);
    };
    // The side whose normal points up gets the light.
    const bool up_is_top = (-dir.x) * 0 + dir.x >= 0;
    half(up_is_top ? down : up, shade);
    half(up_is_top ? up : down, lit);
    cairo_move_to(cr, spine[0].x, spine[0].y);
    for (const auto& p : spine) cairo_line_to(cr, p.x, p.y);
    cairo_set_line_width(cr, std::max(1.5, width * 0.12));
    source(cr, mix(shade, rgb(0, 0, 0), 0.2), 0.7);
    cairo_stroke(cr);
}

// A curved palm trunk from the ground to the crown, tapering, with growth rings.
void palm_trunk(cairo_t* cr, Pt foot, Pt crown, double bend, double w0, double w1) {
    const Pt mid{(foot.x + crown.x) / 2 + bend, (foot.y + crown.y) / 2};
    const int n = 30;
    std::vector<Pt> l, r, c;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double x = (1 - t) * (1 - t) * foot.x + 2 * (1 - t) * t * mid.x + t * t * crown.x;
        const double y = (1 - t) * (1 - t) * foot.y + 2 * (1 - t) * t * mid.y + t * t * crown.y;
        const double dx = 2 * (1 - t) * (mid.x - foot.x) + 2 * t * (crown.x - mid.x);
        const double dy = 2 * (1 - t) * (mid.y - foot.y) + 2 * t * (crown.y - mid.y);
        const double len = std::hypot(dx, dy);
        const double w = (w0 + (w1 - w0) * t) / 2;
        c.push_back({x, y});
        l.push_back({x - dy / len * w, y + dx / len * w});
        r.push_back({x + dy / len * w, y - dx / len * w});
    }
    auto outline = [&]() {
        cairo_move_to(cr, l[0].x, l[0].y);
        for (const auto& p : l) cairo_line_to(cr, p.x, p.y);
        for (auto it = r.rbegin(); it != r.rend(); ++it) cairo_line_to(cr, it->x, it->y);
        cairo_close_path(cr);
    };
    outline();
    linear(cr, foot.x - w0, 0, foot.x + w0, 0,
           {{0.0, rgb(150, 98, 58)}, {0.45, rgb(206, 150, 92)}, {1.0, rgb(120, 74, 46)}});
    cairo_fill(cr);
    cairo_save(cr);
    outline();
    cairo_clip(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 2; i < n; i += 2) {
        const auto k = static_cast<std::size_t>(i);
        cairo_move_to(cr, l[k].x, l[k].y);
        cairo_curve_to(cr, c[k].x, c[k].y + 5, c[k].x, c[k].y + 5, r[k].x, r[k].y);
        cairo_set_line_width(cr, 3);
        source(cr, rgb(96, 58, 36), 0.55);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void palm(cairo_t* cr, Pt foot, Pt crown, double bend, double scale) {
    palm_trunk(cr, foot, crown, bend, 30 * scale, 16 * scale);
    const Rgb lit = rgb(120, 214, 92), shade = rgb(34, 132, 78);
    const Rgb back_lit = rgb(70, 168, 80), back_shade = rgb(22, 100, 66);
    // Back fronds are darker so the crown has depth.
    frond(cr, crown, -kPi * 0.62, 150 * scale, 20 * scale, 0.5, back_lit, back_shade);
    frond(cr, crown, -kPi * 0.3, 150 * scale, 20 * scale, 0.55, back_lit, back_shade);
    frond(cr, crown, -kPi * 0.95, 170 * scale, 22 * scale, 0.6, lit, shade);
    frond(cr, crown, -kPi * 0.05, 170 * scale, 22 * scale, 0.65, lit, shade);
    frond(cr, crown, kPi * 0.82, 140 * scale, 20 * scale, 0.7, lit, shade);
    frond(cr, crown, kPi * 0.2, 140 * scale, 20 * scale, 0.7, lit, shade);
    frond(cr, crown, -kPi * 0.5, 110 * scale, 18 * scale, 0.3, lit, shade);
    for (int i = 0; i < 3; ++i) {
        const double cx = crown.x + (i - 1) * 12 * scale,
                     cy = crown.y + 12 * scale + (i == 1 ? 6 : 0) * scale;
        cairo_arc(cr, cx, cy, 9 * scale, 0, 2 * kPi);
        radial(cr, cx - 3 * scale, cy - 3 * scale, 0, 10 * scale,
               {{0.0, rgb(150, 100, 60)}, {1.0, rgb(84, 52, 34)}});
        cairo_fill(cr);
    }
}

void chest(cairo_t* cr, double x, double y, double s) {
    // Golden glow spilling from the open lid.
    soft(cr, filled([&](cairo_t* m) { cairo_arc(m, x, y - 30 * s, 46 * s, 0, 2 * kPi); }), 30 * s,
         rgb(255, 226, 120), 0.8);
    const Rgb wood = rgb(150, 78, 44), wood_lit = rgb(196, 112, 60), gold = rgb(255, 206, 80);
    // Open lid leaning back.
    cairo_move_to(cr, x - 34 * s, y - 26 * s);
    cairo_curve_to(cr, x - 34 * s, y - 64 * s, x + 30 * s, y - 70 * s, x + 40 * s, y - 40 * s);
    cairo_line_to(cr, x + 34 * s, y - 26 * s);
    cairo_close_path(cr);
    source(cr, mix(wood, rgb(40, 10, 10), 0.35));
    cairo_fill(cr);
    // Coins heaped above the rim.
    cairo_move_to(cr, x - 32 * s, y - 24 * s);
    cairo_curve_to(cr, x - 20 * s, y - 44 * s, x + 20 * s, y - 46 * s, x + 32 * s, y - 24 * s);
    cairo_close_path(cr);
    linear(cr, 0, y - 46 * s, 0, y - 24 * s, {{0.0, rgb(255, 244, 170)}, {1.0, rgb(240, 170, 50)}});
    cairo_fill(cr);
    round_rect(cr, x - 36 * s, y - 26 * s, 72 * s, 44 * s, 6 * s);
    linear(cr, 0, y - 26 * s, 0, y + 18 * s, {{0.0, wood_lit}, {1.0, wood}});
    cairo_fill(cr);
    for (double bx : {-24.0, 18.0}) {
        cairo_rectangle(cr, x + bx * s, y - 26 * s, 7 * s, 44 * s);
        source(cr, gold);
        cairo_fill(cr);
    }
    round_rect(cr, x - 6 * s, y - 16 * s, 12 * s, 14 * s, 3 * s);
    source(cr, gold);
    cairo_fill(cr);
    cairo_arc(cr, x, y - 10 * s, 2.4 * s, 0, 2 * kPi);
    source(cr, rgb(90, 40, 20));
    cairo_fill(cr);
    // Sparkles over the coins.
    for (const auto& p : {Pt{-10, -58}, Pt{16, -52}, Pt{2, -72}}) {
        const double cx = x + p.x * s, cy = y + p.y * s, r = 7 * s;
        cairo_move_to(cr, cx, cy - r);
        cairo_curve_to(cr, cx, cy, cx, cy, cx + r * 0.6, cy);
        cairo_curve_to(cr, cx, cy, cx, cy, cx, cy + r);
        cairo_curve_to(cr, cx, cy, cx, cy, cx - r * 0.6, cy);
        cairo_curve_to(cr, cx, cy, cx, cy, cx, cy - r);
        source(cr, rgb(255, 255, 240));
        cairo_fill(cr);
    }
}

void pennant(cairo_t* cr, double x, double base, double h, Rgb c) {
    stroke_line(cr, {x, base}, {x, base - h}, h * 0.035, rgb(110, 70, 44));
    cairo_move_to(cr, x, base - h * 0.97);
    cairo_curve_to(cr, x + h * 0.2, base - h * 1.02, x + h * 0.3, base - h * 0.9, x + h * 0.48,
                   base - h * 0.9);
    cairo_curve_to(cr, x + h * 0.34, base - h * 0.8, x + h * 0.2, base - h * 0.72, x, base - h * 0.7);
    cairo_close_path(cr);
    linear(cr, x, 0, x + h * 0.48, 0,
           {{0.0, mix(c, rgb(0, 0, 0), 0.2)}, {0.5, c}, {1.0, mix(c, rgb(255, 255, 255), 0.2)}});
    cairo_fill(cr);
    // A small cross on the flag: the treasure mark.
    const double cx = x + h * 0.17, cy = base - h * 0.84, r = h * 0.045;
    stroke_line(cr, {cx - r, cy - r}, {cx + r, cy + r}, h * 0.025, rgb(255, 240, 200));
    stroke_line(cr, {cx - r, cy + r}, {cx + r, cy - r}, h * 0.025, rgb(255, 240, 200));
    cairo_arc(cr, x, base - h, h * 0.03, 0, 2 * kPi);
    source(cr, rgb(255, 214, 90));
    cairo_fill(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

std::vector<Pt> blob(double cx, double cy, double rx, double ry, int n, double wobble, Random& rnd) {
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        const double k = 1.0 + rnd(-wobble, wobble);
        pts.push_back({cx + std::cos(a) * rx * k, cy + std::sin(a) * ry * k});
    }
    return pts;
}

bool island_art(const std::filesystem::path& out) {
    const int W = 800, H = 600;
    Canvas c(W, H, false);
    cairo_t* cr = c.cr;
    Random rnd(11);

    // Lagoon: a disc of shallow water that fades into the card at its rim.
    const double wx = 400, wy = 450, wrx = 392, wry = 142;
    cairo_save(cr);
    cairo_translate(cr, wx, wy);
    cairo_scale(cr, 1.0, wry / wrx);
    cairo_arc(cr, 0, 0, wrx, 0, 2 * kPi);
    radial(cr, 0, -20, 0, wrx,
           {{0.0, rgb(120, 240, 222)},
            {0.45, rgb(62, 214, 200)},
            {0.8, rgb(24, 168, 160)},
            {0.93, rgb(19, 140, 138), 0.8},
            {1.0, rgb(19, 130, 130), 0.0}});
    cairo_fill(cr);
    cairo_restore(cr);
    // Ripples on the water.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 18; ++i) {
        const double a = rnd(0, 2 * kPi);
        const double rr = rnd(0.62, 0.86);
        const double x = wx + std::cos(a) * wrx * rr, y = wy + std::sin(a) * wry * rr;
        const double l = rnd(16, 34);
        cairo_move_to(cr, x - l, y);
        cairo_curve_to(cr, x - l / 2, y - 5, x + l / 2, y - 5, x + l, y);
        cairo_set_line_width(cr, 3.5);
        source(cr, rgb(220, 255, 250), 0.55);
        cairo_stroke(cr);
    }

    // Sand bank with its wet rim and a ring of surf.
    const auto sand = blob(420, 438, 268, 78, 14, 0.07, rnd);
    cairo_set_line_width(cr, 26);
    smooth_closed(cr, sand);
    source(cr, rgb(150, 250, 236), 0.65);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 10);
    smooth_closed(cr, sand);
    source(cr, rgb(255, 255, 255), 0.85);
    cairo_stroke(cr);
    smooth_closed(cr, sand);
    linear(cr, 0, 360, 0, 520,
           {{0.0, rgb(255, 238, 176)}, {0.55, rgb(250, 214, 140)}, {1.0, rgb(214, 160, 96)}});
    cairo_fill(cr);
    // Lit crest of the dune.
    soft(cr, filled([&](cairo_t* m) { ellipse(m, 430, 410, 190, 34); }), 20, rgb(255, 250, 214), 0.8);
    // Grass on the higher ground.
    const auto grass = blob(470, 408, 130, 32, 10, 0.12, rnd);
    smooth_closed(cr, grass);
    linear(cr, 0, 376, 0, 440, {{0.0, rgb(126, 210, 96)}, {1.0, rgb(52, 150, 84)}});
    cairo_fill(cr);
    for (int i = 0; i < 16; ++i) {
        const double x = 360 + i * 15 + rnd(-5, 5), y = 412 + rnd(-14, 14);
        for (int k = -1; k <= 1; ++k) {
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + k * 3, y - 8, x + k * 6, y - 12, x + k * 9, y - 16);
        }
        cairo_set_line_width(cr, 3);
        source(cr, rgb(80, 170, 80));
        cairo_stroke(cr);
    }

    // Rocks at the water's edge.
    for (const auto& r : {Pt{664, 456}, Pt{700, 470}, Pt{176, 470}}) {
        const double s = r.x > 680 ? 0.7 : 1.0;
        const auto rock = blob(r.x, r.y, 40 * s, 26 * s, 8, 0.15, rnd);
        smooth_closed(cr, rock);
        linear(cr, r.x - 30, r.y - 26, r.x + 20, r.y + 20,
               {{0.0, rgb(170, 182, 186)}, {1.0, rgb(80, 96, 108)}});
        cairo_fill(cr);
    }

    // Palms: tall one leaning left, a second leaning right, a small one at the back.
    palm(cr, {560, 420}, {610, 210}, 40, 0.8);
    palm(cr, {480, 420}, {400, 120}, 40, 1.0);
    palm(cr, {300, 450}, {250, 300}, 6, 0.65);

    chest(cr, 352, 470, 1.0);
    pennant(cr, 620, 462, 150, rgb(228, 64, 58));

    // Glints on the water catch the sun.
    for (const auto& p : {Pt{120, 520}, Pt{690, 540}, Pt{260, 560}}) {
        const double r = 10;
        cairo_move_to(cr, p.x, p.y - r);
        cairo_curve_to(cr, p.x, p.y, p.x, p.y, p.x + r, p.y);
        cairo_curve_to(cr, p.x, p.y, p.x, p.y, p.x, p.y + r);
        cairo_curve_to(cr, p.x, p.y, p.x, p.y, p.x - r, p.y);
        cairo_curve_to(cr, p.x, p.y, p.x, p.y, p.x, p.y - r);
        source(cr, rgb(255, 255, 255), 0.9);
        cairo_fill(cr);
    }

    return c.save_with_copies(out, "IslandQuestArt");
}

// ---------------------------------------------------------------------------------------------------------
// Icons

// A glossy rounded tile: vertical gradient, a soft sheen on the upper half and a light rim.
void tile(cairo_t* cr, double size, Rgb top, Rgb bottom) {
    const double r = size * 0.225;
    squircle(cr, 0, 0, size, r);
    linear(cr, 0, 0, 0, size, {{0.0, top}, {1.0, bottom}});
    cairo_fill(cr);
    cairo_save(cr);
    squircle(cr, 0, 0, size, r);
    cairo_clip(cr);
    ellipse(cr, size * 0.5, -size * 0.1, size * 0.85, size * 0.55);
    linear(cr, 0, 0, 0, size * 0.45, {{0.0, rgb(255, 255, 255), 0.3}, {1.0, rgb(255, 255, 255), 0.0}});
    cairo_fill(cr);
    cairo_restore(cr);
    const double inset = size * 0.012;
    squircle(cr, inset, inset, size - 2 * inset, r - inset);
    cairo_set_line_width(cr, size * 0.024);
    linear(cr, 0, 0, 0, size,
           {{0.0, rgb(255, 255, 255), 0.55}, {0.5, rgb(255, 255, 255), 0.08}, {1.0, rgb(0, 0, 0), 0.18}});
    cairo_stroke(cr);
}

bool skiing_icon(const std::filesystem::path& out) {
    const int S = 128;
    Canvas c(S, S, false);
    cairo_t* cr = c.cr;
    tile(cr, S, rgb(64, 150, 236), rgb(22, 67, 152));
    const Rgb white = rgb(255, 255, 255);

    auto glyph = [&](cairo_t* g, Rgb col) {
        stroke_line(g, {28, 70}, {28, 22}, 5, col);  // gate pole
        // Skis: one bold line down the slope with an upturned tip.
        cairo_set_line_cap(g, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(g, 30, 86);
        cairo_line_to(g, 100, 106);
        cairo_curve_to(g, 106, 108, 111, 106, 113, 99);
        cairo_set_line_width(g, 8);
        source(g, col);
        cairo_stroke(g);
        // Skier in a tuck, facing downhill to the right, poles swept back under the arms.
        cairo_arc(g, 88, 36, 11, 0, 2 * kPi);
        source(g, col);
        cairo_fill(g);
        stroke_line(g, {98, 68}, {42, 52}, 4.5, col);
        limb(g, {{80, 52}, {56, 66}}, 19, col, col);
        limb(g, {{56, 66}, {80, 76}, {66, 94}}, 13, col, col);
        limb(g, {{78, 54}, {92, 62}, {100, 68}}, 9, col, col);
    };
    soft(
        cr, [&](cairo_t* m) { glyph(m, rgb(0, 0, 0)); }, 6, rgb(10, 30, 90), 0.45, 0, 3);
    glyph(cr, white);
    // The gate flag in race red reads even at small sizes.
    poly(cr, {{30, 22}, {58, 31}, {30, 42}});
    linear(cr, 30, 0, 58, 0, {{0.0, rgb(226, 48, 56)}, {1.0, rgb(255, 104, 84)}});
    cairo_fill(cr);
    // Snow kicked up behind the tails.
    for (const auto& p : {Pt{20, 80}, Pt{14, 72}, Pt{24, 70}}) {
        cairo_arc(cr, p.x, p.y, p.x < 18 ? 3.0 : 4.0, 0, 2 * kPi);
        source(cr, white, 0.9);
        cairo_fill(cr);
    }
    return c.save_with_copies(out, "SkiingRaceIcon");
}

bool island_icon(const std::filesystem::path& out) {
    const int S = 128;
    Canvas c(S, S, false);
    cairo_t* cr = c.cr;
    tile(cr, S, rgb(40, 196, 176), rgb(12, 76, 84));
    // Sun behind the palm.
    radial(cr, 38, 40, 0, 26,
           {{0.0, rgb(255, 246, 190)}, {0.6, rgb(255, 226, 130)}, {1.0, rgb(255, 226, 130), 0.0}});
    cairo_paint(cr);
    cairo_arc(cr, 38, 40, 13, 0, 2 * kPi);
    source(cr, rgb(255, 236, 150));
    cairo_fill(cr);

    cairo_save(cr);
    squircle(cr, 0, 0, S, S * 0.225);
    cairo_clip(cr);
    // Sea band with a bright crest.
    cairo_move_to(cr, 0, 96);
    for (int i = 0; i < 4; ++i) cairo_curve_to(cr, i * 32 + 8, 90, i * 32 + 24, 90, i * 32 + 32, 96);
    cairo_line_to(cr, S, S);
    cairo_line_to(cr, 0, S);
    cairo_close_path(cr);
    linear(cr, 0, 90, 0, S, {{0.0, rgb(90, 226, 214)}, {1.0, rgb(18, 130, 134)}});
    cairo_fill(cr);
    cairo_restore(cr);
    // Sand mound with a drop shadow onto the water.
    soft(cr, filled([](cairo_t* m) { ellipse(m, 66, 98, 44, 14); }), 6, rgb(8, 60, 70), 0.4, 0, 3);
    cairo_move_to(cr, 20, 100);
    cairo_curve_to(cr, 30, 78, 100, 76, 112, 100);
    cairo_curve_to(cr, 90, 106, 40, 106, 20, 100);
    cairo_close_path(cr);
    linear(cr, 0, 80, 0, 104, {{0.0, rgb(255, 236, 170)}, {1.0, rgb(236, 176, 96)}});
    cairo_fill(cr);
    cairo_move_to(cr, 18, 101);
    cairo_curve_to(cr, 40, 108, 92, 108, 114, 101);
    cairo_set_line_width(cr, 3.5);
    source(cr, rgb(255, 255, 255), 0.95);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);

    // Palm: trunk and a bold crown.
    const Pt crown{76, 36};
    auto palm_glyph = [&](cairo_t* g, bool shadow) {
        if (shadow) {
            cairo_set_line_cap(g, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(g, 60, 90);
            cairo_curve_to(g, 62, 70, 66, 52, crown.x, crown.y);
            cairo_set_line_width(g, 9);
            cairo_stroke(g);
        } else {
            palm_trunk(g, {58, 90}, crown, -2, 11, 7);
        }
        const Rgb lit = shadow ? rgb(0, 0, 0) : rgb(140, 228, 96),
                  shade = shadow ? rgb(0, 0, 0) : rgb(30, 138, 76);
        frond(g, crown, -kPi * 0.9, 40, 9, 0.7, lit, shade, 0);
        frond(g, crown, -kPi * 0.08, 42, 9, 0.75, lit, shade, 0);
        frond(g, crown, -kPi * 0.62, 34, 8, 0.45, lit, shade, 0);
        frond(g, crown, -kPi * 0.36, 34, 8, 0.5, lit, shade, 0);
        frond(g, crown, kPi * 0.82, 30, 8, 0.7, lit, shade, 0);
        frond(g, crown, kPi * 0.2, 30, 8, 0.7, lit, shade, 0);
    };
    soft(
        cr, [&](cairo_t* m) { palm_glyph(m, true); }, 5, rgb(6, 50, 56), 0.45, 0, 3);
    palm_glyph(cr, false);
    cairo_arc(cr, crown.x - 3, crown.y + 6, 4.5, 0, 2 * kPi);
    cairo_arc(cr, crown.x + 5, crown.y + 5, 4.5, 0, 2 * kPi);
    source(cr, rgb(120, 72, 40));
    cairo_fill(cr);
    return c.save_with_copies(out, "IslandQuestIcon");
}

bool app_icon(const std::filesystem::path& out) {
    const int S = 256;
    Canvas c(S, S, true);
    cairo_t* cr = c.cr;
    // Warm evening gradient, full bleed: the views round the corners.
    linear(cr, 0, 0, 0, S, {{0.0, rgb(255, 198, 108)}, {0.5, rgb(244, 124, 78)}, {1.0, rgb(176, 58, 92)}});
    cairo_paint(cr);
    // Soft sunburst from behind the crest.
    cairo_save(cr);
    cairo_translate(cr, 128, 120);
    for (int i = 0; i < 16; ++i) {
        cairo_move_to(cr, 0, 0);
        cairo_arc(cr, 0, 0, 260, i * 2 * kPi / 16, (i + 0.5) * 2 * kPi / 16);
        cairo_close_path(cr);
    }
    radial(cr, 0, 0, 20, 200, {{0.0, rgb(255, 246, 210), 0.35}, {1.0, rgb(255, 246, 210), 0.0}});
    cairo_fill(cr);
    cairo_restore(cr);
    radial(cr, 128, 120, 0, 130, {{0.0, rgb(255, 240, 190), 0.55}, {1.0, rgb(255, 240, 190), 0.0}});
    cairo_paint(cr);

    // The crest: a shield whose top is a house gable, with a chimney.
    auto crest = [](cairo_t* g, double grow) {
        cairo_move_to(g, 128, 34 - grow * 1.3);
        cairo_line_to(g, 206 + grow, 92 - grow * 0.3);
        cairo_line_to(g, 206 + grow, 138);
        cairo_curve_to(g, 206 + grow, 184 + grow * 0.5, 170, 212 + grow * 0.4, 128, 230 + grow);
        cairo_curve_to(g, 86, 212 + grow * 0.4, 50 - grow, 184 + grow * 0.5, 50 - grow, 138);
        cairo_line_to(g, 50 - grow, 92 - grow * 0.3);
        cairo_close_path(g);
    };
    auto chimney = [](cairo_t* g, double grow) {
        round_rect(g, 160 - grow, 50 - grow, 20 + 2 * grow, 40 + grow, 2 + grow);
    };
    soft(cr, filled([&](cairo_t* m) {
             crest(m, 8);
             chimney(m, 8);
         }),
         14, rgb(90, 20, 40), 0.5, 0, 8);
    const auto gold = [&](double y0, double y1) {
        linear(cr, 0, y0, 0, y1,
               {{0.0, rgb(255, 244, 192)}, {0.5, rgb(255, 214, 110)}, {1.0, rgb(214, 150, 56)}});
    };
    // Smoke curling from the chimney: the house is lived in.
    for (const auto& p : {Pt{172, 34}, Pt{184, 20}, Pt{200, 12}}) {
        const double r = 6 + (p.y < 30 ? (34 - p.y) * 0.35 : 0);
        cairo_arc(cr, p.x, p.y, r, 0, 2 * kPi);
        source(cr, rgb(255, 250, 235), 0.75 - (34 - p.y) * 0.015);
        cairo_fill(cr);
    }
    chimney(cr, 7);
    gold(42, 90);
    cairo_fill(cr);
    chimney(cr, 0);
    linear(cr, 0, 50, 0, 90, {{0.0, rgb(80, 120, 190)}, {1.0, rgb(30, 52, 100)}});
    cairo_fill(cr);
    crest(cr, 9);
    gold(24, 240);
    cairo_fill(cr);
    crest(cr, 0);
    radial(cr, 110, 80, 10, 180, {{0.0, rgb(64, 112, 182)}, {0.6, rgb(36, 66, 124)}, {1.0, rgb(23, 41, 77)}});
    cairo_fill(cr);
    // Inner gilt line.
    cairo_save(cr);
    cairo_translate(cr, 128, 132);
    cairo_scale(cr, 0.88, 0.88);
    cairo_translate(cr, -128, -132);
    crest(cr, 0);
    cairo_restore(cr);
    cairo_set_line_width(cr, 2.5);
    source(cr, rgb(255, 226, 150), 0.55);
    cairo_stroke(cr);

    // The V, bevelled: dark drop, gold face, lighter left facets.
    auto vee = [](cairo_t* g) {
        poly(g, {{78, 96}, {114, 96}, {128, 148}, {142, 96}, {178, 96}, {144, 196}, {112, 196}});
    };
    cairo_save(cr);
    cairo_translate(cr, 0, 5);
    vee(cr);
    source(cr, rgb(12, 20, 44), 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
    vee(cr);
    gold(96, 196);
    cairo_fill(cr);
    poly(cr, {{78, 96}, {114, 96}, {128, 148}, {128, 196}, {112, 196}});
    source(cr, rgb(255, 255, 255), 0.28);
    cairo_fill(cr);
    vee(cr);
    cairo_set_line_width(cr, 2);
    source(cr, rgb(140, 84, 24), 0.7);
    cairo_stroke(cr);
    // Warm lit window in the gable.
    cairo_arc(cr, 128, 72, 11, 0, 2 * kPi);
    radial(cr, 128, 72, 0, 11, {{0.0, rgb(255, 250, 220)}, {1.0, rgb(255, 196, 90)}});
    cairo_fill(cr);
    // Sparkle on the rim.
    const Pt sp{196, 152};
    for (double r : {13.0}) {
        cairo_move_to(cr, sp.x, sp.y - r);
        cairo_curve_to(cr, sp.x, sp.y, sp.x, sp.y, sp.x + r * 0.7, sp.y);
        cairo_curve_to(cr, sp.x, sp.y, sp.x, sp.y, sp.x, sp.y + r);
        cairo_curve_to(cr, sp.x, sp.y, sp.x, sp.y, sp.x - r * 0.7, sp.y);
        cairo_curve_to(cr, sp.x, sp.y, sp.x, sp.y, sp.x, sp.y - r);
        source(cr, rgb(255, 255, 240));
        cairo_fill(cr);
    }
    return c.save_with_copies(out, "VelmoriaAppIcon");
}

// ---------------------------------------------------------------------------------------------------------
// Houses under restoration

const Rgb kWarm = rgb(255, 229, 160);

// Evening sky in the card's blues with a warm glow low behind the house, and a grassy knoll.
void evening_scene(cairo_t* cr, double W, double H, Random& rnd, bool stars) {
    linear(cr, 0, 0, 0, H * 0.78,
           {{0.0, rgb(15, 56, 76)},
            {0.45, rgb(36, 87, 122)},
            {0.8, rgb(92, 132, 150)},
            {1.0, rgb(236, 190, 140)}});
    cairo_paint(cr);
    radial(
        cr, W * 0.55, H * 0.66, 0, W * 0.62,
        {{0.0, rgb(255, 214, 150), 0.75}, {0.45, rgb(255, 190, 130), 0.25}, {1.0, rgb(255, 190, 130), 0.0}});
    cairo_paint(cr);
    if (stars) {
        for (int i = 0; i < 40; ++i) {
            const double x = rnd(0, W), y = rnd(0, H * 0.4), r = rnd(0.8, 2.4);
            cairo_arc(cr, x, y, r, 0, 2 * kPi);
            source(cr, rgb(255, 250, 230), rnd(0.3, 0.8) * (1.0 - y / (H * 0.45)));
            cairo_fill(cr);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const double cx = rnd(0, W), cy = rnd(H * 0.12, H * 0.4);
        const double rx = rnd(90, 160), ry = rnd(14, 24);
        soft(cr, filled([&](cairo_t* m) { ellipse(m, cx, cy, rx, ry); }), 16, rgb(255, 220, 190), 0.22);
    }
    // Distant hills.
    cairo_move_to(cr, 0, H * 0.7);
    cairo_curve_to(cr, W * 0.2, H * 0.64, W * 0.35, H * 0.66, W * 0.5, H * 0.69);
    cairo_curve_to(cr, W * 0.7, H * 0.62, W * 0.85, H * 0.65, W, H * 0.68);
    cairo_line_to(cr, W, H);
    cairo_line_to(cr, 0, H);
    cairo_close_path(cr);
    linear(cr, 0, H * 0.62, 0, H * 0.76, {{0.0, rgb(62, 108, 120)}, {1.0, rgb(40, 84, 100)}});
    cairo_fill(cr);
    // The knoll the house stands on.
    cairo_move_to(cr, 0, H * 0.79);
    cairo_curve_to(cr, W * 0.25, H * 0.72, W * 0.75, H * 0.72, W, H * 0.78);
    cairo_line_to(cr, W, H);
    cairo_line_to(cr, 0, H);
    cairo_close_path(cr);
    linear(cr, 0, H * 0.72, 0, H,
           {{0.0, rgb(108, 168, 96)}, {0.35, rgb(64, 132, 84)}, {1.0, rgb(28, 84, 70)}});
    cairo_fill(cr);
    cairo_move_to(cr, 0, H * 0.79);
    cairo_curve_to(cr, W * 0.25, H * 0.72, W * 0.75, H * 0.72, W, H * 0.78);
    cairo_set_line_width(cr, 3);
    source(cr, rgb(190, 230, 150), 0.7);
    cairo_stroke(cr);
}

// A sawn board along a line: lit top face, darker edge, grain and end cut.
void plank(cairo_t* cr, Pt a, Pt b, double thick, Rgb wood = rgb(214, 160, 100)) {
    const double ang = std::atan2(b.y - a.y, b.x - a.x);
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    cairo_save(cr);
    cairo_translate(cr, a.x, a.y);
    cairo_rotate(cr, ang);
    cairo_rectangle(cr, 0, -thick / 2, len, thick);
    linear(
        cr, 0, -thick / 2, 0, thick / 2,
        {{0.0, mix(wood, rgb(255, 240, 210), 0.35)}, {0.35, wood}, {1.0, mix(wood, rgb(70, 30, 10), 0.4)}});
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.4);
    source(cr, mix(wood, rgb(90, 40, 10), 0.35), 0.6);
    line(cr, len * 0.1, -thick * 0.1, len * 0.45, -thick * 0.12);
    line(cr, len * 0.55, thick * 0.15, len * 0.9, thick * 0.12);
    cairo_stroke(cr);
    cairo_rectangle(cr, len - 3, -thick / 2, 3, thick);
    source(cr, mix(wood, rgb(255, 230, 190), 0.3));
    cairo_fill(cr);
    cairo_restore(cr);
}

// A scaffold tube: steel blue with a bright rim down one side.
void tube(cairo_t* cr, Pt a, Pt b, double w) {
    stroke_line(cr, a, b, w, rgb(70, 92, 112));
    const double ang = std::atan2(b.y - a.y, b.x - a.x);
    const double ox = -std::sin(ang) * w * 0.22, oy = std::cos(ang) * w * 0.22;
    stroke_line(cr, {a.x - ox, a.y - oy}, {b.x - ox, b.y - oy}, w * 0.3, rgb(176, 198, 214));
}

void clamp_at(cairo_t* cr, Pt p, double w) {
    round_rect(cr, p.x - w, p.y - w, 2 * w, 2 * w, w * 0.4);
    source(cr, rgb(230, 170, 60));
    cairo_fill(cr);
}

void ladder(cairo_t* cr, Pt foot, Pt top, double width) {
    const double ang = std::atan2(top.y - foot.y, top.x - foot.x);
    const double len = std::hypot(top.x - foot.x, top.y - foot.y);
    cairo_save(cr);
    cairo_translate(cr, foot.x, foot.y);
    cairo_rotate(cr, ang);
    const Rgb wood = rgb(196, 130, 70);
    for (double k = 18; k < len - 8; k += 30) {
        cairo_rectangle(cr, k, -width / 2, 7, width);
        source(cr, mix(wood, rgb(60, 30, 10), 0.2));
        cairo_fill(cr);
    }
    for (double side : {-1.0, 1.0}) {
        cairo_rectangle(cr, 0, side * width / 2 - 5, len, 10);
        linear(cr, 0, side * width / 2 - 5, 0, side * width / 2 + 5,
               {{0.0, mix(wood, rgb(255, 240, 200), 0.3)}, {1.0, mix(wood, rgb(60, 30, 10), 0.3)}});
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A window with a warm lit interior, cross bars, sill and optional shutters.
void window(cairo_t* cr, double x, double y, double w, double h, bool arched, bool shutters, Rgb frame) {
    auto opening = [&](cairo_t* g) {
        if (arched) {
            cairo_move_to(g, x, y + h);
            cairo_line_to(g, x, y + w / 2);
            cairo_arc(g, x + w / 2, y + w / 2, w / 2, kPi, 2 * kPi);
            cairo_line_to(g, x + w, y + h);
            cairo_close_path(g);
        } else {
            cairo_rectangle(g, x, y, w, h);
        }
    };
    soft(cr, filled(opening), 22, kWarm, 0.55);
    if (shutters) {
        for (double sx : {x - w * 0.45 - 4, x + w + 4}) {
            round_rect(cr, sx, y - 2, w * 0.45, h + 4, 3);
            linear(cr, sx, 0, sx + w * 0.45, 0, {{0.0, rgb(64, 122, 140)}, {1.0, rgb(44, 96, 116)}});
            cairo_fill(cr);
            for (double ly = y + 8; ly < y + h - 4; ly += 10) {
                cairo_rectangle(cr, sx + 4, ly, w * 0.45 - 8, 2.5);
                source(cr, rgb(30, 70, 88), 0.6);
                cairo_fill(cr);
            }
        }
    }
    opening(cr);
    source(cr, frame);
    cairo_set_line_width(cr, 14);
    cairo_stroke_preserve(cr);
    radial(cr, x + w / 2, y + h * 0.65, 0, h,
           {{0.0, rgb(255, 244, 200)}, {0.5, kWarm}, {1.0, rgb(240, 170, 90)}});
    cairo_fill(cr);
    source(cr, frame);
    cairo_rectangle(cr, x + w / 2 - 3, y, 6, h);
    cairo_rectangle(cr, x, y + h * 0.55 - 3, w, 6);
    cairo_fill(cr);
    round_rect(cr, x - 10, y + h + 2, w + 20, 10, 3);
    source(cr, mix(frame, rgb(0, 0, 0), 0.1));
    cairo_fill(cr);
}

// Rows of overlapping round-ended roof tiles inside the current clip.
void tiles(cairo_t* cr, double x0, double x1, double y0, double y1, double tw, double th, Rgb c) {
    int row = 0;
    for (double y = y0; y < y1; y += th, ++row) {
        const double off = (row % 2) ? tw / 2 : 0;
        for (double x = x0 - tw + off; x < x1 + tw; x += tw) {
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + tw, y);
            cairo_line_to(cr, x + tw, y + th * 0.6);
            cairo_arc(cr, x + tw / 2, y + th * 0.6, tw / 2, 0, kPi);
            cairo_close_path(cr);
            linear(cr, 0, y, 0, y + th * 1.1,
                   {{0.0, mix(c, rgb(60, 20, 20), 0.35)}, {0.5, c}, {1.0, mix(c, rgb(255, 220, 190), 0.25)}});
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1.5);
            source(cr, mix(c, rgb(40, 10, 10), 0.5), 0.6);
            cairo_stroke(cr);
        }
    }
}

void bucket(cairo_t* cr, double x, double y, double s, Rgb c) {
    cairo_move_to(cr, x - 18 * s, y - 34 * s);
    cairo_line_to(cr, x + 18 * s, y - 34 * s);
    cairo_line_to(cr, x + 14 * s, y);
    cairo_line_to(cr, x - 14 * s, y);
    cairo_close_path(cr);
    linear(cr, x - 18 * s, 0, x + 18 * s, 0,
           {{0.0, mix(c, rgb(255, 255, 255), 0.3)}, {0.5, c}, {1.0, mix(c, rgb(0, 0, 0), 0.3)}});
    cairo_fill(cr);
    ellipse(cr, x, y - 34 * s, 18 * s, 5 * s);
    source(cr, rgb(250, 246, 236));
    cairo_fill(cr);
    cairo_arc(cr, x, y - 34 * s, 16 * s, kPi, 2 * kPi);
    cairo_set_line_width(cr, 2.5 * s);
    source(cr, rgb(60, 66, 80));
    cairo_stroke(cr);
}

void plank_pile(cairo_t* cr, double x, double y, double len) {
    soft(cr, filled([&](cairo_t* m) { ellipse(m, x + len / 2, y + 6, len * 0.6, 12); }), 10, rgb(10, 40, 40),
         0.4);
    plank(cr, {x, y}, {x + len, y}, 16, rgb(196, 140, 84));
    plank(cr, {x + 10, y - 14}, {x + len - 6, y - 14}, 16, rgb(220, 166, 104));
    plank(cr, {x + 24, y - 28}, {x + len + 16, y - 32}, 16, rgb(206, 150, 92));
}

void ground_shadow(cairo_t* cr, double cx, double cy, double rx) {
    soft(cr, filled([&](cairo_t* m) { ellipse(m, cx, cy, rx, rx * 0.09); }), 24, rgb(12, 40, 44), 0.45);
}

bool construction146(const std::filesystem::path& out) {
    const int W = 800, H = 800;
    Canvas c(W, H, true);
    cairo_t* cr = c.cr;
    Random rnd(146);
    evening_scene(cr, W, H, rnd, false);
    // Lifted so the house sits at the centre of the frame and survives a crop either way.
    cairo_translate(cr, 0, -42);

    const double gl = 640;  // ground line under the cottage
    ground_shadow(cr, 400, gl + 4, 300);

    // Stone chimney behind the roof.
    round_rect(cr, 262, 266, 52, 130, 4);
    linear(cr, 262, 0, 314, 0, {{0.0, rgb(150, 140, 136)}, {1.0, rgb(104, 96, 100)}});
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) {
        round_rect(cr, 262 + (i % 2) * 14, 270 + i * 20, 26, 16, 4);
        source(cr, rgb(180, 170, 162), 0.6);
        cairo_fill(cr);
    }
    round_rect(cr, 254, 256, 68, 16, 4);
    source(cr, rgb(120, 112, 116));
    cairo_fill(cr);

    // Walls: lime plaster over a stone footing.
    cairo_rectangle(cr, 220, 430, 360, gl - 430);
    linear(cr, 220, 0, 580, 0,
           {{0.0, rgb(248, 232, 200)}, {0.7, rgb(236, 214, 178)}, {1.0, rgb(206, 180, 150)}});
    cairo_fill(cr);
    // Patches where the old plaster fell away.
    for (const auto& p : {Pt{262, 470}, Pt{500, 560}}) {
        const auto patch = blob(p.x, p.y, 34, 22, 9, 0.25, rnd);
        smooth_closed(cr, patch);
        source(cr, rgb(196, 150, 120));
        cairo_fill(cr);
        for (int k = 0; k < 3; ++k) {
            round_rect(cr, p.x - 26 + (k % 2) * 12, p.y - 14 + k * 10, 26, 8, 2);
            source(cr, rgb(168, 110, 86));
            cairo_fill(cr);
        }
    }
    cairo_rectangle(cr, 220, gl - 44, 360, 44);
    source(cr, rgb(128, 122, 124));
    cairo_fill(cr);
    for (int i = 0; i < 12; ++i) {
        round_rect(cr, 222 + i * 30 + (i % 2) * 4, gl - 40 + (i % 3) * 4, 26, 16, 5);
        round_rect(cr, 226 + i * 30, gl - 20, 24, 16, 5);
    }
    source(cr, rgb(164, 158, 158));
    cairo_fill(cr);

    // Arched door with a warm lamp.
    soft(cr, filled([](cairo_t* m) { cairo_arc(m, 400, 520, 50, 0, 2 * kPi); }), 40, kWarm, 0.45);
    cairo_move_to(cr, 360, gl);
    cairo_line_to(cr, 360, 530);
    cairo_arc(cr, 400, 530, 40, kPi, 2 * kPi);
    cairo_line_to(cr, 440, gl);
    cairo_close_path(cr);
    linear(cr, 360, 0, 440, 0, {{0.0, rgb(120, 70, 44)}, {0.5, rgb(156, 92, 54)}, {1.0, rgb(104, 58, 38)}});
    cairo_fill(cr);
    for (double x : {374.0, 392.0, 410.0, 428.0}) {
        cairo_rectangle(cr, x, 520, 2, gl - 520);
        source(cr, rgb(80, 44, 30), 0.6);
        cairo_fill(cr);
    }
    cairo_arc(cr, 428, 590, 5, 0, 2 * kPi);
    source(cr, rgb(255, 210, 100));
    cairo_fill(cr);
    window(cr, 262, 500, 60, 70, false, true, rgb(250, 246, 236));
    window(cr, 478, 500, 60, 70, false, true, rgb(250, 246, 236));

    // Roof: left half newly tiled, right half still open rafters.
    auto roof = [](cairo_t* g) { poly(g, {{186, 440}, {400, 256}, {614, 440}}); };
    roof(cr);
    source(cr, rgb(44, 36, 44));
    cairo_fill(cr);
    cairo_save(cr);
    roof(cr);
    cairo_clip(cr);
    // Attic darkness behind the open part, lit by a lamp inside.
    radial(cr, 470, 400, 0, 160, {{0.0, rgb(120, 84, 60)}, {1.0, rgb(40, 30, 36)}});
    cairo_rectangle(cr, 400, 250, 220, 200);
    cairo_fill(cr);
    for (double x = 420; x < 620; x += 38) plank(cr, {x, 440}, {x - 30, 260}, 12, rgb(176, 118, 70));
    plank(cr, {400, 356}, {620, 356}, 10, rgb(200, 140, 84));
    // Battens where the next tiles will hang.
    for (double y = 300; y < 440; y += 34) plank(cr, {400, y}, {620, y}, 7, rgb(226, 172, 110));
    cairo_rectangle(cr, 150, 240, 250, 210);
    cairo_clip(cr);
    tiles(cr, 150, 402, 262, 440, 30, 22, rgb(198, 84, 58));
    cairo_restore(cr);
    // A few tiles already laid on the right, in a clean edge.
    cairo_save(cr);
    roof(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 400, 396, 150, 50);
    cairo_clip(cr);
    tiles(cr, 400, 560, 396, 446, 30, 22, rgb(210, 96, 64));
    cairo_restore(cr);
    // Eaves boards and ridge.
    plank(cr, {180, 444}, {402, 252}, 16, rgb(236, 226, 212));
    plank(cr, {398, 252}, {620, 444}, 16, rgb(236, 226, 212));
    // Stack of new tiles waiting on the finished side.
    for (int i = 0; i < 4; ++i) {
        round_rect(cr, 300 + i * 3, 356 - i * 7, 44, 9, 3);
        source(cr, i % 2 ? rgb(226, 112, 76) : rgb(190, 80, 56));
        cairo_fill(cr);
    }
    // Scaffold on the right wall.
    const double sx0 = 540, sx1 = 650;
    for (double x : {sx0, sx1}) tube(cr, {x, gl + 6}, {x, 368}, 10);
    tube(cr, {sx0, 530}, {sx1, 530}, 8);
    tube(cr, {sx0, 430}, {sx1, 430}, 8);
    tube(cr, {sx0, gl - 4}, {sx1, 530}, 6);
    tube(cr, {sx0, 530}, {sx1, 430}, 6);
    for (const auto& p : {Pt{sx0, 530}, Pt{sx1, 530}, Pt{sx0, 430}, Pt{sx1, 430}}) clamp_at(cr, p, 7);
    plank(cr, {sx0 - 20, 522}, {sx1 + 24, 522}, 14);
    plank(cr, {sx0 - 24, 422}, {sx1 + 18, 422}, 14);
    bucket(cr, 620, 415, 0.8, rgb(70, 150, 200));
    // A saw horse board and toolbox on the upper deck.
    round_rect(cr, 556, 494, 44, 22, 4);
    source(cr, rgb(214, 64, 56));
    cairo_fill(cr);
    round_rect(cr, 568, 488, 20, 8, 3);
    cairo_set_line_width(cr, 3);
    source(cr, rgb(60, 60, 70));
    cairo_stroke(cr);

    // Ladder against the left wall, up to the roof edge.
    ladder(cr, {150, gl + 6}, {236, 400}, 46);

    plank_pile(cr, 240, gl + 36, 150);
    bucket(cr, 458, gl + 40, 1.0, rgb(250, 196, 70));

    // Grass tufts along the front.
    for (int i = 0; i < 16; ++i) {
        const double x = rnd(80, 720), y = gl + rnd(40, 120);
        for (int k = -1; k <= 1; ++k) {
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + k * 4, y - 8, x + k * 7, y - 12, x + k * 10, y - 18);
        }
        cairo_set_line_width(cr, 3);
        source(cr, rgb(120, 186, 104), 0.6);
        cairo_stroke(cr);
    }
    return c.save_with_copies(out, "Construction146Art");
}

bool construction157(const std::filesystem::path& out) {
    const int W = 800, H = 800;
    Canvas c(W, H, true);
    cairo_t* cr = c.cr;
    Random rnd(157);
    evening_scene(cr, W, H, rnd, true);
    cairo_translate(cr, 0, -46);

    const double gl = 648;
    const double x0 = 262, x1 = 538;
    ground_shadow(cr, 410, gl + 4, 280);

    // Two chimneys above the mansard.
    for (double cx : {318.0, 470.0}) {
        round_rect(cr, cx, 150, 34, 70, 3);
        linear(cr, cx, 0, cx + 34, 0, {{0.0, rgb(184, 92, 72)}, {1.0, rgb(132, 60, 52)}});
        cairo_fill(cr);
        round_rect(cr, cx - 5, 144, 44, 12, 3);
        source(cr, rgb(236, 226, 212));
        cairo_fill(cr);
    }

    // Facade: terracotta render with white cornices between the storeys.
    cairo_rectangle(cr, x0, 292, x1 - x0, gl - 292);
    linear(cr, x0, 0, x1, 0, {{0.0, rgb(226, 132, 98)}, {0.65, rgb(208, 112, 84)}, {1.0, rgb(170, 86, 70)}});
    cairo_fill(cr);
    // Quoins at the corners.
    for (int i = 0; i < 11; ++i) {
        const double y = 300 + i * 31;
        if (y > gl - 20) break;
        for (double qx : {x0, x1 - 26.0}) {
            cairo_rectangle(cr, qx + ((i % 2) ? 0 : (qx == x0 ? 0 : -10)), y, 26 + ((i % 2) ? 0 : 10), 24);
            source(cr, rgb(244, 214, 184), 0.85);
            cairo_fill(cr);
        }
    }
    for (double y : {470.0}) {
        cairo_rectangle(cr, x0 - 10, y, x1 - x0 + 20, 16);
        linear(cr, 0, y, 0, y + 16, {{0.0, rgb(255, 250, 240)}, {1.0, rgb(210, 200, 190)}});
        cairo_fill(cr);
    }
    // Upper storey: two tall windows and a little balcony.
    window(cr, 300, 356, 58, 90, true, false, rgb(250, 246, 236));
    window(cr, 442, 356, 58, 90, true, false, rgb(250, 246, 236));
    for (double bx : {300.0, 442.0}) {
        cairo_rectangle(cr, bx - 8, 430, 74, 6);
        source(cr, rgb(40, 48, 60));
        cairo_fill(cr);
        for (double k = 0; k <= 64; k += 9) {
            cairo_rectangle(cr, bx - 6 + k, 412, 3, 20);
            cairo_fill(cr);
        }
    }
    // Ground floor: shop window under a striped awning, and a green door.
    window(cr, 296, 534, 96, 74, false, false, rgb(250, 246, 236));
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, 284 + i * 20, 500);
        cairo_line_to(cr, 304 + i * 20, 500);
        cairo_line_to(cr, 306 + i * 20, 526);
        cairo_line_to(cr, 282 + i * 20, 526);
        cairo_close_path(cr);
        source(cr, (i % 2) ? rgb(255, 250, 240) : rgb(250, 196, 70));
        cairo_fill(cr);
        cairo_arc(cr, 294 + i * 20, 526, 12, 0, kPi);
        source(cr, (i % 2) ? rgb(236, 230, 220) : rgb(230, 170, 50));
        cairo_fill(cr);
    }
    round_rect(cr, 430, 528, 74, gl - 528 + 8, 6);
    source(cr, rgb(250, 246, 236));
    cairo_fill(cr);
    cairo_rectangle(cr, 438, 536, 58, gl - 536);
    linear(cr, 438, 0, 496, 0, {{0.0, rgb(40, 112, 100)}, {0.5, rgb(56, 140, 120)}, {1.0, rgb(30, 90, 84)}});
    cairo_fill(cr);
    for (double py : {546.0, 600.0}) {
        round_rect(cr, 446, py, 42, 42, 4);
        source(cr, rgb(24, 80, 74), 0.6);
        cairo_fill(cr);
    }
    cairo_arc(cr, 486, 596, 4, 0, 2 * kPi);
    source(cr, rgb(255, 210, 100));
    cairo_fill(cr);
    // Steps.
    cairo_rectangle(cr, 424, gl - 6, 86, 12);
    source(cr, rgb(170, 164, 166));
    cairo_fill(cr);

    // Mansard roof: slate on the left, bare battens and a tarp on the right.
    auto roof = [](cairo_t* g) { poly(g, {{244, 300}, {296, 200}, {504, 200}, {556, 300}}); };
    roof(cr);
    source(cr, rgb(40, 34, 44));
    cairo_fill(cr);
    cairo_save(cr);
    roof(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 230, 190, 196, 120);
    cairo_clip(cr);
    tiles(cr, 230, 430, 200, 300, 24, 18, rgb(70, 96, 128));
    cairo_restore(cr);
    cairo_save(cr);
    roof(cr);
    cairo_clip(cr);
    radial(cr, 480, 260, 0, 120, {{0.0, rgb(110, 80, 60)}, {1.0, rgb(40, 30, 38)}});
    cairo_rectangle(cr, 426, 190, 140, 120);
    cairo_fill(cr);
    for (double y = 214; y < 300; y += 22) plank(cr, {426, y}, {560, y}, 7, rgb(226, 172, 110));
    cairo_restore(cr);
    // Dormer in the middle of the roof.
    poly(cr, {{372, 232}, {400, 206}, {428, 232}});
    source(cr, rgb(236, 226, 212));
    cairo_fill(cr);
    cairo_rectangle(cr, 376, 232, 48, 52);
    source(cr, rgb(236, 226, 212));
    cairo_fill(cr);
    window(cr, 384, 240, 32, 38, true, false, rgb(236, 226, 212));
    // Blue tarp tied over part of the open roof.
    cairo_move_to(cr, 470, 198);
    cairo_curve_to(cr, 500, 194, 520, 200, 540, 214);
    cairo_line_to(cr, 566, 300);
    cairo_curve_to(cr, 540, 290, 520, 310, 500, 296);
    cairo_curve_to(cr, 490, 260, 478, 230, 470, 198);
    cairo_close_path(cr);
    linear(cr, 470, 0, 566, 0,
           {{0.0, rgb(60, 150, 220)}, {0.5, rgb(90, 180, 240)}, {1.0, rgb(40, 120, 196)}});
    cairo_fill(cr);
    cairo_move_to(cr, 486, 204);
    cairo_curve_to(cr, 500, 240, 514, 270, 520, 300);
    cairo_set_line_width(cr, 3);
    source(cr, rgb(30, 100, 170), 0.6);
    cairo_stroke(cr);
    // Cornice at the roof line.
    cairo_rectangle(cr, x0 - 22, 292, x1 - x0 + 44, 14);
    linear(cr, 0, 292, 0, 306, {{0.0, rgb(255, 250, 240)}, {1.0, rgb(200, 190, 182)}});
    cairo_fill(cr);

    // Scaffold over the right half of the front, three decks.
    const double sa = 440, sb = 604;
    for (double x : {sa, sb}) tube(cr, {x, gl + 8}, {x, 250}, 10);
    for (double y : {556.0, 452.0, 334.0}) {
        tube(cr, {sa - 6, y}, {sb + 6, y}, 8);
        clamp_at(cr, {sa, y}, 7);
        clamp_at(cr, {sb, y}, 7);
    }
    tube(cr, {sb, gl}, {sa + 40, 556}, 6);
    tube(cr, {sa + 40, 556}, {sb, 452}, 6);
    tube(cr, {sb, 452}, {sa + 40, 334}, 6);
    plank(cr, {sa - 18, 548}, {sb + 20, 548}, 14);
    plank(cr, {sa - 14, 444}, {sb + 18, 444}, 14);
    plank(cr, {sa - 20, 326}, {sb + 16, 326}, 14);
    // Mesh on the middle deck, catching the light.
    cairo_rectangle(cr, sa + 64, 452, sb - sa - 64, 96);
    source(cr, rgb(90, 200, 150), 0.35);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.2);
    source(cr, rgb(200, 255, 220), 0.35);
    for (double k = sa + 70; k < sb; k += 10) line(cr, k, 452, k, 548);
    cairo_stroke(cr);
    // Hoist arm at the top with a rope and a bucket of mortar.
    tube(cr, {sb, 252}, {sb + 70, 252}, 8);
    cairo_arc(cr, sb + 62, 262, 9, 0, 2 * kPi);
    source(cr, rgb(230, 170, 60));
    cairo_fill(cr);
    stroke_line(cr, {sb + 70, 262}, {sb + 70, 400}, 2.5, rgb(230, 214, 180));
    bucket(cr, sb + 70, 436, 0.9, rgb(230, 96, 70));
    // Ladder between the lower decks.
    ladder(cr, {sa + 58, 548}, {sa + 74, 444}, 34);
    ladder(cr, {sa + 26, 444}, {sa + 40, 326}, 34);

    // Building materials on the ground.
    plank_pile(cr, 150, gl + 40, 150);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3 - i; ++k) {
            round_rect(cr, 580 + k * 34 + i * 17, gl + 44 - i * 18 - 18, 32, 18, 3);
            linear(cr, 0, gl + 26 - i * 18, 0, gl + 44 - i * 18,
                   {{0.0, rgb(214, 116, 84)}, {1.0, rgb(160, 76, 60)}});
            cairo_fill(cr);
        }
    }
    bucket(cr, 356, gl + 46, 0.9, rgb(250, 196, 70));
    return c.save_with_copies(out, "Construction157Art");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output-directory>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    bool ok = true;
    ok = skiing_art(out) && ok;
    ok = island_art(out) && ok;
    ok = skiing_icon(out) && ok;
    ok = island_icon(out) && ok;
    ok = app_icon(out) && ok;
    ok = construction146(out) && ok;
    ok = construction157(out) && ok;
    return ok ? 0 : 1;
}
