#pragma once

// Internal to the painter: images, from their pixels or, on a vector target, their files.

#include <cairo.h>

#include <string>

#include "platform/ui/paint/display_list.hpp"

namespace ui::detail {

std::string drawImage(cairo_t* cr, const cmd::DrawImage& c, bool vector, bool decode);

}  // namespace ui::detail
