#pragma once

#include <optional>
#include <set>
#include <string>

#include "app/cli/arguments.hpp"
#include "platform/foundation/date.hpp"
#include "platform/foundation/locale.hpp"
#include "platform/ui/environment.hpp"
#include "platform/widget/device_profile.hpp"

namespace velmoria::app {

enum class ImageFormat { png, svg };

// How an activity is drawn.
struct RenderSettings {
    const widget::DeviceProfile* device = &widget::DeviceProfile::iphone61();
    int scale = 3;
    foundation::Locale locale = foundation::Locale::enUS();
    foundation::TimeZone timeZone = foundation::TimeZone::utc();
    std::optional<ui::LayoutDirection> layoutDirection;  // none: the locale's
    ImageFormat format = ImageFormat::png;
    std::optional<foundation::Date> now;  // none: activity.json's now, else the clock
    // How many of one activity's presentations are drawn at once; 1 when activities run side by side.
    unsigned presentationThreads = 1;
    // Whether a thread keeps an image's memory for its next one: only worth it when more images follow.
    bool reuseMemory = true;
};

// Reads --now and the drawing settings (--device, --scale, --locale, --time-zone, --layout-direction,
// --format, --fonts) into `settings`; returns the usage error, if any. --fonts (else
// $VELMORIA_PHONE_FONTS) chooses the phone's own fonts for the whole process.
std::optional<std::string> readRenderSettings(const Arguments& arguments, RenderSettings& settings);

// Draws with the phone's own fonts from --fonts, else $VELMORIA_PHONE_FONTS, when either is given;
// returns the error, naming which, if any.
std::optional<std::string> readFontsOption(const Arguments& arguments);

// One named setting ("device", "scale", "locale", "timeZone", "layoutDirection", "format") from its
// text, as the preview server's requests give them; returns the error, if any.
std::optional<std::string> setRenderSetting(const std::string& name, const std::string& value,
                                            RenderSettings& settings);

bool parseBoundedInt(const std::string& text, int low, int high, int& out);

}  // namespace velmoria::app
