#include "platform/ui/text/pango_text.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace ui::detail {

namespace {

// Constant-initialised, so a registration before main always finds it.
const PangoText* linked = nullptr;

std::filesystem::path modulePath() {
    std::error_code error;
    const auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (error || folder.empty()) return kPangoTextModule;
    // Build tree: beside the program. Installed: <prefix>/bin/velmoria-live, <prefix>/lib/velmoria-live/.
    const auto beside = folder / kPangoTextModule;
    if (std::filesystem::exists(beside, error)) return beside;
    return (folder.parent_path() / "lib" / "velmoria-live" / kPangoTextModule).lexically_normal();
}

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
        const std::string path = modulePath().string();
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
