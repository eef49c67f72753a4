#include "platform/foundation/icu_formats.hpp"

#include <mutex>
#include <string>

#include "platform/foundation/module_function.hpp"

namespace foundation::detail {

namespace {

// Constant-initialised, so a registration before main always finds it.
const IcuFormats* linked = nullptr;

}  // namespace

void linkIcuFormats(const IcuFormats* formats) {
    linked = formats;
}

const IcuFormats& icuFormats() {
    if (linked != nullptr) return *linked;
    // Loaded once and never unloaded: formatters that threads keep live until the process ends.
    static std::once_flag once;
    static const IcuFormats* loaded = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        using Entry = const IcuFormats* (*)();
        auto entry = reinterpret_cast<Entry>(moduleFunction(
            kIcuFormatsModule, kIcuFormatsEntry, "formatting module",
            ", which formats dates, times and numbers and checks locales and time zones", failure));
        if (entry != nullptr) loaded = entry();
    });
    if (loaded == nullptr) throw FormatModuleError(failure);
    return *loaded;
}

}  // namespace foundation::detail
