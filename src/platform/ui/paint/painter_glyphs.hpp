#pragma once

// Internal to the painter: glyph runs, and the font options every context draws them with.

#include <cairo.h>

#include "platform/ui/paint/display_list.hpp"

namespace ui::detail {

void drawGlyphs(cairo_t* cr, const cmd::DrawGlyphs& c, bool clipped, bool curvedClip);
void setupContext(cairo_t* cr);

}  // namespace ui::detail
