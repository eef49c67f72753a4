#include "platform/ui/paint/painter_glyphs.hpp"

#include "platform/ui/paint/glyph_compositor.hpp"
#include "platform/ui/paint/painter_fills.hpp"
#include "platform/ui/text/font_file.hpp"

#include <cairo-ft.h>
#include <fontconfig/fcfreetype.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui::detail {

namespace {

// The painter's FreeType: making and freeing faces on it take turns (loading glyphs need not).
std::mutex freetypeMutex;

FT_Library painterFreeType() {
    static FT_Library freetype = nullptr;
    if (freetype == nullptr && FT_Init_FreeType(&freetype) != 0) freetype = nullptr;
    return freetype;
}

// A FreeType face over the file's shared bytes, so that drawing maps no copy of its own; null when the
// file cannot be read.
FT_Face memoryFace(const std::string& file) {
    hb_blob_t* bytes = fontFileBytes(file);
    unsigned length = 0;
    const char* data = bytes != nullptr ? hb_blob_get_data(bytes, &length) : nullptr;
    if (data == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(freetypeMutex);
    FT_Library freetype = painterFreeType();
    FT_Face face = nullptr;
    if (freetype == nullptr || FT_New_Memory_Face(freetype, reinterpret_cast<const FT_Byte*>(data),
                                                  static_cast<FT_Long>(length), 0, &face) != 0)
        return nullptr;
    return face;
}

const cairo_user_data_key_t ownedFace{};

// The cairo face frees the FreeType face when cairo is done with it, as cairo's manual says to.
cairo_font_face_t* owning(cairo_font_face_t* face, FT_Face ft) {
    auto done = [](void* f) {
        std::lock_guard<std::mutex> lock(freetypeMutex);
        FT_Done_Face(static_cast<FT_Face>(f));
    };
    if (cairo_font_face_set_user_data(face, &ownedFace, ft, done) != CAIRO_STATUS_SUCCESS) done(ft);
    return face;
}

// Unhinted, over the FreeType face when there is one (which it then owns).
cairo_font_face_t* unhintedFace(const std::string& file, FT_Face ft) {
    FcPattern* pattern = FcPatternCreate();
    if (ft != nullptr) {
        FcPatternAddFTFace(pattern, FC_FT_FACE, ft);
    } else {
        // cairo then fails to read it as it would have: the run draws nothing.
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, 0);
    }
    FcPatternAddBool(pattern, FC_HINTING, FcFalse);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    return ft != nullptr ? owning(face, ft) : face;
}

// cairo faces by font file, shared by every thread and kept for the life of the process.
cairo_font_face_t* fontFace(const std::string& file) {
    static std::mutex mutex;
    static std::unordered_map<std::string, cairo_font_face_t*> faces;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = faces.find(file);
    if (it != faces.end()) return it->second;
    // cairo draws the colour bitmaps of an emoji face only when asked to load them in colour, which a
    // face made from a pattern never is.
    if (FT_Face ft = memoryFace(file); ft != nullptr) {
        if (FT_HAS_COLOR(ft)) {
            cairo_font_face_t* face =
                owning(cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_COLOR | FT_LOAD_NO_HINTING), ft);
            faces.emplace(file, face);
            return face;
        }
        cairo_font_face_t* face = unhintedFace(file, ft);
        faces.emplace(file, face);
        return face;
    }
    cairo_font_face_t* face = unhintedFace(file, nullptr);
    faces.emplace(file, face);
    return face;
}

}  // namespace

cairo_font_face_t* plainFontFace(const std::string& file) {
    return cairo_font_face_reference(fontFace(file));
}

GlyphReach glyphReach(const std::string& file) {
    static std::mutex mutex;
    static std::unordered_map<std::string, GlyphReach> reaches;
    static FT_Library freetype = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = reaches.find(file); it != reaches.end()) return it->second;
    if (freetype == nullptr && FT_Init_FreeType(&freetype) != 0) freetype = nullptr;
    GlyphReach reach;
    FT_Face ft = nullptr;
    if (freetype != nullptr && FT_New_Face(freetype, file.c_str(), 0, &ft) == 0) {
        // A colour face's bitmaps are scaled to the size, not bound by the outlines' box: an em and a half.
        if (ft->units_per_EM > 0 && !FT_HAS_COLOR(ft) && FT_IS_SCALABLE(ft)) {
            reach.above = std::max(0.0, static_cast<double>(ft->bbox.yMax) / ft->units_per_EM);
            reach.below = std::max(0.0, -static_cast<double>(ft->bbox.yMin) / ft->units_per_EM);
        } else if (FT_HAS_COLOR(ft)) {
            reach = {1.5, 1.5};
        }
        FT_Done_Face(ft);
    }
    reaches.emplace(file, reach);
    return reach;
}

// Runs cairo would draw onto pixels are drawn from the thread's own glyph masks, the rest by cairo.
void drawGlyphs(cairo_t* cr, const cmd::DrawGlyphs& c, bool clipped, bool curvedClip) {
    setSource(cr, c.paint);
    std::vector<cairo_glyph_t> glyphs;
    for (const GlyphRun& run : c.runs) {
        if (run.glyphs.empty() || run.fontFile.empty()) continue;
        cairo_font_face_t* face = fontFace(run.fontFile);
        glyphs.clear();
        for (const Glyph& g : run.glyphs) glyphs.push_back({g.id, c.origin.x + g.x, c.origin.y + g.y});
        const int count = static_cast<int>(glyphs.size());
        if (compositeGlyphRun(cr, face, run.fontSize, glyphs.data(), count, clipped, curvedClip)) continue;
        setHeldFont(cr, face, run.fontSize);
        cairo_show_glyphs(cr, glyphs.data(), count);
    }
}

void setupContext(cairo_t* cr) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

}  // namespace ui::detail
