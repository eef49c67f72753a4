#include "platform/ui/paint/glyph_compositor.hpp"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

// What follows repeats, step by step, what cairo 1.16 does for cairo_show_glyphs on an image surface with
// the OVER operator and a solid source (cairo-gstate.c, cairo-composite-rectangles.c, cairo-scaled-font.c,
// cairo-traps-compositor.c and cairo-image-compositor.c): glyph positions taken to the device the same way,
// far-off glyphs dropped by the same margin, the same test for overlapping glyphs choosing between one
// mask and glyph-by-glyph drawing, positions rounded the same way, and the pixman calls that cairo's
// pixman_composite_glyphs makes. The masks are cairo's own: each is drawn once per process by cairo into an
// alpha image that every thread composites from.

namespace ui {

namespace {

// cairo's 24.8 fixed point, converted as cairo converts it.
using Fixed = std::int32_t;

Fixed fixedFromDouble(double d) {
    const double magic = static_cast<double>(1LL << (52 - 8)) * 1.5;
    const double shifted = d + magic;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<Fixed>(static_cast<std::uint32_t>(bits & 0xffffffffu));
}

int fixedFloor(Fixed f) {
    return f >> 8;
}
int fixedCeil(Fixed f) {
    return f > 0 ? ((f - 1) >> 8) + 1 : -((-f) >> 8);
}

// cairo rounds glyph positions half-way cases up.
int roundPosition(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

bool intersect(Rect& a, const Rect& b) {
    const int x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
    const int x2 = std::min(a.x + a.width, b.x + b.width), y2 = std::min(a.y + a.height, b.y + b.height);
    if (x2 <= x1 || y2 <= y1) {
        a = {};
        return false;
    }
    a = {x1, y1, x2 - x1, y2 - y1};
    return true;
}

// One glyph of one font: its box as cairo keeps it (device space from the glyph's origin), and whether it
// has any pixels to draw.
struct GlyphMetrics {
    Fixed x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool inked = false;
    bool drawable = true;  // false: its mask did not fit where it was expected; such runs go to cairo
};

struct FontKey {
    cairo_font_face_t* face;
    double xx, yx, xy, yy;
    unsigned long options;
    bool operator==(const FontKey& o) const {
        return face == o.face && xx == o.xx && yx == o.yx && xy == o.xy && yy == o.yy && options == o.options;
    }
};

struct FontKeyHash {
    std::size_t operator()(const FontKey& k) const {
        std::size_t h = std::hash<const void*>()(k.face);
        for (double v : {k.xx, k.yx, k.xy, k.yy}) h = h * 1000003u ^ std::hash<double>()(v);
        return h * 1000003u ^ k.options;
    }
};

// A face at one device scale, with the options the target merges in.
struct SharedFont;
struct SharedGlyph;

struct FontEntry {
    SharedFont* shared = nullptr;  // its glyphs and its cairo font as every thread sees them
    // The glyphs this thread has met, as the process shares them: found here without the font's lock.
    std::unordered_map<std::uint32_t, const SharedGlyph*> glyphs;
};

// A glyph of a run at its place: the mask's top-left corner on the target.
struct PlacedMask {
    int x, y;
    const SharedGlyph* glyph;
};

// Everything one thread keeps: the fonts it met. The masks are shared; pixman's glyph cache, which each
// thread would need its own of (compositing from it moves its glyphs in a list), copied them all again.
// Forgotten whenever the table has let fonts go (`generation` moved on).
struct ThreadGlyphs {
    std::uint64_t generation = 0;
    std::unordered_map<FontKey, FontEntry, FontKeyHash> fonts;
    std::vector<PlacedMask> run;
};

// A glyph as cairo measured and drew it, once for the whole process: cairo keeps one scaled font for all
// threads behind one lock, and threads that each had their glyphs drawn waited there for one another.
struct SharedGlyph {
    GlyphMetrics metrics;
    int left = 0, top = 0;  // the mask's corner from the glyph's origin, in device pixels
    int width = 0, height = 0, rowBytes = 0;
    std::vector<std::uint32_t> bits;  // its A8 pixels; none when it drew nothing
    // The pixels as a pixman image, validated before any thread sees it, so that compositing from it only
    // reads it; kept with the glyph.
    pixman_image_t* image = nullptr;
    ~SharedGlyph() {
        if (image != nullptr) pixman_image_unref(image);
    }
};

// The glyphs of one face at one scale, for every thread; locked on their own, so that threads drawing in
// other fonts do not wait.
struct SharedFont {
    std::mutex mutex;
    std::unordered_map<std::uint32_t, SharedGlyph> glyphs;
    cairo_scaled_font_t* font = nullptr;  // face at font matrix = the device scale, identity transform; held
    bool usable = false;
    std::atomic<std::uint64_t> lastUse{0};
};

// The process's cairo scaled fonts and glyph masks. `mutex` is taken wherever cairo may make a scaled font
// (so that one is made and held before any other thread can meet it); fonts and masks are let go only by
// trim(), once no drawing is in progress, so that no release of a scaled font is ever its last but there.
struct FontTable {
    std::mutex mutex;
    std::unordered_map<cairo_scaled_font_t*, std::uint64_t> held;  // each with one reference, by last use
    std::unordered_map<FontKey, std::unique_ptr<SharedFont>, FontKeyHash> shared;
    std::atomic<std::uint64_t> clock{0};
    std::atomic<std::size_t> maskBytes{0};
    std::atomic<std::uint64_t> generation{1};

    // The drawings in progress, and a trim waiting for them to end; a trim holds new drawings back.
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    int drawing = 0;
    bool trimming = false;

    // Under `mutex`.
    void hold(cairo_scaled_font_t* font) {
        auto [it, fresh] = held.try_emplace(font, 0);
        if (fresh) cairo_scaled_font_reference(font);
        it->second = ++clock;
    }
    bool overBounds() {
        std::lock_guard<std::mutex> lock(mutex);
        return held.size() > kMaxHeldFonts || maskBytes > kMaxMaskBytes;
    }
    void trim();
};

FontTable& fontTable() {
    static auto* table = new FontTable;  // never destroyed: threads may draw until the process ends
    return *table;
}

thread_local int scopeDepth = 0;

ThreadGlyphs& threadGlyphs() {
    thread_local ThreadGlyphs glyphs;
    const std::uint64_t now = fontTable().generation.load(std::memory_order_acquire);
    if (glyphs.generation != now) {
        glyphs.fonts.clear();
        glyphs.generation = now;
    }
    return glyphs;
}

// The shared glyphs and cairo font for a key, made on first use. The face is held as long, so that no other
// face can come to its address.
SharedFont* sharedFont(const FontKey& key, const cairo_matrix_t& scale, const cairo_font_options_t* options) {
    FontTable& table = fontTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto [it, fresh] = table.shared.try_emplace(key);
    if (fresh) {
        it->second = std::make_unique<SharedFont>();
        SharedFont& f = *it->second;
        cairo_font_face_reference(key.face);
        cairo_matrix_t identity;
        cairo_matrix_init_identity(&identity);
        f.font = cairo_scaled_font_create(key.face, &scale, &identity, options);
        table.hold(f.font);
        cairo_scaled_font_destroy(f.font);  // the table's reference stays
        if (cairo_scaled_font_status(f.font) == CAIRO_STATUS_SUCCESS &&
            cairo_scaled_font_get_type(f.font) == CAIRO_FONT_TYPE_FT) {
            // Colour glyphs are ARGB images that cairo composites differently; those faces stay with cairo.
            if (FT_Face ft = cairo_ft_scaled_font_lock_face(f.font); ft != nullptr) {
                f.usable = !FT_HAS_COLOR(ft);
                cairo_ft_scaled_font_unlock_face(f.font);
            }
        }
    } else {
        table.held[it->second->font] = ++table.clock;
    }
    return it->second.get();
}

FontEntry* fontEntry(ThreadGlyphs& t, cairo_font_face_t* face, const cairo_matrix_t& scale,
                     const cairo_font_options_t* options) {
    const FontKey key{face, scale.xx, scale.yx, scale.xy, scale.yy, cairo_font_options_hash(options)};
    auto [it, fresh] = t.fonts.try_emplace(key);
    if (fresh) it->second.shared = sharedFont(key, scale, options);
    it->second.shared->lastUse.store(++fontTable().clock, std::memory_order_relaxed);
    return &it->second;
}

// The glyph's box from cairo's metrics. With the font matrix equal to the device scale, cairo's user-space
// extents are its device-space box.
GlyphMetrics measureGlyph(cairo_scaled_font_t* font, std::uint32_t index) {
    cairo_glyph_t one{index, 0, 0};
    cairo_text_extents_t e;
    cairo_scaled_font_glyph_extents(font, &one, 1, &e);
    GlyphMetrics m;
    if (e.width != 0 && e.height != 0) {
        m.x1 = fixedFromDouble(e.x_bearing);
        m.y1 = fixedFromDouble(e.y_bearing);
        m.x2 = fixedFromDouble(e.x_bearing + e.width);
        m.y2 = fixedFromDouble(e.y_bearing + e.height);
        m.inked = true;
    }
    return m;
}

// Has cairo draw the glyph alone onto a clear alpha image, a margin around its box, and keeps the pixels that
// were drawn. A drawing that touched the margin (the box did not hold the glyph) leaves it undrawable.
void drawMask(cairo_scaled_font_t* font, std::uint32_t index, SharedGlyph& g) {
    GlyphMetrics& m = g.metrics;
    constexpr int kMargin = 2;
    const int left = fixedFloor(m.x1) - kMargin, top = fixedFloor(m.y1) - kMargin;
    const int width = fixedCeil(m.x2) + kMargin - left, height = fixedCeil(m.y2) + kMargin - top;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        m.drawable = false;
        return;
    }
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(scratch);
    FontTable& table = fontTable();
    std::unique_lock<std::mutex> lock(table.mutex);
    cairo_set_scaled_font(cr, font);
    table.hold(cairo_get_scaled_font(cr));
    cairo_glyph_t glyph{index, static_cast<double>(-left), static_cast<double>(-top)};
    cairo_show_glyphs(cr, &glyph, 1);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    lock.unlock();
    cairo_surface_flush(scratch);
    const unsigned char* data = cairo_image_surface_get_data(scratch);
    const int stride = cairo_image_surface_get_stride(scratch);
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; ok && y < height; ++y) {
        const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            if (row[x] == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    if (!ok || (x1 >= 0 && (x0 == 0 || y0 == 0 || x1 == width - 1 || y1 == height - 1))) {
        m.drawable = false;
    } else if (x1 >= 0) {
        g.left = left + x0;
        g.top = top + y0;
        g.width = x1 - x0 + 1;
        g.height = y1 - y0 + 1;
        g.rowBytes = (g.width + 3) & ~3;
        g.bits.resize(static_cast<std::size_t>(g.rowBytes / 4) * g.height);
        auto* out = reinterpret_cast<unsigned char*>(g.bits.data());
        for (int y = 0; y < g.height; ++y)
            std::memcpy(out + static_cast<std::size_t>(y) * g.rowBytes,
                        data + static_cast<std::size_t>(y0 + y) * stride + x0, g.width);
    }
    cairo_surface_destroy(scratch);
}

// The glyph of the entry's font, measured and drawn by the first thread that asks.
const SharedGlyph& sharedGlyph(const FontEntry& entry, std::uint32_t index) {
    SharedFont& font = *entry.shared;
    std::lock_guard<std::mutex> lock(font.mutex);
    auto [it, fresh] = font.glyphs.try_emplace(index);
    if (fresh) {
        SharedGlyph& g = it->second;
        g.metrics = measureGlyph(font.font, index);
        if (g.metrics.inked) drawMask(font.font, index, g);
        fontTable().maskBytes += sizeof(SharedGlyph) + 32 + g.bits.size() * sizeof(std::uint32_t);
        if (!g.bits.empty()) {
            g.image = pixman_image_create_bits(PIXMAN_a8, g.width, g.height, g.bits.data(), g.rowBytes);
            // pixman works out an image's properties on its first use and stores them: done here, under the
            // lock, by drawing it once onto a pixel of scratch.
            pixman_image_t* scratch = pixman_image_create_bits(PIXMAN_a8, 1, 1, nullptr, 4);
            if (g.image != nullptr && scratch != nullptr)
                pixman_image_composite32(PIXMAN_OP_SRC, g.image, nullptr, scratch, 0, 0, 0, 0, 0, 0, 1, 1);
            else if (g.image != nullptr) {
                pixman_image_unref(g.image);
                g.image = nullptr;
            }
            if (scratch != nullptr) pixman_image_unref(scratch);
            if (g.image == nullptr) g.metrics.drawable = false;
        }
    }
    return it->second;  // never changed once made, and never moved while the table keeps it
}

// Lets the fonts and masks used longest ago go, down to half the bounds. Waits for the drawings in progress
// to end and holds new ones back meanwhile: no cairo context or surface then holds a scaled font, so the
// references let go here are the last ones and no other thread is in cairo to meet the fonts they free.
void FontTable::trim() {
    {
        std::unique_lock<std::mutex> gate(gateMutex);
        if (trimming) return;
        trimming = true;
        gateChanged.wait(gate, [&] { return drawing == 0; });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::pair<std::uint64_t, const FontKey*>> byUse;
        for (const auto& [key, font] : shared) byUse.emplace_back(font->lastUse.load(), &key);
        std::sort(byUse.begin(), byUse.end());
        std::size_t fontsLeft = shared.size();
        for (const auto& [use, key] : byUse) {
            if (maskBytes <= kMaxMaskBytes / 2 && fontsLeft <= kMaxHeldFonts / 2) break;
            auto it = shared.find(*key);
            for (const auto& [index, glyph] : it->second->glyphs)
                maskBytes -= sizeof(SharedGlyph) + 32 + glyph.bits.size() * sizeof(std::uint32_t);
            cairo_font_face_t* face = it->first.face;
            shared.erase(it);
            cairo_font_face_destroy(face);
            --fontsLeft;
        }
        // A font the masks still need stays held; of the others, those used longest ago go.
        for (const auto& [key, font] : shared)
            held[font->font] = std::max(held[font->font], font->lastUse.load());
        std::vector<std::pair<std::uint64_t, cairo_scaled_font_t*>> heldByUse;
        for (const auto& [font, use] : held) heldByUse.emplace_back(use, font);
        std::sort(heldByUse.begin(), heldByUse.end());
        std::vector<cairo_scaled_font_t*> needed;
        for (const auto& [key, font] : shared) needed.push_back(font->font);
        std::sort(needed.begin(), needed.end());
        // The newest stays whatever the bounds: asked for once more below, it takes cairo's most recently
        // used slot, which would otherwise hold the last reference to a font let go here.
        for (std::size_t i = 0; i + 1 < heldByUse.size() && held.size() > kMaxHeldFonts / 2; ++i) {
            cairo_scaled_font_t* font = heldByUse[i].second;
            if (std::binary_search(needed.begin(), needed.end(), font)) continue;
            held.erase(font);
            cairo_scaled_font_destroy(font);
        }
        if (!heldByUse.empty()) {
            cairo_scaled_font_t* newest = heldByUse.back().second;
            cairo_matrix_t fontMatrix, ctm;
            cairo_scaled_font_get_font_matrix(newest, &fontMatrix);
            cairo_scaled_font_get_ctm(newest, &ctm);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_scaled_font_get_font_options(newest, options);
            cairo_scaled_font_destroy(cairo_scaled_font_create(cairo_scaled_font_get_font_face(newest),
                                                               &fontMatrix, &ctm, options));
            cairo_font_options_destroy(options);
        }
        generation.fetch_add(1, std::memory_order_acq_rel);
    }
    std::lock_guard<std::mutex> gate(gateMutex);
    trimming = false;
    gateChanged.notify_all();
}

// The clip as rectangles of whole device pixels, or false when it is not (or cannot be had as) that.
bool deviceClip(cairo_t* cr, bool clipped, const cairo_matrix_t& toDevice, const Rect& surface,
                std::vector<Rect>& out) {
    out.clear();
    if (!clipped) {
        out.push_back(surface);
        return true;
    }
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    bool ok = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; ok && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        double x1 = r.x, y1 = r.y, x2 = r.x + r.width, y2 = r.y + r.height;
        cairo_matrix_transform_point(&toDevice, &x1, &y1);
        cairo_matrix_transform_point(&toDevice, &x2, &y2);
        const double corners[] = {x1, y1, x2, y2};
        int whole[4];
        for (int k = 0; k < 4; ++k) {
            whole[k] = static_cast<int>(std::lround(corners[k]));
            ok = ok && std::fabs(corners[k] - whole[k]) < 1e-6;
        }
        const Rect rect{std::min(whole[0], whole[2]), std::min(whole[1], whole[3]),
                        std::abs(whole[2] - whole[0]), std::abs(whole[3] - whole[1])};
        if (ok && !rect.empty()) out.push_back(rect);
    }
    cairo_rectangle_list_destroy(list);
    return ok;
}

}  // namespace

// Whether cairo's clip covers every pixel of `r` (target pixels) fully, with a pixel to spare on each side,
// so that it changes nothing there. cairo is asked to paint through its clip onto a small group.
bool clipCoversFully(cairo_t* cr, Rect r, const Rect& surface, double offsetX, double offsetY) {
    r = {r.x - 1, r.y - 1, r.width + 2, r.height + 2};
    if (r.x < surface.x || r.y < surface.y || r.x + r.width > surface.x + surface.width ||
        r.y + r.height > surface.y + surface.height)
        return false;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.x - offsetX, r.y - offsetY, r.width, r.height);
    cairo_clip(cr);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_surface_t* group = cairo_get_group_target(cr);
    cairo_surface_flush(group);
    bool full = cairo_surface_get_type(group) == CAIRO_SURFACE_TYPE_IMAGE &&
                cairo_image_surface_get_format(group) == CAIRO_FORMAT_A8 &&
                cairo_image_surface_get_width(group) == r.width &&
                cairo_image_surface_get_height(group) == r.height;
    const unsigned char* data = full ? cairo_image_surface_get_data(group) : nullptr;
    const int stride = full ? cairo_image_surface_get_stride(group) : 0;
    for (int y = 0; full && y < r.height; ++y)
        for (int x = 0; full && x < r.width; ++x)
            full = data[static_cast<std::size_t>(y) * stride + x] == 255;
    cairo_pattern_destroy(cairo_pop_group(cr));
    cairo_restore(cr);
    return full && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

bool compositeGlyphRun(cairo_t* cr, cairo_font_face_t* face, double fontSize, const cairo_glyph_t* glyphs,
                       int count, bool clipped, bool curvedClip) {
    if (count <= 0) return true;
    ScaledFontScope scope;
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return false;
    if (cairo_font_face_get_type(face) != CAIRO_FONT_TYPE_FT) return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
        cairo_surface_status(target) != CAIRO_STATUS_SUCCESS)
        return false;
    double deviceScaleX = 1, deviceScaleY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &deviceScaleX, &deviceScaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (deviceScaleX != 1 || deviceScaleY != 1) return false;

