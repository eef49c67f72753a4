// Built into the text module only: the one symbol the program looks up in it.
#include "platform/ui/text/pango/pango_backend.hpp"

extern "C" __attribute__((visibility("default"))) const ui::PangoText* velmoria_pango_text() {
    return &ui::PangoBackend::instance();
}
