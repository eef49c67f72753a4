#pragma once

#include <cairo.h>

#include <cstddef>

namespace ui {

// Draws a glyph run onto a cairo image surface with the same pixels cairo_show_glyphs gives, but from glyph
// masks cairo draws once for the whole process, which threads then composite from without a lock. cairo
// 1.16's image compositor draws every run under one process-wide lock, so threads drawing text at once
// queued behind each other.
//
// Takes the context's current source (a solid colour), matrix, clip and target; `glyphs` are in user space
// as for cairo_show_glyphs, `face` at `fontSize` as cairo_set_font_face and cairo_set_font_size would set
// them, and `clipped` says whether a clip is in effect. Returns false, having drawn nothing, when the run is
// one it does not draw as cairo would (a vector or non-ARGB target, a rotated or skewed matrix, a clip that
// is not whole pixels, a source other than a solid colour, a colour face): the caller then uses cairo.
bool compositeGlyphRun(cairo_t* cr, cairo_font_face_t* face, double fontSize, const cairo_glyph_t* glyphs,
                       int count, bool clipped, bool curvedClip);

// A drawing that uses cairo's scaled fonts, from its first cairo_create to its surface's finish. cairo 1.16
// lets go of a scaled font's last reference outside its font map's lock, so a font one thread lets go of
// while another asks for it (or while cairo's most-recently-used slot moves on from it) trips an assertion
// and ends the process. So every scaled font a drawing uses is held by one table for the process, and the
// table lets fonts go only while no drawing is in progress. Nested scopes on a thread count once.
class ScaledFontScope {
  public:
    ScaledFontScope();
    ~ScaledFontScope();
    ScaledFontScope(const ScaledFontScope&) = delete;
    ScaledFontScope& operator=(const ScaledFontScope&) = delete;
};

// As cairo_set_font_face and cairo_set_font_size, with the scaled font cairo will draw with made now and held
// by the table. Call within a ScaledFontScope.
void setHeldFont(cairo_t* cr, cairo_font_face_t* face, double fontSize);

// The table's bounds: past either, the fonts and masks used longest ago go when no drawing is in progress.
inline constexpr std::size_t kMaxHeldFonts = 256;
inline constexpr std::size_t kMaxMaskBytes = std::size_t{32} << 20;

struct GlyphCacheFigures {
    std::size_t heldFonts = 0;  // scaled fonts the table holds
    std::size_t maskBytes = 0;  // pixels of the glyph masks kept
};
GlyphCacheFigures glyphCacheFigures();

}  // namespace ui
