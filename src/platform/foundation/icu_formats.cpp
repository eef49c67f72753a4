#include "platform/foundation/icu_formats.hpp"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/foundation/resource_location.hpp"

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
        const std::string path = programModule(kIcuFormatsModule).string();
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* error = dlerror();
            std::string why = error != nullptr ? error : "unknown error";
            if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);  // dlerror names it too
            failure = "cannot load the formatting module " + path +
                      ", which formats dates, times and numbers and checks locales and time zones: " + why;
            return;
        }
        using Entry = const IcuFormats* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(module, kIcuFormatsEntry));
        if (entry == nullptr) {
            failure = "the formatting module " + path + " has no " + kIcuFormatsEntry;
            return;
        }
        loaded = entry();
    });
    if (loaded == nullptr) throw FormatModuleError(failure);
    return *loaded;
}

}  // namespace foundation::detail
