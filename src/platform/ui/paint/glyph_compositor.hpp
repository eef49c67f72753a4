#pragma once

#include <cairo.h>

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

}  // namespace ui
