#pragma once

// Internal to the pango backend: pango objects bound to a FontLibrary.

#include <pango/pangocairo.h>

#include <string_view>

#include "platform/ui/font.hpp"
#include "platform/ui/text/font_library.hpp"
#include "platform/ui/text/pango/pango_backend.hpp"

namespace ui::detail {

// A pango context over a private font map of the library's, the calling thread's until the lease ends.
// Given back, it serves the next thread that asks, warm: a thread of its own for each would build the
// same font maps, faces, font sorts (each in a thread pango starts) and file mappings again.
class ContextLease {
  public:
    explicit ContextLease(const FontLibrary& library);
    ~ContextLease();
    ContextLease(const ContextLease&) = delete;
    ContextLease& operator=(const ContextLease&) = delete;
    PangoContext* context() const { return shaping_.context; }

  private:
    const FontconfigSet& set_;
    FontconfigSet::Shaping shaping_;
};

// A fresh context over a fresh font map on the library's fonts (the caller unrefs both).
PangoContext* createContext(void* fontconfig, PangoFontMap** map);

// Another context over a font map, set up as every context of ours is (the caller unrefs it).
PangoContext* createContextOn(PangoFontMap* map);

// A description of the families (a comma-separated list, tried in order), weight and absolute size
// (points) in the private set.
PangoFontDescription* describe(const char* families, Font::Weight weight, double size);

}  // namespace ui::detail
