#include "platform/ui/text/text_engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "support/own_metrics.hpp"

namespace ui {
namespace {

const TextEngine& engine() {
    static const TextEngine e(FontLibrary::shared().library);
    return e;
}

const std::shared_ptr<const FontLibrary>& rawLibrary() {
    return velmoria::testing::standInsWithOwnMetrics();
}

const TextEngine& rawEngine() {
    static const TextEngine e(rawLibrary());
    return e;
}

TextStyle style(Font font) {
    TextStyle s;
    s.font = font;
    return s;
}

// A pango unit is 1/1024 pt; allow a couple of them.
constexpr double kTol = 2.0 / 1024;

TEST(FontLibrary, LoadsTheKnownFiles) {
    const FontLibrary::LoadResult& shared = FontLibrary::shared();
    ASSERT_TRUE(shared.library) << shared.error;
    struct Row {
        Font::Design design;
        Font::Weight weight;
        const char* file;
    };
    const Row rows[] = {
        {Font::Design::standard, Font::Weight::regular, "Inter-Regular.otf"},
        {Font::Design::standard, Font::Weight::semibold, "Inter-SemiBold.otf"},
        {Font::Design::standard, Font::Weight::heavy, "Inter-ExtraBold.otf"},
        {Font::Design::rounded, Font::Weight::regular, "nunito-latin-500-normal.ttf"},
        {Font::Design::rounded, Font::Weight::bold, "nunito-latin-800-normal.ttf"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(std::filesystem::path(shared.library->face(r.design, r.weight).path).filename(), r.file);
    }
}

TEST(FontLibrary, MissingFileIsNamed) {
    FontLibrary::Options options{{"/nonexistent"},
                                 {{Font::Design::standard, Font::Weight::regular, "Nope.otf"}}};
    FontLibrary::LoadResult result = FontLibrary::load(options);
    EXPECT_FALSE(result.library);
    EXPECT_NE(result.error.find("Nope.otf"), std::string::npos) << result.error;
}

TEST(FontLibrary, RefusesFilesPangoCannotShape) {
    const char* dir = VELMORIA_SOURCE_DIR "/tests/fixtures/assets";
    FontLibrary::LoadResult result =
        FontLibrary::load({{dir}, {{Font::Design::standard, Font::Weight::regular, "Broken.png"}}});
    EXPECT_FALSE(result.library);
    EXPECT_NE(result.error.find("Broken.png"), std::string::npos) << result.error;
}

TEST(FontLibrary, NeverReachesTheMachinesFonts) {
    const FontLibrary& library = *FontLibrary::shared().library;
    // Text the faces lack still comes out in one of our files, not a system fallback.
    TextLayout l = engine().layout("Ab \xD0\x96 \xE2\x82\xAC",
                                   style(Font::system(12, Font::Weight::regular, Font::Design::rounded)));
    ASSERT_FALSE(l.runs.empty());
    for (const GlyphRun& run : l.runs) {
        const bool ours = std::any_of(library.faces().begin(), library.faces().end(),
                                      [&](const FontFaceInfo& f) { return f.path == run.fontFile; });
        EXPECT_TRUE(ours) << run.fontFile;
    }
}

// Heights from the fonts' hhea tables: Inter 2728/-680 of 2816 units, Nunito 1011/-353 of 1000.
TEST(TextEngine, LineMetricsFollowTheFontTables) {
    struct Row {
        Font font;
        double ascent, descent;
    };
    const Row rows[] = {
        {Font::system(100), 96.875, 24.1477},
        {Font::system(17, Font::Weight::bold), 16.4688, 4.1051},
        {Font::system(100, Font::Weight::regular, Font::Design::rounded), 101.1, 35.3},
        {Font::system(12, Font::Weight::heavy, Font::Design::rounded), 12.132, 4.236},
    };
    for (const Row& r : rows) {
        TextLayout l = rawEngine().measure("Hxg", style(r.font));
        EXPECT_NEAR(l.ascent, r.ascent, 1e-3 * r.font.size + kTol);
        EXPECT_NEAR(l.descent, r.descent, 1e-3 * r.font.size + kTol);
        EXPECT_NEAR(l.size.height, r.ascent + r.descent, 2e-3 * r.font.size + kTol);
        EXPECT_NEAR(l.firstBaseline, r.ascent, 1e-3 * r.font.size + kTol);
        TextEngine::Metrics m = rawEngine().metrics(r.font);
        EXPECT_NEAR(m.lineHeight, l.lineHeight, kTol);
    }
}

TEST(TextEngine, MonospacedDigitsHaveEqualWidths) {
    // With their own metrics each digit takes a cell as wide as the widest; letter-spaced, the faces' own
    // tabular digits, which Inter's heavier cuts give a "4" a few thousandths of an em narrower.
    for (const TextEngine* e : {&rawEngine(), &engine()}) {
        const double tolerance = e == &engine() ? 0.004 * 17 * 4 : kTol;
        for (Font::Design design : {Font::Design::standard, Font::Design::rounded}) {
            for (Font::Weight weight : {Font::Weight::regular, Font::Weight::medium, Font::Weight::semibold,
                                        Font::Weight::bold, Font::Weight::heavy}) {
                const TextStyle s = style(Font::system(17, weight, design).monospacedDigit());
                const double zeros = e->measure("0000", s).size.width;
                for (const char* digits : {"1111", "4444", "7777", "0123"}) {
                    EXPECT_NEAR(e->measure(digits, s).size.width, zeros, tolerance)
                        << toString(design) << " " << toString(weight) << " " << digits;
                }
            }
        }
    }
    // Proportional digits differ, so the equality above is the feature at work.
    const TextStyle plain = style(Font::system(17));
    EXPECT_LT(engine().measure("1111", plain).size.width, engine().measure("0000", plain).size.width - 1);
}

TEST(TextEngine, ShrinksBeforeCutting) {
    // The faces' own metrics: without tracking, which changes with the size, widths scale with it.
    const TextEngine& engine = rawEngine();
    const TextStyle base = style(Font::system(20, Font::Weight::semibold));
    const double natural = engine.measure("Skiing Race", base).size.width;
    struct Row {
        double widthFraction, minimumScale;
        bool truncated;
        double scale;
    };
    const Row rows[] = {
        {1.0, 0.5, false, 1.0},  // fits as it is
        {0.6, 0.5, false, 0.6},  // widths scale with the size, so it shrinks to the width ratio
        {0.75, 0.5, false, 0.75}, {0.6, 0.8, true, 0.8},  // cannot shrink enough: cut at the smallest size
        {0.6, 1.0, true, 1.0},
    };
    for (const Row& r : rows) {
        TextStyle s = base;
        s.maxWidth = natural * r.widthFraction;
        s.lineLimit = 1;
        s.minimumScaleFactor = r.minimumScale;
        TextLayout l = engine.measure("Skiing Race", s);
        EXPECT_EQ(l.truncated, r.truncated) << r.widthFraction << " " << r.minimumScale;
        EXPECT_NEAR(l.scale, r.scale, 1.0 / 256) << r.widthFraction << " " << r.minimumScale;
        EXPECT_LE(l.size.width, *s.maxWidth + kTol);
        EXPECT_EQ(l.lines.size(), 1u);
        if (r.truncated) {
            EXPECT_EQ(l.shownText.substr(l.shownText.size() - 3), "\xE2\x80\xA6");
        } else {
            EXPECT_EQ(l.shownText, "Skiing Race");
        }
    }
}

TEST(TextEngine, CutKeepsTheLongestHeadThatFits) {
    TextStyle s = style(Font::system(15));
    s.maxWidth = 90;
    s.lineLimit = 1;
    const std::string text = "Monthly ranking update";
    TextLayout l = engine().measure(text, s);
    ASSERT_TRUE(l.truncated);
    const std::string head = l.shownText.substr(0, l.shownText.size() - 3);
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << l.shownText;
    // One more character, with the ellipsis, would be too wide.
    TextStyle free = style(Font::system(15));
    std::string longer = text.substr(0, head.size() + 1);
    while (!longer.empty() && longer.back() == ' ') longer = text.substr(0, longer.size() + 1);
    EXPECT_GT(engine().measure(longer + "\xE2\x80\xA6", free).size.width, 90);
}

TEST(TextEngine, WrapsAndCutsTheLastAllowedLine) {
    TextStyle s = style(Font::system(13));
    s.maxWidth = 80;
    const std::string text = "Build the great hall before the season ends";
    TextLayout all = engine().measure(text, s);
    ASSERT_GE(all.lines.size(), 3u);
    EXPECT_FALSE(all.truncated);
    EXPECT_NEAR(all.size.height, all.lineHeight * all.lines.size(), kTol * all.lines.size());
    s.lineLimit = 2;
    TextLayout two = engine().measure(text, s);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_TRUE(two.truncated);
    EXPECT_EQ(two.lines[0].text, all.lines[0].text);
    EXPECT_EQ(two.lines[1].text.substr(two.lines[1].text.size() - 3), "\xE2\x80\xA6");
    EXPECT_LE(two.size.width, 80 + kTol);
}

// A text with no break points takes as much work to fit, shrink and cut as what can be drawn of it,
// whatever its length: ten times the text, the same bytes shaped and the same result.
TEST(TextEngine, LongTextCostsWhatCanBeDrawn) {
    struct Row {
        std::optional<double> maxWidth;
        int lineLimit;
        double minimumScale;
    };
    const Row rows[] = {
        {std::nullopt, 1, 0.65},  // offered no width: one line as long as anyone could see
        {220, 1, 0.65},           // the next step of a construction: shrinks, then is cut
        {90, 2, 1},               // two lines: the first wraps, the second is cut
    };
    for (const Row& r : rows) {
        TextStyle s = style(Font::system(11, Font::Weight::bold));
        s.maxWidth = r.maxWidth;
        s.lineLimit = r.lineLimit;
        s.minimumScaleFactor = r.minimumScale;
        auto shaped = [&](std::size_t length, TextLayout& out) {
            const std::size_t before = TextEngine::shapedBytesOnThisThread();
            out = engine().layout(std::string(length, 'x'), s);
            return TextEngine::shapedBytesOnThisThread() - before;
        };
        TextLayout shorter, longer;
        const std::size_t work = shaped(10'000, shorter);
        ASSERT_LT(work, 10'000u) << r.lineLimit;
        EXPECT_EQ(shaped(100'000, longer), work) << r.lineLimit;
        EXPECT_EQ(longer.shownText, shorter.shownText);
        EXPECT_EQ(longer.runs, shorter.runs);
        if (!r.maxWidth) {
            EXPECT_TRUE(longer.partial);
            EXPECT_GT(longer.size.width, 8192);
            continue;
        }
        // Cut as a short text is cut: at the least scale, the longest head with "…" that fits.
        ASSERT_TRUE(longer.truncated);
        EXPECT_EQ(longer.lines.size(), static_cast<std::size_t>(r.lineLimit));
        EXPECT_NEAR(longer.scale, r.minimumScale, 1e-9);
        EXPECT_LE(longer.size.width, *r.maxWidth + kTol);
        const std::string head = longer.shownText.substr(0, longer.shownText.size() - 3);
        EXPECT_EQ(head, std::string(head.size(), 'x'));
        TextStyle free = style(Font::system(11 * r.minimumScale, Font::Weight::bold));
        const std::string lastLine = longer.lines.back().text;
        EXPECT_GT(engine().measure("x" + lastLine, free).size.width, *r.maxWidth);
    }
}

// Offered a width and no line limit, a text takes as many lines as it needs, and breaking them costs
// work linear in its length: pango lays out the rest of a paragraph again for every line it breaks,
// which a long word without break points makes quadratic.
TEST(TextEngine, LongWrappedTextCostsLinearWork) {
    for (const double width : {220.0, 0.0}) {
        TextStyle s = style(Font::system(11, Font::Weight::bold));
        s.maxWidth = width;
        auto work = [&](std::size_t length) {
            const std::size_t before = TextEngine::rewrappedBytesOnThisThread();
            const TextLayout l = engine().measure(std::string(length, 'x'), s);
            // Every character is on some line: 8000 / 40 lines or more at 220 pt, one each at none.
            EXPECT_GE(l.lines.size(), width == 0 ? length : length / 40) << width;
            EXPECT_EQ(l.shownText.size(), length);
            return TextEngine::rewrappedBytesOnThisThread() - before;
        };
        const std::size_t shorter = work(2'000);
        const std::size_t longer = work(8'000);
        // Four times the text, four times the work (a quadratic cost would be sixteen times).
        EXPECT_LT(longer, 5 * shorter) << width;
        EXPECT_LT(longer, 32 * 8'000u) << width;
    }
}

// A long wrapped text is laid out in pieces; every line, size and glyph is that of the whole text laid
// out at once.
TEST(TextEngine, PiecesOfALongTextLayOutAsTheWhole) {
    static const TextEngine whole(FontLibrary::shared().library, std::numeric_limits<std::size_t>::max());
    auto repeat = [](const std::string& part, std::size_t bytes) {
        std::string text;
        while (text.size() < bytes) text += part;
        return text;
    };
    struct Row {
        std::string text;
        Font font;
        double width;
        TextAlignment alignment = TextAlignment::leading;
        LayoutDirection direction = LayoutDirection::leftToRight;
    };
    const Font bold = Font::system(11, Font::Weight::bold);
    const Row rows[] = {
        {std::string(1'200, 'x'), bold, 220},
        {repeat("Build the great hall before the season ends. ", 1'500), Font::system(13), 180},
        {repeat("Round 12 of 40, 3:59 left; ", 1'300), bold.monospacedDigit(), 150, TextAlignment::center},
        {repeat("one\ntwo words\n\n", 900) + std::string(700, 'y'), Font::system(12), 90},
        {repeat("Quest \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 42 ", 1'400), bold, 160},
        {repeat("12 34 ", 1'000), Font::system(12, Font::Weight::regular, Font::Design::rounded), 100,
         TextAlignment::leading, LayoutDirection::rightToLeft},
        {std::string(600, 'w'), bold, 0},
    };
    for (const Row& r : rows) {
        TextStyle s = style(r.font);
        s.maxWidth = r.width;
        s.alignment = r.alignment;
        s.direction = r.direction;
        const TextLayout pieces = engine().layout(r.text, s);
        const TextLayout expected = whole.layout(r.text, s);
        const std::string name = r.text.substr(0, 24);
        ASSERT_EQ(pieces.lines.size(), expected.lines.size()) << name;
        for (std::size_t i = 0; i < expected.lines.size(); ++i) {
            const TextLine& a = pieces.lines[i];
            const TextLine& b = expected.lines[i];
            EXPECT_EQ(a.text, b.text) << name << " line " << i;
            EXPECT_EQ(a.width, b.width) << name << " line " << i;
            EXPECT_EQ(a.x, b.x) << name << " line " << i;
            EXPECT_NEAR(a.top, b.top, 1e-9) << name << " line " << i;
            EXPECT_NEAR(a.baseline, b.baseline, 1e-9) << name << " line " << i;
        }
        EXPECT_EQ(pieces.size.width, expected.size.width) << name;
        EXPECT_NEAR(pieces.size.height, expected.size.height, 1e-9) << name;
        EXPECT_EQ(pieces.shownText, expected.shownText) << name;
        ASSERT_EQ(pieces.runs.size(), expected.runs.size()) << name;
        for (std::size_t i = 0; i < expected.runs.size(); ++i) {
            ASSERT_EQ(pieces.runs[i].glyphs.size(), expected.runs[i].glyphs.size()) << name;
            for (std::size_t g = 0; g < expected.runs[i].glyphs.size(); ++g) {
                const Glyph& a = pieces.runs[i].glyphs[g];
                const Glyph& b = expected.runs[i].glyphs[g];
                EXPECT_EQ(a.id, b.id) << name << " glyph " << g;
                EXPECT_EQ(a.x, b.x) << name << " glyph " << g;
                EXPECT_NEAR(a.y, b.y, 1e-9) << name << " glyph " << g;
            }
        }
    }
}

// Every measure and glyph of two layouts of one text, bit for bit.
void expectSameLayout(const TextLayout& a, const TextLayout& b, const std::string& name) {
    EXPECT_EQ(a.shownText, b.shownText) << name;
    EXPECT_EQ(a.scale, b.scale) << name;
    EXPECT_EQ(a.truncated, b.truncated) << name;
    EXPECT_EQ(a.size, b.size) << name;
    EXPECT_EQ(a.firstBaseline, b.firstBaseline) << name;
    EXPECT_EQ(a.lastBaseline, b.lastBaseline) << name;
    EXPECT_EQ(a.ascent, b.ascent) << name;
    EXPECT_EQ(a.descent, b.descent) << name;
    EXPECT_EQ(a.lineHeight, b.lineHeight) << name;
    ASSERT_EQ(a.lines.size(), b.lines.size()) << name;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        EXPECT_EQ(a.lines[i].text, b.lines[i].text) << name;
        EXPECT_EQ(a.lines[i].x, b.lines[i].x) << name;
        EXPECT_EQ(a.lines[i].width, b.lines[i].width) << name;
        EXPECT_EQ(a.lines[i].top, b.lines[i].top) << name;
        EXPECT_EQ(a.lines[i].baseline, b.lines[i].baseline) << name;
        EXPECT_EQ(a.lines[i].height, b.lines[i].height) << name;
    }
    EXPECT_EQ(a.runs, b.runs) << name;
}

// Lines in the design's own face are shaped with harfbuzz directly; pango, which shapes everything
// else, is the reference: the same sizes, baselines, scale, cut and glyphs, bit for bit.
TEST(TextEngine, DirectShapingMatchesPango) {
    static const TextEngine viaPango(FontLibrary::shared().library, TextEngine::kDefaultWrapPiece, false);
    using W = Font::Weight;
    using D = Font::Design;
    struct Row {
        const char* text;
        Font font;
        std::optional<double> maxWidth = std::nullopt;
        std::optional<int> lineLimit = std::nullopt;
        double minimumScale = 1;
        TextAlignment alignment = TextAlignment::leading;
        LayoutDirection direction = LayoutDirection::leftToRight;
    };
    const Row rows[] = {
        {"Skiing Race", Font::system(17, W::bold)},
        {"Island Quest", Font::system(15, W::bold)},
        {"Time remaining", Font::system(11, W::semibold)},
        {"4:00:00", Font::system(40, W::heavy, D::rounded).monospacedDigit()},
        {"12:34:56", Font::system(33, W::bold).monospacedDigit()},
        {"0", Font::system(12)},
        {"4/7 wins", Font::system(12, W::medium)},
        {"#7", Font::system(28, W::heavy, D::rounded)},
        {"1,234,567 pts", Font::system(13, W::semibold).monospacedDigit()},
        {"Chapter 3", Font::system(11, W::medium, D::rounded)},
        {"Next: Patch the roof", Font::system(11, W::bold), 220, 1, 0.65},
        {"Monthly ranking update", Font::system(15), 90, 1},
        {"Monthly ranking update", Font::system(15), 90, 1, 0.5},
        {"Build the great hall before the season ends", Font::system(13, W::bold), 120, 1, 0.8},
        {"Skiing Race", Font::system(20, W::semibold), 80, 1, 0.5},
        {"Skiing Race", Font::system(20, W::semibold), 80, 1, 0.7},
        {"Skiing Race", Font::system(20, W::semibold), 2, 1, 0.5},
        {"Caf\xC3\xA9 \xE2\x80\x9Cquotes\xE2\x80\x9D \xE2\x80\x93 dash", Font::system(14, W::regular)},
        {"Updated 9:41 AM", Font::system(10, W::regular, D::rounded), 300, 2},
        {"TOP 100", Font::system(9, W::heavy), 30, 1, 0.6, TextAlignment::center},
        {"AVAWAY To", Font::system(17.5, W::bold, D::rounded)},
        {"Round 12 of 40, 3:59 left", Font::system(15, W::bold, D::rounded).monospacedDigit(), 70, 1, 0.7},
        {"\xE2\x80\xA6", Font::system(12, W::bold).monospacedDigit()},
        {"wins", Font::system(7.4, W::medium).monospacedDigit(), 10, 1, 0.5},
        {"Ends in", Font::system(12, W::semibold, D::rounded).monospacedDigit()},
        {"4/7 wins", Font::system(10, W::medium).monospacedDigit()},
        {"3/10", Font::system(12, W::bold).monospacedDigit()},
        {"1,236,457", Font::system(12, W::bold).monospacedDigit(), 40, 1, 0.6},
        {"3/10 levels", Font::system(12, W::bold).monospacedDigit(), 50, 1},
        {"8:50 AM", Font::system(11, W::semibold).monospacedDigit()},
        {"12/40", Font::system(13, W::heavy, D::rounded).monospacedDigit()},
        {"Level 10 of 12", Font::system(11, W::regular).monospacedDigit(), 60, 1, 0.75},
        {"8:50\xE2\x80\xAF"
         "AM",
         Font::system(9)},
        // Offered no width: a line for each character.
        {"Time remaining", Font::system(11, W::semibold), 0},
        {"available", Font::system(10, W::regular, D::rounded), 0},
        {"Monthly  Ranking", Font::system(13, W::heavy), 0, std::nullopt, 1, TextAlignment::center},
        {"AVAWAY To", Font::system(17, W::bold), 0, std::nullopt, 1, TextAlignment::trailing},
        {"x", Font::system(9).monospacedDigit(), 0},
        {"Chapter", Font::system(15, W::bold), 0},
        {"Kapitel Aktualisiert", Font::system(14, W::bold), 0},
        {"Verbleibende Zeit", Font::system(11, W::semibold), 0},
        {"Reparaturen abgeschlossen", Font::system(12, W::medium, D::rounded), 0},
        {"fill ill il li ft Wall Tiny II", Font::system(11), 0},
        {"Monatsrangliste", Font::system(13, W::heavy, D::rounded), 0},
        {"Score 1,234,567", Font::system(12, W::bold), 0},
        {"TOP 100", Font::system(9, W::bold), 0},
        {"Chapter 1", Font::system(15, W::bold), 0, std::nullopt, 1, TextAlignment::center},
        {"12/40", Font::system(20, W::bold).monospacedDigit(), 0},
        {"7", Font::system(10).monospacedDigit(), 0},
        {"99% (42) done", Font::system(13, W::medium, D::rounded), 0},
        // Right to left: a text with a Latin letter is still a left-to-right paragraph.
        {"Skiing Race", Font::system(17, W::semibold), std::nullopt, 1, 1, TextAlignment::leading,
         LayoutDirection::rightToLeft},
        {"Skiing Race", Font::system(17, W::semibold), 60, 1, 0.5, TextAlignment::trailing,
         LayoutDirection::rightToLeft},
        {"Monthly ranking update", Font::system(15), 90, 1, 1, TextAlignment::leading,
         LayoutDirection::rightToLeft},
        {"4/7 wins", Font::system(10, W::medium).monospacedDigit(), 200, 1, 1, TextAlignment::center,
         LayoutDirection::rightToLeft},
        {"Skiing Race", Font::system(17), 3, 1, 1, TextAlignment::leading, LayoutDirection::rightToLeft},
        {"#42", Font::system(12, W::bold, D::rounded).monospacedDigit(), std::nullopt, 1, 1,
         TextAlignment::leading, LayoutDirection::rightToLeft},
    };
    // With the faces' own metrics and with the phone's (letter-spaced, where texts offered no width go to
    // pango, which spaces a letter and its hyphen).
    static const TextEngine rawViaPango(rawLibrary(), TextEngine::kDefaultWrapPiece, false);
    for (const auto& [direct, reference] :
         {std::pair{&rawEngine(), &rawViaPango}, std::pair{&engine(), &viaPango}}) {
        std::size_t unseen = 0, rowsOfWidth = 0;
        for (const Row& r : rows) {
            TextStyle s = style(r.font);
            s.maxWidth = r.maxWidth;
            s.lineLimit = r.lineLimit;
            s.minimumScaleFactor = r.minimumScale;
            s.alignment = r.alignment;
            s.direction = r.direction;
            const std::size_t before = TextEngine::pangoLayoutsOnThisThread();
            const TextLayout a = direct->layout(r.text, s);
            const bool ofWidth = r.maxWidth != std::optional<double>(0);
            rowsOfWidth += ofWidth;
            if (TextEngine::pangoLayoutsOnThisThread() == before && (direct == &rawEngine() || ofWidth))
                ++unseen;
            const TextLayout b = reference->layout(r.text, s);
            expectSameLayout(a, b, r.text);
        }
        // Most of these never reach pango: "#42", the cut to "…" right to left, a space after punctuation,
        // and texts offered no width where the rest of a word is narrower than a letter and its hyphen do.
        const std::size_t considered = direct == &rawEngine() ? std::size(rows) : rowsOfWidth;
        EXPECT_GE(unseen, considered * 3 / 4) << unseen;
    }
}

// Offered no width, a text breaks after every character, and pango hyphenates after a letter inside a
// word unless the rest of the word is narrower: random texts of words of letters and of digits and
// punctuation, in every face, with digits in cells and without, must come out as pango lays them out. Some
// words mix the two, which the direct path leaves to pango, and some digits meet spaces in cells.
TEST(TextEngine, LinesOfNoWidthMatchPango) {
    static const TextEngine rawViaPango(rawLibrary(), TextEngine::kDefaultWrapPiece, false);
    static const TextEngine viaPango(FontLibrary::shared().library, TextEngine::kDefaultWrapPiece, false);
    // With the faces' own metrics and letter-spaced with the phone's.
    for (const auto& [engineOf, reference] :
         {std::pair{&rawEngine(), &rawViaPango}, std::pair{&engine(), &viaPango}}) {
        const std::string letters = "aeilmnorstTVWAfj", others = "0123456789,/%()!?#+&";
        constexpr std::size_t kTexts = 1000;
        std::mt19937 random(17);
        std::size_t direct = 0;
        for (std::size_t n = 0; n < kTexts; ++n) {
            std::string text;
            const std::size_t words = 1 + random() % 3;
            for (std::size_t w = 0; w < words; ++w) {
                if (w > 0) text += std::string(1 + random() % 2, ' ');
                const int kind = static_cast<int>(random() % 8);  // 0: mixed, 1-4: letters, else digits
                const std::size_t length = 1 + random() % 5;
                for (std::size_t i = 0; i < length; ++i) {
                    const bool letter = kind == 0 ? random() % 2 == 0 : kind <= 4;
                    const std::string& from = letter ? letters : others;
                    text += from[random() % from.size()];
                }
            }
            Font font = Font::system(8 + static_cast<double>(random() % 130) / 10,
                                     static_cast<Font::Weight>(random() % 5),
                                     random() % 2 ? Font::Design::rounded : Font::Design::standard);
            if (random() % 2) font = font.monospacedDigit();
            TextStyle s = style(font);
            s.maxWidth = 0;
            const std::size_t before = TextEngine::pangoLayoutsOnThisThread();
            const TextLayout a = engineOf->layout(text, s);
            if (TextEngine::pangoLayoutsOnThisThread() == before) ++direct;
            expectSameLayout(a, reference->layout(text, s), "\"" + text + "\"");
        }
        EXPECT_GE(direct, kTexts / 3);  // the direct path is what is tried here
    }
}

// The shaper keeps the pieces of a line between its digits, and its lines, for every line that holds
// them: thousands of counts and countdowns share a few pieces. A line laid out after others that
// share its pieces must come out as on its own, and as pango lays it out.
TEST(TextEngine, LinesThatSharePiecesLayOutAsOnTheirOwn) {
    static const TextEngine viaPango(FontLibrary::shared().library, TextEngine::kDefaultWrapPiece, false);
    using W = Font::Weight;
    using D = Font::Design;
    const Font count = Font::system(10, W::medium).monospacedDigit();
    const Font timer = Font::system(12, W::bold, D::rounded).monospacedDigit();
    struct Row {
        const char* text;
        Font font;
        std::optional<double> maxWidth = std::nullopt;
    };
    const Row rows[] = {
        {"13/104 levels", count},
        {"14/105 levels", count},
        {"0/100 levels", count},
        {"14/105 wins", count},
        {"14/105", count},  // the same "/" with no letter: of no script
        {"/", count},
        {"levels", count},
        {"9:25:52", timer},
        {"9:26:29", timer},
        {"19:26:29", timer},
        {":", timer},
        {"13/104 levels", count, 40},
        {"14/105 levels", count, 40},
        {"Skiing Race", Font::system(11, W::bold), 0},
        {"Island Quest", Font::system(11, W::bold), 0},
    };
    const TextEngine shared(FontLibrary::shared().library);
    for (const Row& r : rows) {
        TextStyle s = style(r.font);
        s.maxWidth = r.maxWidth;
        s.lineLimit = r.maxWidth && *r.maxWidth > 0 ? std::optional<int>(1) : std::nullopt;
        s.minimumScaleFactor = 0.74;
        const TextLayout after = shared.layout(r.text, s);
        const TextEngine alone(FontLibrary::shared().library);
        const TextLayout first = alone.layout(r.text, s);
        const TextLayout reference = viaPango.layout(r.text, s);
        for (const TextLayout* other : {&first, &reference}) {
            const std::string name = std::string(r.text) + (other == &first ? " alone" : " by pango");
            EXPECT_EQ(after.shownText, other->shownText) << name;
            EXPECT_EQ(after.scale, other->scale) << name;
            EXPECT_EQ(after.size, other->size) << name;
            ASSERT_EQ(after.lines.size(), other->lines.size()) << name;
            for (std::size_t i = 0; i < after.lines.size(); ++i) {
                EXPECT_EQ(after.lines[i].text, other->lines[i].text) << name;
                EXPECT_EQ(after.lines[i].width, other->lines[i].width) << name;
            }
            EXPECT_EQ(after.runs, other->runs) << name;
        }
    }
}

// Control characters are not drawn and not reported as shown; tab and line breaks are laid out.
TEST(TextEngine, DrawsNoControlCharacters) {
    struct Row {
        std::string text;
        std::string drawn;  // by hand: the text without its controls
        bool dropped;
    };
    const Row rows[] = {
        {std::string("Patch") + '\0' + " the roof", "Patch the roof", true},
        {"\x1b[31mred\x07", "[31mred", true},
        {"a\x7f b\x01", "a b", true},
        {"C1 \xC2\x85next \xC2\x9F", "C1 next ", true},
        {std::string(1, '\0'), "", true},
        {"tab\there", "tab\there", false},
        {"two\nlines", "two\nlines", false},
        {"\xC2\xA0no-break \xC2\xA9", "\xC2\xA0no-break \xC2\xA9",
         false},  // U+00A0 and U+00A9 are not controls
    };
    const TextStyle s = style(Font::system(13));
    for (const Row& r : rows) {
        const TextLayout l = engine().layout(r.text, s);
        const TextLayout clean = engine().layout(r.drawn, s);
        EXPECT_EQ(l.shownText, r.drawn);
        EXPECT_EQ(l.droppedControls, r.dropped) << r.drawn;
        EXPECT_EQ(l.size, clean.size) << r.drawn;
        EXPECT_EQ(l.runs, clean.runs) << r.drawn;
    }
}

TEST(TextEngine, AlignsLinesByDirection) {
    TextStyle s = style(Font::system(13));
    s.maxWidth = 60;
    const std::string text = "Wide words in\nit";
    struct Row {
        TextAlignment alignment;
        LayoutDirection direction;
        double expectedFraction;  // of the free space before the short line
    };
    const Row rows[] = {
        {TextAlignment::leading, LayoutDirection::leftToRight, 0},
        {TextAlignment::center, LayoutDirection::leftToRight, 0.5},
        {TextAlignment::trailing, LayoutDirection::leftToRight, 1},
        {TextAlignment::leading, LayoutDirection::rightToLeft, 1},
        {TextAlignment::trailing, LayoutDirection::rightToLeft, 0},
    };
    for (const Row& r : rows) {
        s.alignment = r.alignment;
        s.direction = r.direction;
        TextLayout l = engine().measure(text, s);
        ASSERT_GE(l.lines.size(), 2u);
        const TextLine& last = l.lines.back();
        EXPECT_NEAR(last.x, (l.size.width - last.width) * r.expectedFraction, kTol);
    }
}

TEST(TextEngine, EmptyTextHasNoSize) {
    TextLayout l = engine().layout("", style(Font::system(17)));
    EXPECT_EQ(l.size, (Size{0, 0}));
    EXPECT_TRUE(l.runs.empty());
}

TEST(TextEngine, GlyphsAdvanceAcrossTheLine) {
    TextLayout l = engine().layout("Hello", style(Font::system(17)));
    ASSERT_EQ(l.runs.size(), 1u);
    ASSERT_EQ(l.runs[0].glyphs.size(), 5u);
    EXPECT_EQ(l.runs[0].fontSize, 17);
    EXPECT_NEAR(l.runs[0].glyphs[0].x, 0, kTol);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_GT(l.runs[0].glyphs[i].x, l.runs[0].glyphs[i - 1].x);
    EXPECT_LT(l.runs[0].glyphs[4].x, l.size.width);
    EXPECT_NEAR(l.runs[0].glyphs[0].y, l.firstBaseline, kTol);
}

TEST(TextEngine, MeasuresAlikeOnManyThreads) {
    // Threads share pango's contexts, one thread at a time each: a context that served one thread must give
    // the next the same result. The direct shaper takes the first text, pango the others.
    struct Case {
        const char* text;
        std::optional<int> lineLimit;
        bool pango;
    };
    const Case cases[] = {
        {"Round 12 of 40, 3:59 left", 1, false},
        {"Round 12 of 40, 3:59 left on the ridge before the gate closes", std::nullopt, true},
        {"\u0627\u0644\u062c\u0648\u0644\u0629 12", 1, true},
    };
    for (const Case& c : cases) {
        TextStyle s = style(Font::system(15, Font::Weight::bold, Font::Design::rounded).monospacedDigit());
        s.maxWidth = 70;
        s.lineLimit = c.lineLimit;
        s.minimumScaleFactor = 0.7;
        const std::size_t before = TextEngine::pangoLayoutsOnThisThread();
        const TextLayout expected = engine().layout(c.text, s);
        EXPECT_EQ(TextEngine::pangoLayoutsOnThisThread() > before, c.pango) << c.text;
        std::vector<std::vector<TextLayout>> results(4);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < results.size(); ++i) {
            threads.emplace_back([&, i] {
                for (int k = 0; k < 20; ++k) results[i].push_back(engine().layout(c.text, s));
            });
        }
        for (std::thread& t : threads) t.join();
        for (const std::vector<TextLayout>& thread : results) {
            for (const TextLayout& r : thread) {
                EXPECT_EQ(r.shownText, expected.shownText) << c.text;
                EXPECT_EQ(r.scale, expected.scale) << c.text;
                EXPECT_EQ(r.lines.size(), expected.lines.size()) << c.text;
                EXPECT_EQ(r.runs, expected.runs) << c.text;
            }
        }
    }
}

}  // namespace
}  // namespace ui
