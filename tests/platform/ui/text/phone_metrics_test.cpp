// The text engine against the phone's own measurements: line heights of UIFont on iOS simulators,
// string widths measured with NSString on iOS, and Apple's tracking table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/document.hpp"
#include "platform/ui/text/metrics_profile.hpp"
#include "platform/ui/text/text_engine.hpp"

namespace ui {
namespace {

const TextEngine& engine() {
    static const TextEngine e(FontLibrary::shared().library);
    return e;
}

TextStyle style(Font font) {
    TextStyle s;
    s.font = font;
    return s;
}

// UIFont.lineHeight of the system font on iOS 18.6 and 26.1 (the same figures on both).
TEST(PhoneMetrics, LineBoxIsThePhones) {
    const struct {
        double size, lineHeight;
    } rows[] = {{11, 13.127}, {13, 15.514}, {15, 17.900}, {17, 20.287},
                {20, 23.867}, {28, 33.414}, {34, 40.574}};
    // Every design and every face, fallbacks too, takes the system font's line box.
    const struct {
        const char* text;
        Font::Design design;
        Font::Weight weight;
    } texts[] = {{"Hxg", Font::Design::standard, Font::Weight::regular},
                 {"Hxg", Font::Design::standard, Font::Weight::heavy},
                 {"Hxg", Font::Design::rounded, Font::Weight::bold},
                 {"\xE3\x82\xAB\xE3\x82\xBF", Font::Design::standard, Font::Weight::regular},  // katakana
                 {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", Font::Design::rounded, Font::Weight::regular}};
    for (const auto& r : rows) {
        for (const auto& t : texts) {
            const TextLayout l = engine().measure(t.text, style(Font::system(r.size, t.weight, t.design)));
            EXPECT_NEAR(l.size.height, r.lineHeight, 2e-3) << r.size << " " << t.text;
            EXPECT_NEAR(l.firstBaseline, r.size * 1950 / 2048, 2e-3) << r.size << " " << t.text;
        }
    }
    // Two lines stack at the same height each.
    TextStyle two = style(Font::system(17));
    two.maxWidth = 60;
    const TextLayout l = engine().measure("Skiing Race Island Quest", two);
    ASSERT_GE(l.lines.size(), 2u);
    EXPECT_NEAR(l.lines[1].top, 20.287, 2e-3);
    EXPECT_NEAR(l.lastBaseline, static_cast<double>(l.lines.size() - 1) * 20.287 + 16.187, 4e-3);
}

// A UIKit test measured this string in the 17 pt system font on iOS 11.
TEST(PhoneMetrics, TestStringMeasuresAsOnThePhone) {
    const double width = engine().measure("This is a test string", style(Font::system(17))).size.width;
    EXPECT_NEAR(width, 144.093, 144.093 * 0.015);
}

// The sentences measured on iOS 26.1, each within what the profile says its widths may be off by.
TEST(PhoneMetrics, MeasuredSentencesFitWithinTheProfilesError) {
    std::ifstream in(std::string(VELMORIA_RESOURCE_DIR) + "/phone-metrics.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    auto document = json::Document::parse(bytes);
    ASSERT_TRUE(document.ok());
    const double letters =
        FontLibrary::shared().library->profile()->widthError(Font::Design::standard).letters;
    const Font::Weight weights[] = {Font::Weight::regular, Font::Weight::semibold, Font::Weight::bold};
    std::size_t checked = 0;
    document.value().root().member("measured")->forEachElement([&](std::size_t, json::Value row) {
        const std::string sentence(row.member("text")->string());
        // Rows of one narrow or one wide letter show the scatter, not what texts are like.
        if (sentence.find(' ') == std::string::npos || sentence == "WWWW MMMM" ||
            !row.member("kerned")->boolean())
            return;
        const std::string weightName(row.member("weight")->string());
        Font::Weight weight = Font::Weight::regular;
        for (Font::Weight w : weights)
            if (weightName == toString(w)) weight = w;
        const double size = std::stod(std::string(row.member("size")->numberToken()));
        const double phone = std::stod(std::string(row.member("width")->numberToken()));
        const double ours = engine().measure(sentence, style(Font::system(size, weight))).size.width;
        EXPECT_NEAR(ours, phone, phone * letters) << sentence << " at " << size << " " << weightName;
        ++checked;
    });
    EXPECT_GT(checked, 20u);
}

// Below 17 pt the phone's text cut moves every advance by Apple's table alone (measured at 12, 13 and
// 17 pt), so the stand-in's tracking takes the table's steps there.
TEST(PhoneMetrics, TrackingStepsAreApplesBelowSeventeenPoints) {
    const MetricsProfile& profile = *FontLibrary::shared().library->profile();
    const struct {
        double size, perMille;  // Apple's tracking for SF Pro on iOS
    } rows[] = {{6, 41}, {9, 19}, {11, 6}, {12, 0}, {13, -6}, {15, -16}};
    const double at17 = profile.trackingEm(Font::Design::standard, Font::Weight::regular, 17);
    for (const auto& r : rows) {
        EXPECT_NEAR(profile.trackingEm(Font::Design::standard, Font::Weight::regular, r.size) - at17,
                    (r.perMille - -26) / 1000, 1e-4)
            << r.size;
    }
    // Between listed sizes the tracking runs straight.
    EXPECT_NEAR(profile.trackingEm(Font::Design::standard, Font::Weight::regular, 12.5),
                profile.trackingEm(Font::Design::standard, Font::Weight::regular, 12) - 0.003, 1e-4);
}

TEST(PhoneMetrics, ABrokenProfileNamesItsFault) {
    const struct {
        const char* json;
        const char* fault;
    } rows[] = {
        {"{", "p.json: "},
        {R"({"designs": {}})", "designs.default is missing"},
        {R"({"designs": {"default": {"lineBox": {"unitsPerEm": 0, "ascender": 1, "descender": 1}}}})",
         "designs.default.lineBox needs"},
    };
    for (const auto& r : rows) {
        const MetricsProfile::LoadResult result = MetricsProfile::parse(r.json, "p.json");
        EXPECT_EQ(result.profile, nullptr) << r.json;
        EXPECT_NE(result.error.find(r.fault), std::string::npos) << result.error;
    }
}

}  // namespace
}  // namespace ui
