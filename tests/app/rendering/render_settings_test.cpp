#include "app/rendering/render_settings.hpp"

#include <gtest/gtest.h>

namespace velmoria::app {
namespace {

// A refused value must leave the setting as it was: the preview server keeps a job's settings
// across the fields of one request.
TEST(RenderSettings, ARefusedValueLeavesTheSettingAsItWas) {
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {{"device", "pixel-9"},     {"scale", "4"},   {"scale", "0"},
                          {"locale", "en_US!!"},     {"locale", "xx"}, {"timeZone", "Mars/Olympus"},
                          {"layoutDirection", "up"}, {"format", "gif"}};
    for (const auto& c : cases) {
        RenderSettings settings;
        settings.device = &widget::DeviceProfile::iphone67();
        settings.scale = 2;
        settings.locale = foundation::Locale{"de_DE"};
        settings.timeZone = foundation::TimeZone{"Europe/Berlin"};
        settings.layoutDirection = ui::LayoutDirection::rightToLeft;
        settings.format = ImageFormat::svg;
        EXPECT_TRUE(setRenderSetting(c.name, c.value, settings).has_value()) << c.name << "=" << c.value;
        EXPECT_EQ(settings.device, &widget::DeviceProfile::iphone67()) << c.name;
        EXPECT_EQ(settings.scale, 2) << c.name;
        EXPECT_EQ(settings.locale.identifier, "de_DE") << c.name;
        EXPECT_EQ(settings.timeZone.identifier, "Europe/Berlin") << c.name;
        EXPECT_EQ(settings.layoutDirection, ui::LayoutDirection::rightToLeft) << c.name;
        EXPECT_EQ(settings.format, ImageFormat::svg) << c.name;
    }
}

}  // namespace
}  // namespace velmoria::app
