#include "platform/ui/text/pango/pango_support.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <vector>

#include "platform/ui/text/pango/pango_backend.hpp"

namespace ui::detail {

namespace {

// pango 1.50 runs FcInit() for its first font map, which loads the system configuration and every system
// font cache although our maps only use a private configuration. An empty current configuration makes that
// call free; nothing in the program reads the system's fonts.
void skipSystemFonts() {
    static const bool once = [] {
        FcConfig* empty = FcConfigCreate();
        const bool set = FcConfigSetCurrent(empty) == FcTrue;
        FcConfigDestroy(empty);
        return set;
    }();
    (void)once;
}

}  // namespace

PangoContext* createContext(void* fontconfig, PangoFontMap** map) {
    skipSystemFonts();
    *map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(*map), static_cast<FcConfig*>(fontconfig));
    return createContextOn(*map);
}

PangoContext* createContextOn(PangoFontMap* map) {
    PangoContext* context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
    // Fractional positions keep widths proportional to the size, which shrinking relies on.
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("en-us"));
    return context;
}

}  // namespace ui::detail

namespace ui {

FontconfigSet::~FontconfigSet() {
    for (Shaping& s : idle_) {
        g_object_unref(s.context);
        g_object_unref(s.map);
    }
    FcConfigDestroy(config_);
}

FontconfigSet::Shaping FontconfigSet::take() const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            Shaping s = idle_.back();
            idle_.pop_back();
            return s;
        }
    }
    Shaping s;
    s.context = detail::createContext(config_, &s.map);
    return s;
}

void FontconfigSet::giveBack(Shaping shaping) const {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(shaping);
}

}  // namespace ui

namespace ui::detail {

ContextLease::ContextLease(const FontLibrary& library)
    : set_(static_cast<const FontconfigSet&>(library.pangoFonts())), shaping_(set_.take()) {}

ContextLease::~ContextLease() {
    set_.giveBack(shaping_);
}

PangoFontDescription* describe(const char* families, Font::Weight weight, double size) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, families);
    pango_font_description_set_weight(desc, static_cast<PangoWeight>(weightValue(weight)));
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    return desc;
}

}  // namespace ui::detail
