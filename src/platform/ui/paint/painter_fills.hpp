#pragma once

// Internal to the painter: paths, strokes and what fills them, a colour or a gradient.

#include <cairo.h>

#include "platform/ui/paint/display_list.hpp"
#include "platform/ui/paint/path.hpp"
#include "platform/ui/stroke_style.hpp"

namespace ui::detail {

void fillGradientByPixels(cairo_t* cr, const GradientPaint& g, bool keepScratch);
bool fillsByPixels(cairo_t* cr, const Paint& paint);
void setSource(cairo_t* cr, const Paint& paint);
void addPath(cairo_t* cr, const Path& path);
void setStroke(cairo_t* cr, const StrokeStyle& s);

}  // namespace ui::detail
