#pragma once

// Internal to the painter: glyph runs, and the font options every context draws them with.

#include <cairo.h>

#include <string>

#include "platform/ui/paint/display_list.hpp"

namespace ui::detail {

void drawGlyphs(cairo_t* cr, const cmd::DrawGlyphs& c, bool clipped, bool curvedClip);
void setupContext(cairo_t* cr);
// The cairo face the painter draws a font file without colour glyphs with (unhinted, and the same face
// each time, as cairo's own file faces were); the caller owns the reference it gets.
cairo_font_face_t* plainFontFace(const std::string& file);

// How far any glyph of a font file may reach above and below its baseline, in em (the face's own box of
// all its glyphs); three em each way when the file cannot be read.
struct GlyphReach {
    double above = 3, below = 3;
};
GlyphReach glyphReach(const std::string& file);

}  // namespace ui::detail
