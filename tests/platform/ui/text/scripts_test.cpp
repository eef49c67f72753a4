#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/layout/layout_engine.hpp"
#include "platform/ui/render/paint_tree.hpp"
#include "platform/ui/ui.hpp"

namespace ui {
namespace {

const TextEngine& engine() {
    return *LayoutContext::standard().textEngine;
}

struct Ink {
    int inside = 0;    // pixels with any coverage inside the text's frame
    int coloured = 0;  // of which neither black nor grey: a colour glyph
};

// Draws the text black on nothing at 2x and counts what it covers inside its frame.
Ink inkOf(const LayoutResult& laid, const LayoutNode& text) {
    const RenderedImage image = renderPng(laid.root, 2);
    EXPECT_EQ(image.error, "");
    Ink ink;
    const Rect f = text.frame;
    for (int y = static_cast<int>(f.minY() * 2); y < static_cast<int>(f.maxY() * 2); ++y) {
        for (int x = static_cast<int>(f.minX() * 2); x < static_cast<int>(f.maxX() * 2); ++x) {
            if (x < 0 || y < 0 || x >= image.raster.width || y >= image.raster.height) continue;
            const auto p = image.raster.rgba(x, y);
            if (p[3] == 0) continue;
            ++ink.inside;
            if (p[0] != p[1] || p[1] != p[2]) ++ink.coloured;
        }
    }
    return ink;
}

const LayoutNode* findText(const LayoutNode& node) {
    if (node.kind == LayoutKind::text) return &node;
    for (const LayoutNode& child : node.children) {
        if (const LayoutNode* found = findText(child)) return found;
    }
    return nullptr;
}

// What a player may type, in every script the game's players write: each is drawn, in a face of our
// set, and none reports a character that no face has.
TEST(Scripts, EveryScriptDrawsInkAndNoWarning) {
    struct Case {
        const char* name;
        std::string text;
        bool colour;  // drawn in colour: emoji
    };
    const Case cases[] = {
        {"Japanese", "\xE5\xB1\x8B\xE6\xA0\xB9\xE3\x82\x92\xE7\x9B\xB4\xE3\x81\x99", false},  // 屋根を直す
        {"Chinese", "\xE4\xBF\xAE\xE7\x90\x86\xE5\xB1\x8B\xE9\xA1\xB6", false},               // 修理屋顶
        {"Korean", "\xEC\xA7\x80\xEB\xB6\x95\xEC\x9D\x84 \xEA\xB3\xA0\xEC\xB9\x98\xEB\x8B\xA4", false},
        {"Arabic", "\xD8\xA5\xD8\xB5\xD9\x84\xD8\xA7\xD8\xAD \xD8\xA7\xD9\x84\xD8\xB3\xD9\x82\xD9\x81",
         false},
        {"Hebrew", "\xD7\x9C\xD7\xAA\xD7\xA7\xD7\x9F \xD7\x90\xD7\xAA \xD7\x94\xD7\x92\xD7\x92", false},
        {"Thai",
         "\xE0\xB8\x8B\xE0\xB9\x88\xE0\xB8\xAD\xE0\xB8\xA1\xE0\xB8\xAB\xE0\xB8\xA5\xE0\xB8\xB1\xE0\xB8\x87"
         "\xE0\xB8\x84\xE0\xB8\xB2",
         false},
        {"Hindi", "\xE0\xA4\x9B\xE0\xA4\xA4 \xE0\xA4\xA0\xE0\xA5\x80\xE0\xA4\x95", false},
        {"Greek and Cyrillic",
         "\xCE\x95\xCF\x80\xCE\xB9\xCF\x83\xCE\xBA\xCE\xB5\xCF\x85\xCE\xAE "
         "\xD0\xA0\xD0\xB5\xD0\xBC\xD0\xBE\xD0\xBD\xD1\x82",
         false},
        {"Vietnamese",
         "S\xE1\xBB\xAD"
         "a m\xC3\xA1i nh\xC3\xA0",
         false},
        {"emoji", "\xF0\x9F\x8F\xA0", true},
        {"joined emoji", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x92", true},  // woman firefighter
        {"skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true},
        {"flag", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", true},
        {"mixed",
         "Next: \xE5\xB1\x8B\xE6\xA0\xB9\xE3\x82\x92\xE7\x9B\xB4\xE3\x81\x99 \xF0\x9F\x8F\xA0 "
         "\xD8\xA5\xD8\xB5\xD9\x84\xD8\xA7\xD8\xAD \xD8\xA7\xD9\x84\xD8\xB3\xD9\x82\xD9\x81",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Font font : {Font::system(17), Font::system(13, Font::Weight::bold),
                          Font::system(20, Font::Weight::bold, Font::Design::rounded)}) {
            const LayoutResult laid = layoutView(Text::verbatim(c.text).font(font).padding(4),
                                                 ProposedSize::exactly({600, 100}), {});
            const LayoutNode* text = findText(laid.root);
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(laid.records.missingGlyphs.empty());
            EXPECT_TRUE(text->text->layout.missingCharacters.empty());
            ASSERT_FALSE(text->text->layout.runs.empty());
            for (const GlyphRun& run : text->text->layout.runs) EXPECT_FALSE(run.fontFile.empty());
            const Ink ink = inkOf(laid, *text);
            EXPECT_GT(ink.inside, 40);
            if (c.colour) {
                EXPECT_GT(ink.coloured, 20);
            } else {
                EXPECT_EQ(ink.coloured, 0);
            }
        }
    }
}

// A private-use character is in no face: one warning record naming it, and the rest still drawn.
TEST(Scripts, PrivateUseCharacterIsReported) {
    const std::string text = "Go \xF3\xB0\x80\x80 now \xF3\xB0\x80\x80";  // U+F0000 twice
    const LayoutResult laid = layoutView(Text::verbatim(text), ProposedSize::exactly({300, 50}), {});
    ASSERT_EQ(laid.records.missingGlyphs.size(), 1u);
    EXPECT_EQ(laid.records.missingGlyphs[0].text, text);
    EXPECT_EQ(laid.records.missingGlyphs[0].missingCharacters, std::vector<std::string>{"\xF3\xB0\x80\x80"});
    EXPECT_GT(inkOf(laid, *findText(laid.root)).inside, 40);
}

// Glyphs of the first in logical order, for comparing shapes.
std::vector<std::uint32_t> glyphIds(const TextLayout& layout) {
    std::vector<Glyph> glyphs;
    for (const GlyphRun& run : layout.runs) glyphs.insert(glyphs.end(), run.glyphs.begin(), run.glyphs.end());
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
    std::vector<std::uint32_t> ids;
    for (const Glyph& g : glyphs) ids.push_back(g.id);
    return ids;
}

// Right-to-left runs are reordered inside a left-to-right line: Hebrew has no contextual forms, so
// the leftmost glyph of "אב" is the glyph of ב alone. Arabic letters join: the three letters of "سقف"
// together are not their three isolated forms.
TEST(Scripts, RightToLeftRunsAreReorderedAndJoined) {
    TextStyle style;
    const auto alef = glyphIds(engine().layout("\xD7\x90", style));
    const auto bet = glyphIds(engine().layout("\xD7\x91", style));
    const auto word = glyphIds(engine().layout("ab \xD7\x90\xD7\x91", style));
    ASSERT_EQ(alef.size(), 1u);
    ASSERT_EQ(bet.size(), 1u);
    ASSERT_EQ(word.size(), 5u);  // a, b, the space, then the Hebrew right to left
    EXPECT_EQ(word[3], bet[0]);
    EXPECT_EQ(word[4], alef[0]);

    std::vector<std::uint32_t> isolated;
    for (const char* letter : {"\xD8\xB3", "\xD9\x82", "\xD9\x81"}) {
        const auto ids = glyphIds(engine().layout(letter, style));
        isolated.insert(isolated.end(), ids.begin(), ids.end());
    }
    auto joined = glyphIds(engine().layout("\xD8\xB3\xD9\x82\xD9\x81", style));
    std::reverse(joined.begin(), joined.end());  // logical order
    ASSERT_EQ(joined.size(), 3u);
    EXPECT_NE(joined, isolated);
}

// Texts the design's faces draw whole never read the fallback faces: a fresh library stays without
// them until a text needs one.
TEST(Scripts, FallbackFacesLoadOnlyWhenNeeded) {
    const FontLibrary::LoadResult loaded = FontLibrary::load(FontLibrary::defaultOptions());
    ASSERT_TRUE(loaded.library) << loaded.error;
    const FontLibrary& fonts = *loaded.library;
    EXPECT_EQ(&fonts.forText("Time remaining 1:05:09 \xE2\x80\xA6 \xE2\x80\xAF", Font::Design::standard),
              &fonts);
    EXPECT_EQ(&fonts.forText("#42 12/40", Font::Design::rounded), &fonts);
    EXPECT_FALSE(fonts.fallbacksLoaded());
    const FontLibrary& wider = fonts.forText("\xD7\x90", Font::Design::standard);
    EXPECT_NE(&wider, &fonts);
    EXPECT_TRUE(fonts.fallbacksLoaded());
    EXPECT_EQ(&fonts.forText("\xF0\x9F\x8F\xA0", Font::Design::rounded), &wider);  // one set, shared
}

}  // namespace
}  // namespace ui
