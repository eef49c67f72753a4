#include "platform/ui/text/pango_text.hpp"

#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/foundation/module_function.hpp"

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
        using Entry = const PangoText* (*)();
        auto entry = reinterpret_cast<Entry>(foundation::moduleFunction(
            kPangoTextModule, kPangoTextEntry, "text module",
            ", which lays out texts in other scripts, with fallback faces or on several lines", failure));
        if (entry != nullptr) loaded = entry();
    });
    if (loaded == nullptr) throw TextModuleError(failure);
    return *loaded;
}

}  // namespace ui::detail
