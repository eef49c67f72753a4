// Built into the formatting module only: the one symbol the program looks up in it.
#include "platform/foundation/icu/icu_backend.hpp"

extern "C" __attribute__((visibility("default"))) const foundation::IcuFormats* velmoria_icu_formats() {
    return &foundation::IcuBackend::instance();
}