    // A solid source, as cairo stores it: 16-bit premultiplied channels.
    double red = 0, green = 0, blue = 0, alpha = 0;
    cairo_pattern_t* source = cairo_get_source(cr);
    if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SOLID ||
        cairo_pattern_get_rgba(source, &red, &green, &blue, &alpha) != CAIRO_STATUS_SUCCESS)
        return false;
    auto toShort = [](double v) { return static_cast<std::uint16_t>(v * 65535.0 + 0.5); };
    const pixman_color_t color{toShort(red * alpha), toShort(green * alpha), toShort(blue * alpha),
                               toShort(alpha)};
    if (color.alpha <= 0x00ff) return true;  // cairo draws nothing with a clear source

    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (ctm.xy != 0 || ctm.yx != 0 || !(ctm.xx > 0) || !(ctm.yy > 0)) return false;
    cairo_matrix_t device;
    cairo_matrix_init_translate(&device, offsetX, offsetY);
    // The scaled font's matrix: font matrix times the transform and the target's offset, translation dropped.
    cairo_matrix_t fontMatrix, fontCtm, scale;
    cairo_matrix_init_scale(&fontMatrix, fontSize, fontSize);
    cairo_matrix_multiply(&fontCtm, &ctm, &device);
    fontCtm.x0 = fontCtm.y0 = 0;
    cairo_matrix_multiply(&scale, &fontMatrix, &fontCtm);
    const double maxScale =
        std::max(std::fabs(scale.xx) + std::fabs(scale.xy), std::fabs(scale.yx) + std::fabs(scale.yy));
    if (!(maxScale > 0) || maxScale > 10240) return false;

    // User space to the target's pixels.
    cairo_matrix_t toDevice;
    cairo_matrix_multiply(&toDevice, &ctm, &device);
    const Rect surface{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
    thread_local std::vector<Rect> clip;
    // A clip with curves is drawn through as a mask: where it covers the glyphs fully that mask changes
    // nothing, and the glyphs are drawn as one mask within the clip's extents.
    bool throughMask = false;
    if (!deviceClip(cr, clipped, toDevice, surface, clip)) {
        if (!curvedClip) return false;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        Rect extents;
        cairo_matrix_transform_point(&toDevice, &x1, &y1);
        cairo_matrix_transform_point(&toDevice, &x2, &y2);
        const double corners[] = {x1, y1, x2, y2};
        for (double v : corners)
            if (std::fabs(v - std::round(v)) > 1e-6) return false;
        extents = {static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)),
                   static_cast<int>(std::lround(x2 - x1)), static_cast<int>(std::lround(y2 - y1))};
        clip.assign(1, extents);
        throughMask = true;
    }
    if (clip.empty()) return true;  // clipped away entirely
    // The clip's extents within the target, then its rectangles within the target.
    Rect clipExtents = clip.front();
    for (const Rect& r : clip) {
        const int x1 = std::min(clipExtents.x, r.x), y1 = std::min(clipExtents.y, r.y);
        const int x2 = std::max(clipExtents.x + clipExtents.width, r.x + r.width);
        const int y2 = std::max(clipExtents.y + clipExtents.height, r.y + r.height);
        clipExtents = {x1, y1, x2 - x1, y2 - y1};
    }
    if (!intersect(clipExtents, surface)) return true;
    std::size_t kept = 0;
    for (Rect r : clip)
        if (intersect(r, surface)) clip[kept++] = r;
    clip.resize(kept);

    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_t* contextOptions = cairo_font_options_create();
    cairo_surface_get_font_options(target, options);
    cairo_get_font_options(cr, contextOptions);
    cairo_font_options_merge(options, contextOptions);
    cairo_font_options_destroy(contextOptions);
    ThreadGlyphs& t = threadGlyphs();
    FontEntry* entry = fontEntry(t, face, scale, options);
    const bool aliased = cairo_font_options_get_antialias(options) == CAIRO_ANTIALIAS_NONE;
    cairo_font_options_destroy(options);
    if (!entry->shared->usable) return false;

    // Glyph positions to the device as cairo takes them there, dropping those far outside the clip.
    const double margin = 10 * maxScale;
    const double keepX1 = clipExtents.x - margin, keepY1 = clipExtents.y - margin;
    const double keepX2 = clipExtents.x + clipExtents.width + margin;
    const double keepY2 = clipExtents.y + clipExtents.height + margin;
    const bool identity =
        ctm.xx == 1 && ctm.yy == 1 && ctm.x0 == 0 && ctm.y0 == 0 && offsetX == 0 && offsetY == 0;
    const bool translation = ctm.xx == 1 && ctm.yy == 1;
    cairo_matrix_t aggregate;
    cairo_matrix_init_translate(&aggregate, 0, 0);
    cairo_matrix_multiply(&aggregate, &aggregate, &ctm);
    cairo_matrix_multiply(&aggregate, &aggregate, &device);
    const double tx = 0 + ctm.x0 + offsetX, ty = 0 + ctm.y0 + offsetY;

    struct Placed {
        std::uint32_t index;
        int x, y;
    };
    thread_local std::vector<Placed> placed;
    placed.clear();
    for (int i = 0; i < count; ++i) {
        double x = glyphs[i].x, y = glyphs[i].y;
        if (identity) {
        } else if (translation) {
            x += tx;
            y += ty;
        } else {
            cairo_matrix_transform_point(&aggregate, &x, &y);
        }
        if (!(keepX1 <= x && x <= keepX2 && keepY1 <= y && y <= keepY2)) continue;
        placed.push_back({static_cast<std::uint32_t>(glyphs[i].index), roundPosition(x), roundPosition(y)});
    }
    if (placed.empty()) return true;

    // The glyphs' device box and whether any glyph's box meets the box of those before it, as cairo decides
    // between one mask for the run and drawing glyph by glyph.
    t.run.clear();
    Fixed bx1 = INT32_MAX, by1 = INT32_MAX, bx2 = INT32_MIN, by2 = INT32_MIN;
    bool overlap = false, fallback = false;
    for (const Placed& p : placed) {
        auto [it, fresh] = entry->glyphs.try_emplace(p.index);
        if (fresh) it->second = &sharedGlyph(*entry, p.index);
        const SharedGlyph& g = *it->second;
        const GlyphMetrics& m = g.metrics;
        if (!m.drawable) {
            fallback = true;
            break;
        }
        const Fixed x = p.x * 256, y = p.y * 256;
        const Fixed x1 = x + m.x1, x2 = x + m.x2, y1 = y + m.y1, y2 = y + m.y2;
        if (!overlap && placed.size() > 1 && x1 != x2 && y1 != y2)
            overlap = x2 > bx1 && x1 < bx2 && y2 > by1 && y1 < by2;
        bx1 = std::min(bx1, x1), bx2 = std::max(bx2, x2);
        by1 = std::min(by1, y1), by2 = std::max(by2, y2);
        if (m.inked && g.image != nullptr) t.run.push_back({p.x + g.left, p.y + g.top, &g});
    }
    if (fallback || cairo_scaled_font_status(entry->shared->font) != CAIRO_STATUS_SUCCESS) return false;
    // Aliased glyphs in an opaque colour look the same either way, and cairo draws them one by one.
    if (aliased && color.alpha >= 0xff00) overlap = false;

    // What cairo composites within: the glyphs' box rounded out, within the clip and the target.
    Rect bounded{};
    if (bx1 < bx2)
        bounded = {fixedFloor(bx1), fixedFloor(by1), fixedCeil(bx2) - fixedFloor(bx1),
                   fixedCeil(by2) - fixedFloor(by1)};
    Rect unbounded = clipExtents;
    const bool visible = intersect(bounded, unbounded);
    if (throughMask && visible) {
        if (!clipCoversFully(cr, bounded, surface, offsetX, offsetY)) return false;
        overlap = true;
    }
    if (visible && !t.run.empty()) {
        cairo_surface_flush(target);
        pixman_image_t* dest =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, surface.width, surface.height,
                                     reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target)),
                                     cairo_image_surface_get_stride(target));
        pixman_image_t* src = pixman_image_create_solid_fill(&color);
        if (dest != nullptr && src != nullptr) {
            // cairo confines the drawing to the clip's pixels when it has more than one rectangle or the
            // glyphs reach outside it; within one rectangle that holds them all it sets no clip.
            pixman_region32_t region;
            pixman_region32_init(&region);
            Rect glyphBox{fixedFloor(bx1), fixedFloor(by1), fixedCeil(bx2) - fixedFloor(bx1),
                          fixedCeil(by2) - fixedFloor(by1)};
            const bool inside =
                throughMask ||
                (clip.size() == 1 && glyphBox.x >= clipExtents.x && glyphBox.y >= clipExtents.y &&
                 glyphBox.x + glyphBox.width <= clipExtents.x + clipExtents.width &&
                 glyphBox.y + glyphBox.height <= clipExtents.y + clipExtents.height);
            if (!inside) {
                std::vector<pixman_box32_t> boxes;
                for (const Rect& r : clip) boxes.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
                pixman_region32_init_rects(&region, boxes.data(), static_cast<int>(boxes.size()));
                pixman_image_set_clip_region32(dest, &region);
            }
            // As pixman_composite_glyphs: the masks (all A8) added into one mask of the box, which is then
            // composited; or, glyph by glyph, each mask composited on its own.
            if (overlap) {
                pixman_image_t* mask =
                    pixman_image_create_bits(PIXMAN_a8, bounded.width, bounded.height, nullptr, -1);
                const pixman_color_t white{0xffff, 0xffff, 0xffff, 0xffff};
                pixman_image_t* solidWhite = pixman_image_create_solid_fill(&white);
                if (mask != nullptr && solidWhite != nullptr) {
                    for (const PlacedMask& g : t.run)
                        pixman_image_composite32(PIXMAN_OP_ADD, solidWhite, g.glyph->image, mask, 0, 0, 0, 0,
                                                 g.x - bounded.x, g.y - bounded.y, g.glyph->width,
                                                 g.glyph->height);
                    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dest, bounded.x, bounded.y, 0, 0,
                                             bounded.x, bounded.y, bounded.width, bounded.height);
                }
                if (solidWhite != nullptr) pixman_image_unref(solidWhite);
                if (mask != nullptr) pixman_image_unref(mask);
            } else {
                for (const PlacedMask& g : t.run)
                    pixman_image_composite32(PIXMAN_OP_OVER, src, g.glyph->image, dest, g.x, g.y, 0, 0, g.x,
                                             g.y, g.glyph->width, g.glyph->height);
            }
            pixman_region32_fini(&region);
        }
        if (src != nullptr) pixman_image_unref(src);
        if (dest != nullptr) pixman_image_unref(dest);
        cairo_surface_mark_dirty(target);
    }
    return true;
}

ScaledFontScope::ScaledFontScope() {
    if (scopeDepth++ > 0) return;
    FontTable& table = fontTable();
    std::unique_lock<std::mutex> gate(table.gateMutex);
    table.gateChanged.wait(gate, [&] { return !table.trimming; });
    ++table.drawing;
}

ScaledFontScope::~ScaledFontScope() {
    if (--scopeDepth > 0) return;
    FontTable& table = fontTable();
    {
        std::lock_guard<std::mutex> gate(table.gateMutex);
        if (--table.drawing == 0) table.gateChanged.notify_all();
    }
    if (table.overBounds()) table.trim();
}

void setHeldFont(cairo_t* cr, cairo_font_face_t* face, double fontSize) {
    FontTable& table = fontTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, fontSize);
    table.hold(cairo_get_scaled_font(cr));
}

GlyphCacheFigures glyphCacheFigures() {
    FontTable& table = fontTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return {table.held.size(), table.maskBytes.load()};
}

}  // namespace ui
