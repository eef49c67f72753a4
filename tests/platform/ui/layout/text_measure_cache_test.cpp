/*
 * Checks that a cache of text measurements changes only who does the measuring, never the answer.
 * Most tests here put an answer that went through the cache beside one from the engine directly,
 * either as a string that spells out the measured text or as a dump of a whole layout. Entry
 * counts then show that answers were kept, shared between askers or left alone. The engine under
 * the caches is the standard context's, except in the last test, which gives a cache a different
 * engine on purpose. Each test builds its own cache, so no entries pass from one to the next.
 */
#include "platform/ui/layout/text_measure_cache.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/layout/layout_dump.hpp"
#include "platform/ui/layout/layout_engine.hpp"
#include "platform/ui/ui.hpp"

namespace ui {
namespace {

const TextEngine& engine() {
    return *LayoutContext::standard().textEngine;
}

// Everything a layout reads of a measured text, to compare a kept answer with a fresh one.
std::string describe(const TextLayout& t) {
    // Holds only numbers and fixed words. The texts themselves are appended as strings, so a long
    // one cannot be cut by the buffer and hide a difference.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "size %.4f x %.4f, baselines %.4f %.4f, scale %.4f, %s%s",
                  t.size.width, t.size.height, t.firstBaseline, t.lastBaseline, t.scale,
                  t.truncated ? "cut, " : "", t.partial ? "partial, " : "");
    // Four decimals are kept, so two answers that differ by less than about 0.0001 may read the
    // same.
    std::string out = std::string(buffer) + "shown \"" + t.shownText + "\"";
    for (const TextLine& line : t.lines) {
        std::snprintf(buffer, sizeof buffer, " | line x %.4f w %.4f top %.4f", line.x, line.width, line.top);
        out += buffer + std::string(" \"") + line.text + "\"";
    }
    for (const GlyphRun& run : t.runs) {
        std::snprintf(buffer, sizeof buffer, " | run %.4f pt, %zu glyphs", run.fontSize, run.glyphs.size());
        out += buffer;
        // Glyph ids and positions are listed one by one: two runs with the same size and count
        // still differ if a single glyph moved.
        for (const Glyph& g : run.glyphs) {
            std::snprintf(buffer, sizeof buffer, " %u@%.4f,%.4f", g.id, g.x, g.y);
            out += buffer;
        }
    }
    for (const std::string& c : t.missingCharacters) out += " missing " + c;
    return out;
}

// The flag picks the engine call just as the last argument of the cache's get does, so both sides
// of a comparison must be given the same value.
std::string fresh(std::string_view text, const TextStyle& style, bool glyphs) {
    return describe(glyphs ? engine().layout(text, style) : engine().measure(text, style));
}

// Leaves the rest of the style at its defaults, so two styles built here differ only in what was
// passed. A width of 0 is a real offer and is not the same as none.
TextStyle styleOf(Font font, std::optional<double> maxWidth = std::nullopt,
                  std::optional<int> lineLimit = std::nullopt) {
    TextStyle s;
    s.font = font;
    s.maxWidth = maxWidth;
    s.lineLimit = lineLimit;
    return s;
}

// Each row changes one thing the engine measures with. Asked after the first text, the cache must
// answer for the second as a fresh measurement does, which differs from the first's: a key that left
// that part out would hand back the first text's answer.
TEST(TextMeasureCache, AnswersAsAFreshMeasurementForEveryPartOfTheKey) {
    const TextStyle plain = styleOf(Font::system(11));
    // Base for the rows on width, line limit and scale: at 40 points and one line the longer texts
    // do not fit, so a change to any of these shows in the answer.
    const TextStyle narrow = styleOf(Font::system(11), 40, 1);
    const TextStyle twoLines = styleOf(Font::system(11), 200);
    struct Row {
        const char* name;
        std::string firstText;
        TextStyle first;
        std::string secondText;
        TextStyle second;
        // Both flags default to false, so a row that leaves them out compares two measurements
        // without glyphs.
        bool firstGlyphs = false;
        bool secondGlyphs = false;
    };
    std::vector<Row> rows;
    rows.push_back({"text", "Skiing Race", plain, "Island Quest", plain});
    {
        TextStyle bigger = plain;
        bigger.font.size = 13;
        rows.push_back({"font size", "Skiing Race", plain, "Skiing Race", bigger});
    }
    rows.push_back({"weight", "Skiing Race", styleOf(Font::system(11, Font::Weight::regular)), "Skiing Race",
                    styleOf(Font::system(11, Font::Weight::bold))});
    rows.push_back({"design", "Skiing Race", styleOf(Font::system(11, Font::Weight::bold)), "Skiing Race",
                    styleOf(Font::system(11, Font::Weight::bold, Font::Design::rounded))});
    // Ones are used because the row needs a digit whose own width differs from the shared one;
    // otherwise both styles would measure alike.
    rows.push_back(
        {"digits of equal width", "1111", plain, "1111", styleOf(Font::system(11).monospacedDigit())});
    rows.push_back({"width offered", "Levels cleared today", plain, "Levels cleared today",
                    styleOf(Font::system(11), 40)});
    // Both styles allow one line, 60 points against 40, so the width is the only difference.
    rows.push_back({"another width", "Levels cleared today", styleOf(Font::system(11), 60, 1),
                    "Levels cleared today", narrow});
    // None and nothing: a text offered no width at all is not one offered as much as it likes.
    rows.push_back({"no width", "Levels", plain, "Levels", styleOf(Font::system(11), 0)});
    rows.push_back({"no line limit", "Levels cleared today", styleOf(Font::system(11), 40),
                    "Levels cleared today", styleOf(Font::system(11), 40, 0)});
    rows.push_back({"line limit", "Levels cleared today", styleOf(Font::system(11), 40, 2),
                    "Levels cleared today", narrow});
    {
        TextStyle shrinking = narrow;
        shrinking.minimumScaleFactor = 0.5;
        rows.push_back({"least scale", "Levels cleared", narrow, "Levels cleared", shrinking});
    }
    {
        // Two lines of unequal length: the short "Hi" has room to move, and its x is where
        // alignment, and direction in the next row, shows up.
        TextStyle centred = twoLines;
        centred.alignment = TextAlignment::center;
        rows.push_back({"alignment", "Hi\nLevels cleared", twoLines, "Hi\nLevels cleared", centred});
    }
    {
        TextStyle mirrored = twoLines;
        mirrored.direction = LayoutDirection::rightToLeft;
        rows.push_back({"direction", "Hi\nLevels cleared", twoLines, "Hi\nLevels cleared", mirrored});
    }
    // Text and style are identical here, and the two orders are both tried: an entry without
    // glyphs must not serve a request for them, nor the reverse.
    rows.push_back({"glyphs", "Skiing Race", plain, "Skiing Race", plain, false, true});
    rows.push_back({"no glyphs", "Skiing Race", plain, "Skiing Race", plain, true, false});

    for (const Row& row : rows) {
        const std::string firstFresh = fresh(row.firstText, row.first, row.firstGlyphs);
        const std::string secondFresh = fresh(row.secondText, row.second, row.secondGlyphs);
        // If both answers were equal, a cache that mixed up the two keys would still pass, so such
        // a row stops the test.
        ASSERT_NE(firstFresh, secondFresh) << row.name << ": the row must change the answer";
        // A new cache for each row, so that the count of two below covers this row's keys alone.
        const TextMeasureCache cache(engine());
        EXPECT_EQ(describe(cache.get(row.firstText, row.first, row.firstGlyphs)), firstFresh) << row.name;
        EXPECT_EQ(describe(cache.get(row.secondText, row.second, row.secondGlyphs)), secondFresh) << row.name;
        // And kept: asked again, each still gives its own.
        EXPECT_EQ(describe(cache.get(row.firstText, row.first, row.firstGlyphs)), firstFresh) << row.name;
        // Three requests, two keys: the repeated one must have found its entry and not added
        // another.
        EXPECT_EQ(cache.size(), 2u) << row.name;
    }
}

TEST(TextMeasureCache, PastItsCapacityMeasuresAfreshAndKeepsNoMore) {
    const TextMeasureCache cache(engine(), 1);
    const TextStyle style = styleOf(Font::system(12));
    EXPECT_EQ(describe(cache.get("Skiing Race", style, false)), fresh("Skiing Race", style, false));
    const std::vector<std::string> texts{"Island Quest", "Levels cleared", "Time remaining"};
    for (const std::string& text : texts) {
        EXPECT_EQ(describe(cache.get(text, style, false)), fresh(text, style, false)) << text;
    }
    // One shard of sixteen may hold what a capacity of one rounds up to: no more than that.
    EXPECT_LE(cache.size(), 4u);
}

TEST(TextMeasureCache, ThreadsAskingTogetherGetWhatEachWouldMeasure) {
    const TextMeasureCache cache(engine());
    const TextStyle style = styleOf(Font::system(10, Font::Weight::medium).monospacedDigit());
    std::vector<std::string> texts;
    // Sixty distinct texts, from "0/100 wins" to "59/159 wins".
    for (int i = 0; i < 60; ++i) texts.push_back(std::to_string(i) + "/" + std::to_string(100 + i) + " wins");
    std::vector<std::string> expected;
    for (const std::string& text : texts) expected.push_back(fresh(text, style, false));
    // Sized before any thread starts: each thread then appends to its own inner vector, and the
    // outer one never moves, so no lock is needed.
    std::vector<std::vector<std::string>> got(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < got.size(); ++t) {
        // The index is captured by value because the loop goes on changing it; everything else is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (const std::string& text : texts) got[t].push_back(describe(cache.get(text, style, false)));
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const auto& answers : got) EXPECT_EQ(answers, expected);
    // Four threads make 240 requests for sixty keys. Two threads that miss on the same text at
    // once must still leave one entry.
    EXPECT_EQ(cache.size(), texts.size());
}

// Layouts that share one cache lay out as layouts that measure for themselves, whatever their
// environment changes between them: the font, the size, the direction, the locale of a date.
TEST(TextMeasureCache, SharedByLayoutsOfDifferentEnvironmentsChangesNoLayout) {
    const View card = VStack({.alignment = HorizontalAlignment::leading, .spacing = 2},
                             Text::verbatim("Skiing Race"), Text::verbatim("Levels cleared, 13/104"),
                             HStack(Text::verbatim("Time remaining"), Spacer(), Text::verbatim("9:27:06")))
                          .lineLimit(1)
                          .minimumScaleFactor(0.7);
    EnvironmentValues small;
    small.font = Font::system(11);
    EnvironmentValues large;
    large.font = Font::system(15, Font::Weight::semibold);
    EnvironmentValues rounded = small;
    rounded.font = Font::system(11, Font::Weight::bold, Font::Design::rounded);
    EnvironmentValues mirrored = small;
    mirrored.layoutDirection = LayoutDirection::rightToLeft;
    struct Case {
        const char* name;
        EnvironmentValues env;
        double width;
    };
    // The last case repeats the first after the others have added their entries, so its texts are
    // asked for again from a cache holding other fonts, widths and directions.
    const Case cases[] = {{"small", small, 160}, {"large", large, 160},       {"rounded", rounded, 160},
                          {"narrow", small, 70}, {"mirrored", mirrored, 160}, {"small again", small, 160}};

    const LayoutContext& standard = LayoutContext::standard();
    const TextMeasureCache cache(*standard.textEngine);
    // A copy of the standard context with the same engine the cache was made with; a cache of
    // another engine would be ignored, as the last test shows.
    LayoutContext shared = standard;
    shared.measurements = &cache;
    for (const Case& c : cases) {
        const ProposedSize proposal = ProposedSize::exactly({c.width, 80});
        const LayoutResult alone = layoutView(card, proposal, c.env, standard);
        const LayoutResult together = layoutView(card, proposal, c.env, shared);
        EXPECT_EQ(dumpLayout(together.root), dumpLayout(alone.root)) << c.name;
        // Stops the test on a mismatch, since the loop below indexes both lists by the length of
        // one.
        ASSERT_EQ(together.records.texts.size(), alone.records.texts.size()) << c.name;
        for (std::size_t i = 0; i < alone.records.texts.size(); ++i) {
            EXPECT_EQ(together.records.texts[i].shown, alone.records.texts[i].shown) << c.name;
            EXPECT_EQ(together.records.texts[i].scale, alone.records.texts[i].scale) << c.name;
        }
    }
    // Without this, a layout that ignored the cache would pass every comparison above.
    EXPECT_GT(cache.size(), 0u);
}

// A cache made by another engine is not used: a layout neither reads nor fills it.
TEST(TextMeasureCache, ACacheOfAnotherEngineIsLeftAlone) {
    const TextEngine other(FontLibrary::shared().library, TextEngine::kDefaultWrapPiece, false);
    const TextMeasureCache foreign(other);
    // Puts in one entry, for a text the layout below does not use. Had the layout filled this
    // cache, the count at the end would be two.
    foreign.get("Island Quest", styleOf(Font::system(11)), false);

    LayoutContext context = LayoutContext::standard();
    context.measurements = &foreign;
    const View text = Text::verbatim("Skiing Race").font(Font::system(11));
    const LayoutResult withForeign = layoutView(text, ProposedSize::unspecified(), {}, context);
    const LayoutResult alone = layoutView(text, ProposedSize::unspecified(), {}, LayoutContext::standard());
    EXPECT_EQ(dumpLayout(withForeign.root), dumpLayout(alone.root));
    EXPECT_EQ(foreign.size(), 1u);
}

}  // namespace
}  // namespace ui
