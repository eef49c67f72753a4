// Linked into tests, benchmarks and fuzzers only: they use the formats without loading the module.
#include "platform/foundation/icu/icu_backend.hpp"

namespace {

const bool linked = [] {
    foundation::detail::linkIcuFormats(&foundation::IcuBackend::instance());
    return true;
}();

}  // namespace
