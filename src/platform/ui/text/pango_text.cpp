#include "platform/ui/text/pango_text.hpp"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/foundation/resource_location.hpp"

namespace ui::detail {

namespace {

// Constant-initialised, so a registration before main always finds it.
const PangoText* linked = nullptr;

}  // namespace

void linkPangoText(const PangoText* text) {
    linked = text;
}

const PangoText& pangoText() {
    if (linked != nullptr) return *linked;
    // Loaded once and never unloaded: font sets and thread contexts it made live until the process ends.
    static std::once_flag once;
    static const PangoText* loaded = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        const std::string path = foundation::programModule(kPangoTextModule).string();
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* error = dlerror();
            std::string why = error != nullptr ? error : "unknown error";
            if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);  // dlerror names it too
            failure = "cannot load the text module " + path + ", which lays out texts in other scripts, " +
                      "with fallback faces or on several lines: " + why;
            return;
        }
        using Entry = const PangoText* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(module, kPangoTextEntry));
        if (entry == nullptr) {
            failure = "the text module " + path + " has no " + kPangoTextEntry;
            return;
        }
        loaded = entry();
    });
    if (loaded == nullptr) throw TextModuleError(failure);
    return *loaded;
}

}  // namespace ui::detail
