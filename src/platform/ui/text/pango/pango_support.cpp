#include "platform/ui/text/pango/pango_support.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <vector>

#include "platform/ui/text/pango/pango_backend.hpp"

namespace ui::detail {

namespace {

struct ThreadEntry {
    std::uint64_t libraryId;
    PangoFontMap* map;
    PangoContext* context;
};

struct ThreadContexts {
    std::vector<ThreadEntry> entries;
    ThreadContexts() = default;
    ThreadContexts(const ThreadContexts&) = delete;
    ThreadContexts& operator=(const ThreadContexts&) = delete;
    ~ThreadContexts() {
        for (ThreadEntry& e : entries) {
            g_object_unref(e.context);
            g_object_unref(e.map);
        }
    }
};

// Libraries a thread keeps contexts for; the oldest goes when a new one comes past this.
constexpr std::size_t kMaxLibrariesPerThread = 4;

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

PangoContext* threadContext(const FontLibrary& library) {
    thread_local ThreadContexts contexts;
    for (const ThreadEntry& e : contexts.entries) {
        if (e.libraryId == library.id()) return e.context;
    }
    if (contexts.entries.size() >= kMaxLibrariesPerThread) {
        g_object_unref(contexts.entries.front().context);
        g_object_unref(contexts.entries.front().map);
        contexts.entries.erase(contexts.entries.begin());
    }
    PangoFontMap* map = nullptr;
    PangoContext* context =
        createContext(static_cast<const FontconfigSet&>(library.pangoFonts()).config(), &map);
    contexts.entries.push_back({library.id(), map, context});
    return context;
}

PangoFontDescription* describe(const char* families, Font::Weight weight, double size) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, families);
    pango_font_description_set_weight(desc, static_cast<PangoWeight>(weightValue(weight)));
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    return desc;
}

}  // namespace ui::detail
