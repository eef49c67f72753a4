#pragma once

// Internal to the painter: glyph runs, and the font options every context draws them with.

#include <cairo.h>

#include <string>

#include "platform/ui/paint/display_list.hpp"

namespace ui::detail {

void drawGlyphs(cairo_t* cr, const cmd::DrawGlyphs& c, bool clipped, bool curvedClip);
void setupContext(cairo_t* cr);
// A new cairo face for a font file without colour glyphs, unhinted, as the painter draws such a file;
// the caller owns it.
cairo_font_face_t* plainFontFace(const std::string& file);

// How far any glyph of a font file may reach above and below its baseline, in em (the face's own box of
// all its glyphs); three em each way when the file cannot be read.
struct GlyphReach {
    double above = 3, below = 3;
};
GlyphReach glyphReach(const std::string& file);

}  // namespace ui::detail
