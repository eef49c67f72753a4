// Linked into tests and benchmarks only: they use the backend without loading the module.
#include "platform/ui/text/pango/pango_backend.hpp"

namespace {

const bool linked = [] {
    ui::detail::linkPangoText(&ui::PangoBackend::instance());
    return true;
}();

}  // namespace
