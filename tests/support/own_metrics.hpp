#pragma once

#include <memory>

#include "platform/ui/text/font_library.hpp"

namespace velmoria::testing {

// The stand-in faces with their own metrics, as the phone's own faces are laid out: no profile.
inline const std::shared_ptr<const ui::FontLibrary>& standInsWithOwnMetrics() {
    static const std::shared_ptr<const ui::FontLibrary> library = [] {
        ui::FontLibrary::Options options = ui::FontLibrary::defaultOptions();
        options.profilePath.clear();
        return ui::FontLibrary::load(options).library;
    }();
    return library;
}

}  // namespace velmoria::testing
