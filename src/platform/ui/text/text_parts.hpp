#pragma once

// Internal to the text engine and its pango backend: the steps both take to put a laid-out text together.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/text/glyph_run.hpp"
#include "platform/ui/text/text_engine.hpp"

namespace ui::detail {

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
// pango's units per point
inline constexpr int kPangoScale = 1024;
// Wider than any presentation by far: a line longer than this, offered no width, is shaped only so far.
inline constexpr double kWidestNaturalLine = 8192;

inline double points(int pangoUnits) {
    return static_cast<double>(pangoUnits) / kPangoScale;
}

inline bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text up to `offset`, without the spaces before it, and "…".
std::string cutAt(std::string_view text, std::size_t offset);

// Adds a glyph to the last run, or to a new one when the face or size differs.
void appendGlyph(std::vector<GlyphRun>& runs, const std::string& file, double size, Glyph glyph);

// Sets the text's size, baselines and line height from its lines (tops and baselines from the top of
// the first one's layout), aligns each line in the widest and moves them into `result`.
void placeLines(std::vector<TextLine> lines, const TextStyle& style, TextLayout& result);

// The work counters of TextEngine, kept for the calling thread.
void countShapedBytes(std::size_t bytes);
void countRewrappedBytes(std::size_t bytes);

}  // namespace ui::detail
