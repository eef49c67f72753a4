#pragma once

// Internal to the pango backend: pango objects bound to a FontLibrary.

#include <pango/pangocairo.h>

#include <string_view>

#include "platform/ui/font.hpp"
#include "platform/ui/text/font_library.hpp"

namespace ui::detail {

// A pango context over the library's private font map, owned by the calling thread: pango font
// maps are not thread-safe, so each thread gets its own, kept until the thread ends.
PangoContext* threadContext(const FontLibrary& library);

// A fresh context over a fresh font map on the library's fonts (the caller unrefs both).
PangoContext* createContext(void* fontconfig, PangoFontMap** map);

// Another context over a font map, set up as every context of ours is (the caller unrefs it).
PangoContext* createContextOn(PangoFontMap* map);

// A description of the families (a comma-separated list, tried in order), weight and absolute size
// (points) in the private set.
PangoFontDescription* describe(const char* families, Font::Weight weight, double size);

}  // namespace ui::detail
