#include "app/rendering/render_settings.hpp"

#include <cstdlib>

#include "platform/ui/text/font_library.hpp"

#include "app/input/command_support.hpp"

namespace velmoria::app {

namespace {

enum class Setting { device, scale, locale, timeZone, layoutDirection, format };

// `label` names the setting in the message: "--scale" on the command line, "scale" in a request.
// A refused value leaves the setting as it was.
std::optional<std::string> apply(Setting setting, const std::string& label, const std::string& value,
                                 RenderSettings& settings) {
    switch (setting) {
        case Setting::device: {
            auto device = widget::DeviceProfile::named(value);
            if (!device) return label + ": unknown device \"" + value + "\" (iphone-6.1, iphone-6.7)";
            settings.device = std::move(device);
            return std::nullopt;
        }
        case Setting::scale: {
            int scale = 0;
            if (!parseBoundedInt(value, 1, 3, scale)) return label + ": give 1, 2 or 3";
            settings.scale = scale;
            return std::nullopt;
        }
        case Setting::locale: {
            foundation::Locale locale{value};
            if (!locale.isKnown()) return label + ": unknown locale \"" + value + "\"";
            settings.locale = std::move(locale);
            return std::nullopt;
        }
        case Setting::timeZone: {
            foundation::TimeZone zone{value};
            if (!zone.isKnown()) return label + ": unknown IANA time zone \"" + value + "\"";
            settings.timeZone = std::move(zone);
            return std::nullopt;
        }
        case Setting::layoutDirection:
            if (value == "ltr")
                settings.layoutDirection = ui::LayoutDirection::leftToRight;
            else if (value == "rtl")
                settings.layoutDirection = ui::LayoutDirection::rightToLeft;
            else
                return label + ": give ltr or rtl";
            return std::nullopt;
        case Setting::format:
            if (value == "png")
                settings.format = ImageFormat::png;
            else if (value == "svg")
                settings.format = ImageFormat::svg;
            else
                return label + ": give png or svg";
            return std::nullopt;
    }
    return std::nullopt;
}

struct Named {
    const char* option;
    const char* field;
    Setting setting;
};

constexpr Named kSettings[] = {{"--device", "device", Setting::device},
                               {"--scale", "scale", Setting::scale},
                               {"--locale", "locale", Setting::locale},
                               {"--time-zone", "timeZone", Setting::timeZone},
                               {"--layout-direction", "layoutDirection", Setting::layoutDirection},
                               {"--format", "format", Setting::format}};

}  // namespace

bool parseBoundedInt(const std::string& text, int low, int high, int& out) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return out >= low && out <= high;
}

std::optional<std::string> readFontsOption(const Arguments& arguments) {
    const std::optional<std::string> folder = arguments.value("--fonts");
    const char* env = std::getenv("VELMORIA_PHONE_FONTS");
    if (!folder && (env == nullptr || *env == '\0')) return std::nullopt;
    const std::string error = ui::FontLibrary::usePhoneFonts(folder ? *folder : std::string(env));
    if (error.empty()) return std::nullopt;
    return (folder ? "--fonts: " : "VELMORIA_PHONE_FONTS: ") + error;
}

std::optional<std::string> readRenderSettings(const Arguments& arguments, RenderSettings& settings) {
    std::string problem;
    settings.now = nowOption(arguments, problem);
    if (!problem.empty()) return problem;
    if (auto error = readFontsOption(arguments)) return error;
    for (const auto& named : kSettings) {
        if (auto value = arguments.value(named.option)) {
            if (auto error = apply(named.setting, named.option, *value, settings)) return error;
        }
    }
    return std::nullopt;
}

std::optional<std::string> setRenderSetting(const std::string& name, const std::string& value,
                                            RenderSettings& settings) {
    for (const auto& named : kSettings) {
        if (name == named.field) return apply(named.setting, named.field, value, settings);
    }
    return "unknown setting \"" + name + "\"";
}

}  // namespace velmoria::app
