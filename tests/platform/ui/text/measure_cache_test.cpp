#include "platform/ui/text/measure_cache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/ui/text/text_engine.hpp"

namespace ui {
namespace {

struct Case {
    const char* name;
    std::string text;
    TextStyle style;
};

TextStyle with(Font font, std::optional<double> maxWidth = std::nullopt,
               std::optional<int> lineLimit = std::nullopt, double minimumScale = 1,
               TextAlignment alignment = TextAlignment::leading,
               LayoutDirection direction = LayoutDirection::leftToRight) {
    return TextStyle{font, maxWidth, lineLimit, minimumScale, alignment, direction};
}

// Each style differs from the first in one field, so a key that left a field out would hand one of
// them another's layout.
std::vector<Case> cases() {
    const Font body = Font::system(15);
    Font unnamedWeight = body;
    unnamedWeight.weightSet = !body.weightSet;
    const std::string wrapping = "Skiing race against the island quest of the week, ends soon";
    std::vector<Case> out = {
        {"plain", "Skiing Race", with(body)},
        {"size", "Skiing Race", with(Font::system(16))},
        {"weight", "Skiing Race", with(Font::system(15, Font::Weight::bold))},
        {"weight named", "Skiing Race", with(unnamedWeight)},
        {"design", "Skiing Race", with(Font::system(15, Font::Weight::regular, Font::Design::rounded))},
        {"digits", "12:34", with(body)},
        {"tabular digits", "12:34", with(body.monospacedDigit())},
        {"width", wrapping, with(body, 120.0)},
        {"narrower", wrapping, with(body, 80.0)},
        {"no width", wrapping, with(body, 0.0, 1)},
        {"one line", wrapping, with(body, 120.0, 1)},
        {"two lines", wrapping, with(body, 120.0, 2)},
        {"may shrink", wrapping, with(body, 120.0, 1, 0.5)},
        {"centred", wrapping, with(body, 120.0, std::nullopt, 1, TextAlignment::center)},
        {"trailing", wrapping, with(body, 120.0, std::nullopt, 1, TextAlignment::trailing)},
        {"right to left", wrapping,
         with(body, 120.0, std::nullopt, 1, TextAlignment::leading, LayoutDirection::rightToLeft)},
        {"arabic", "\xD8\xB3\xD8\xA8\xD8\xA7\xD9\x82", with(body)},
        {"control characters",
         "a\x01"
         "b\tc",
         with(body)},
        {"empty", "", with(body)},
        {"longer than kept", std::string(MeasureCache::kLongestText + 40, 'x'), with(body, 200.0)},
    };
    return out;
}

void expectSame(const TextLayout& a, const TextLayout& b, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(a.size.width, b.size.width);
    EXPECT_EQ(a.size.height, b.size.height);
    EXPECT_EQ(a.firstBaseline, b.firstBaseline);
    EXPECT_EQ(a.lastBaseline, b.lastBaseline);
    EXPECT_EQ(a.ascent, b.ascent);
    EXPECT_EQ(a.descent, b.descent);
    EXPECT_EQ(a.lineHeight, b.lineHeight);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.truncated, b.truncated);
    EXPECT_EQ(a.partial, b.partial);
    EXPECT_EQ(a.missingCharacters, b.missingCharacters);
    EXPECT_EQ(a.shownText, b.shownText);
    EXPECT_EQ(a.droppedControls, b.droppedControls);
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        EXPECT_EQ(a.lines[i].text, b.lines[i].text);
        EXPECT_EQ(a.lines[i].x, b.lines[i].x);
        EXPECT_EQ(a.lines[i].width, b.lines[i].width);
        EXPECT_EQ(a.lines[i].top, b.lines[i].top);
        EXPECT_EQ(a.lines[i].baseline, b.lines[i].baseline);
        EXPECT_EQ(a.lines[i].height, b.lines[i].height);
    }
    EXPECT_EQ(a.runs, b.runs);
    EXPECT_EQ(a.face, b.face);
    EXPECT_EQ(a.widthError, b.widthError);
    EXPECT_EQ(a.mostlyDigits, b.mostlyDigits);
}

// A measure from the cache is the measure an engine that never saw the text makes, whatever was
// measured before it, and so are measures made on several threads at once.
TEST(MeasureCache, GivesWhatAFreshEngineMeasures) {
    const auto& library = FontLibrary::shared().library;
    ASSERT_TRUE(library);
    const std::vector<Case> table = cases();
    std::vector<TextLayout> fresh;
    for (const Case& c : table) fresh.push_back(TextEngine(library).measure(c.text, c.style));

    const TextEngine shared(library);
    for (int pass = 0; pass < 2; ++pass) {  // the first fills the cache, the second reads it
        for (std::size_t i = 0; i < table.size(); ++i)
            expectSame(shared.measure(table[i].text, table[i].style), fresh[i], table[i].name);
    }
    for (std::size_t i = table.size(); i-- > 0;)
        expectSame(shared.measure(table[i].text, table[i].style), fresh[i], table[i].name);

    const TextEngine raced(library);
    std::vector<std::vector<TextLayout>> seen(4);
    std::vector<std::thread> threads;
    for (auto& mine : seen) {
        threads.emplace_back([&] {
            for (int round = 0; round < 3; ++round) {
                for (const Case& c : table) mine.push_back(raced.measure(c.text, c.style));
            }
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& mine : seen) {
        for (std::size_t i = 0; i < mine.size(); ++i)
            expectSame(mine[i], fresh[i % table.size()], table[i % table.size()].name);
    }
}

// Measuring is asked for once per text and style while it is kept, and every time for a text too
// long to keep.
TEST(MeasureCache, MeasuresEachKeptRequestOnce) {
    const MeasureCache cache;
    int calls = 0;
    const auto measure = [&] {
        ++calls;
        TextLayout l;
        l.shownText = "made " + std::to_string(calls);
        return l;
    };
    const TextStyle a = with(Font::system(15));
    const TextStyle b = with(Font::system(15), 40.0);
    EXPECT_EQ(cache.get("Race", a, measure).shownText, "made 1");
    EXPECT_EQ(cache.get("Race", a, measure).shownText, "made 1");
    EXPECT_EQ(cache.get("Race", b, measure).shownText, "made 2");
    EXPECT_EQ(cache.get("Quest", a, measure).shownText, "made 3");
    const std::string longText(MeasureCache::kLongestText + 1, 'x');
    EXPECT_EQ(cache.get(longText, a, measure).shownText, "made 4");
    EXPECT_EQ(cache.get(longText, a, measure).shownText, "made 5");
    EXPECT_EQ(calls, 5);
}

}  // namespace
}  // namespace ui
