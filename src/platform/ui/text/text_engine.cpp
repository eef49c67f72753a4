#include "platform/ui/text/text_engine.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/ui/text/control_characters.hpp"
#include "platform/ui/text/measure_cache.hpp"
#include "platform/ui/text/pango_text.hpp"
#include "platform/ui/text/strong_direction.hpp"
#include "platform/ui/text/text_parts.hpp"

namespace ui {

namespace {

using detail::appendGlyph;
using detail::cutAt;
using detail::isAsciiDigit;
using detail::kEllipsis;
using detail::kPangoScale;
using detail::kWidestNaturalLine;
using detail::points;

// Bytes of text this thread has handed to pango to shape: where the cost of long texts lies.
thread_local std::size_t shapedBytes = 0;
// Layouts made with glyph runs on this thread: only what is drawn needs them.
thread_local std::size_t glyphLayouts = 0;
// Bytes pango lays out again to break lines on this thread (see wrapWork in the pango backend).
thread_local std::size_t rewrappedBytes = 0;
// Texts laid out through pango on this thread.
thread_local std::size_t pangoLayouts = 0;

double alignedX(TextAlignment alignment, LayoutDirection direction, double boxWidth, double lineWidth) {
    const bool rtl = direction == LayoutDirection::rightToLeft;
    switch (alignment) {
        case TextAlignment::center:
            return (boxWidth - lineWidth) / 2;
        case TextAlignment::leading:
            return rtl ? boxWidth - lineWidth : 0;
        case TextAlignment::trailing:
            return rtl ? 0 : boxWidth - lineWidth;
    }
    return 0;
}

// Whether a text the direct shaper handles starts left to right, as pango finds a paragraph's direction:
// from its first strong character. Such a text holds no right-to-left or embedding characters, so that is
// whether it holds a strong left-to-right one.
bool startsLeftToRight(std::string_view text) {
    for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
        if (isStrongLeftToRight(g_utf8_get_char(p))) return true;
    }
    return false;
}

constexpr std::size_t kWrapPiece = TextEngine::kDefaultWrapPiece;

// Gives every line of a laid-out text the phone's line box at `size`, whatever faces drew it, and moves
// each glyph with the baseline of its line.
void fitLineBox(TextLayout& layout, MetricsProfile::LineBox box, double size) {
    if (layout.lines.empty()) return;
    const auto units = [](double pts) { return static_cast<int>(std::floor(pts * kPangoScale + 0.5)); };
    const double ascent = points(units(box.ascender * size));
    const double height = ascent + points(units(box.descender * size));
    std::vector<double> from;  // each line's baseline as laid out
    for (const TextLine& line : layout.lines) from.push_back(line.baseline);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& line = layout.lines[i];
        line.top = static_cast<double>(i) * height;
        line.height = height;
        line.baseline = line.top + ascent;
    }
    for (GlyphRun& run : layout.runs) {
        for (Glyph& glyph : run.glyphs) {
            // A glyph sits on the baseline of its line, marks a little off it: the nearest one is its line's.
            std::size_t line = 0;
            for (std::size_t i = 1; i < from.size(); ++i) {
                if (std::fabs(glyph.y - from[i]) < std::fabs(glyph.y - from[line])) line = i;
            }
            glyph.y += layout.lines[line].baseline - from[line];
        }
    }
    const TextLine& first = layout.lines.front();
    const TextLine& last = layout.lines.back();
    layout.size.height = last.top + last.height;
    layout.firstBaseline = first.baseline;
    layout.lastBaseline = last.baseline;
    layout.ascent = ascent;
    layout.descent = height - ascent;
    layout.lineHeight = height;
}

// Whether digits are most of a text, whose width is then as uncertain as the digits'.
bool mostlyDigits(std::string_view text) {
    std::size_t digits = 0, others = 0;
    for (char c : text) {
        if (isAsciiDigit(c)) {
            ++digits;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != ' ') {
            ++others;
        }
    }
    return digits > others;
}

// The characters of a UTF-8 text.
std::int64_t characterCount(std::string_view text) {
    std::int64_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

namespace detail {

std::string cutAt(std::string_view text, std::size_t offset) {
    std::string shown(text.substr(0, offset));
    while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\n' || shown.back() == '\t'))
        shown.pop_back();
    shown += kEllipsis;
    return shown;
}

void appendGlyph(std::vector<GlyphRun>& runs, const std::string& file, double size, Glyph glyph) {
    if (runs.empty() || runs.back().fontFile != file || runs.back().fontSize != size) {
        runs.push_back(GlyphRun{file, size, {}});
    }
    runs.back().glyphs.push_back(glyph);
}

void placeLines(std::vector<TextLine> lines, const TextStyle& style, TextLayout& result) {
    double widest = 0;
    for (const TextLine& line : lines) widest = std::max(widest, line.width);
    const TextLine& first = lines.front();
    const TextLine& last = lines.back();
    result.size = Size{widest, last.top + last.height - first.top};
    result.firstBaseline = first.baseline - first.top;
    result.lastBaseline = last.baseline - first.top;
    result.ascent = first.baseline - first.top;
    result.descent = first.top + first.height - first.baseline;
    result.lineHeight = first.height;
    const double firstTop = first.top;
    for (TextLine& line : lines) {
        line.x = alignedX(style.alignment, style.direction, widest, line.width);
        line.top -= firstTop;
        line.baseline -= firstTop;
    }
    for (TextLine& line : lines) result.lines.push_back(std::move(line));
}

void countShapedBytes(std::size_t bytes) {
    shapedBytes += bytes;
}

void countRewrappedBytes(std::size_t bytes) {
    rewrappedBytes += bytes;
}

}  // namespace detail

TextEngine::TextEngine(std::shared_ptr<const FontLibrary> library, std::size_t wrapPiece, bool direct)
    : library_(std::move(library)), wrapPiece_(std::max(wrapPiece, kWrapPiece)) {
    if (direct && library_) direct_ = std::make_unique<const DirectShaper>(*library_);
    measured_ = std::make_unique<const MeasureCache>();
}

TextEngine::~TextEngine() = default;

std::size_t TextEngine::pangoLayoutsOnThisThread() {
    return pangoLayouts;
}

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Punctuation that pango breaks after like a digit: of no script, so never with a hyphen.
bool isPlainPunctuation(char c) {
    return c == ',' || c == '/' || c == '#' || c == '%' || c == '(' || c == ')' || c == '!' || c == '?' ||
           c == '+' || c == '&';
}

// Whether pango adds a hyphen where it breaks a line between text[k] and text[k + 1]: inside a word of
// Latin letters.
bool hyphenAfter(std::string_view text, std::size_t k) {
    return isAsciiLetter(text[k]) && k + 1 < text.size() && isAsciiLetter(text[k + 1]);
}

// The face's tabular digit in the middle of its cell (`cellWidth` pango units from `left`), as collectRun
// puts it.
void appendCellDigit(std::vector<GlyphRun>& runs, const FontFaceInfo& face, double size, int digit,
                     double left, int cellWidth, double baseline) {
    const double advance = face.digits().advanceEm[digit] * size;
    appendGlyph(runs, face.path, size,
                Glyph{face.digits().glyphs[digit], left + points(0) + (points(cellWidth) - advance) / 2,
                      baseline + points(0)});
}

}  // namespace

bool TextEngine::takesCharacterLines(std::string_view text, bool cells) {
    // Digits in cells of their own are items of their own, which keep a space after them on their line:
    // with cells, only digits and punctuation. Otherwise each word is letters alone, or holds none: where
    // letters meet digits or punctuation inside a word, pango's choice between a letter with its hyphen and
    // the rest of the word follows rules of its own. A space after punctuation stays on its line.
    if (cells) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return isAsciiDigit(c) || isPlainPunctuation(c); });
    }
    std::size_t letters = 0, others = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            if (letters > 0 && others > 0) return false;
            if (i < text.size() && i > 0 && isPlainPunctuation(text[i - 1])) return false;
            letters = others = 0;
        } else if (isAsciiLetter(text[i])) {
            ++letters;
        } else if (isAsciiDigit(text[i]) || isPlainPunctuation(text[i])) {
            ++others;
        } else {
            return false;
        }
    }
    return true;
}

std::optional<TextLayout> TextEngine::characterLines(std::string_view text, const TextStyle& style,
                                                     bool glyphs, const FontFaceInfo& face, std::size_t index,
                                                     bool cells) const {
    const int units = static_cast<int>(style.font.size * kPangoScale);
    const bool tabular = style.font.monospacedDigits;
    const DirectShaper::LineMetrics metrics = direct_->metrics(index, units);
    const int cellWidth = static_cast<int>(std::lround(face.digits().cellEm * style.font.size * kPangoScale));
    struct Shaped {
        std::shared_ptr<const DirectShaper::Line> line;  // null for a space or a digit's cell
        int digit = -1;
    };
    std::vector<Shaped> shaped;
    std::vector<TextLine> lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        Shaped piece;
        int width = 0;
        if (cells && isAsciiDigit(text[i])) {
            // A cell is an item of its own: the line holds it alone.
            piece.digit = text[i] - '0';
            width = cellWidth;
        } else if (text[i] != ' ') {
            const std::size_t wordEnd = std::min(text.find(' ', i), text.size());
            if (!hyphenAfter(text, i)) {
                // No hyphen goes after it: one character is the narrowest break.
                piece.line = direct_->shapeItem(index, text, i, 1, units, tabular);
            } else {
                // Nothing fits, so pango takes the narrowest break: one letter and a hyphen, or the rest of
                // the word. Where the rest is narrower, or nearly so, which one pango takes follows rules of
                // its own (how far the rest runs, the spaces after it): leave those to pango.
                // A letter and its hyphen are one character to letter-spacing; the rest of the word is
                // spaced.
                auto one = direct_->shapeItem(index, text, i, 1, units, tabular, true);
                auto rest = direct_->shapeItem(index, text, i, wordEnd - i, units, tabular);
                const std::int64_t restWidth =
                    rest->width + static_cast<std::int64_t>(direct_->tracking(index, units)) *
                                      (characterCount(text.substr(i, wordEnd - i)) - 1);
                if (restWidth < one->width + kPangoScale / 16) return std::nullopt;
                piece.line = std::move(one);
            }
            width = static_cast<int>(piece.line->width);
        }
        TextLine out;
        out.text = std::string(1, text[i]);  // a line for each character
        out.width = points(width);           // a space alone takes no width
        const int top = static_cast<int>(lines.size()) * metrics.height;
        out.top = points(top);
        out.height = points(metrics.height);
        out.baseline = points(top + metrics.ascent);
        lines.push_back(std::move(out));
        shaped.push_back(std::move(piece));
    }
    TextLayout result;
    detail::placeLines(std::move(lines), style, result);
    if (glyphs) {
        const double size = style.font.size;
        for (std::size_t i = 0; i < shaped.size(); ++i) {
            const TextLine& placed = result.lines[i];
            if (shaped[i].digit >= 0) {
                appendCellDigit(result.runs, face, size, shaped[i].digit, placed.x, cellWidth,
                                placed.baseline);
                continue;
            }
            if (!shaped[i].line) continue;
            int x = 0;
            for (const DirectShaper::ShapedGlyph& g : shaped[i].line->glyphs) {
                appendGlyph(
                    result.runs, face.path, size,
                    Glyph{g.id, placed.x + points(x + g.xOffset), placed.baseline + points(g.yOffset)});
                x += g.advance;
            }
        }
    }
    result.shownText = std::string(text);
    return result;
}

// One line in the design's own face, without pango: the same steps as fit() takes, each width from
// harfbuzz at the size pango would use, so that every size, scale, cut and glyph comes out the same.
std::optional<TextLayout> TextEngine::runDirect(std::string_view text, const TextStyle& style,
                                                bool glyphs) const {
    if (!direct_ || text.size() > kWrapPiece) return {};
    // Pango gives a paragraph the direction of its first strong character, and only a text without
    // one takes the layout's: a text with a Latin letter lays out left to right either way.
    const bool rtl = style.direction == LayoutDirection::rightToLeft;
    if (rtl && !startsLeftToRight(text)) return {};
    if (text.front() == ' ' || text.back() == ' ') return {};
    const FontFaceInfo& face = library_->face(style.font.design, style.font.weight);
    // A weight without a face of its own is fontconfig's choice among the others: leave it to pango.
    if (face.design != style.font.design || face.weight != style.font.weight) return {};
    const bool tabular = style.font.monospacedDigits;
    // Each digit in a cell of its own, as pango's shape attributes put it (see Shaper::addDigitCells).
    const bool cells = tabular && !face.digits().tabular && !library_->profile();
    const std::size_t index = direct_->faceIndex(face);
    if (!direct_->handles(index, text) || !direct_->handles(index, kEllipsis)) return {};

    auto unitsAt = [&](double scale) {
        const double size = style.font.size * scale;
        return static_cast<int>(size * kPangoScale);
    };
    // The items of a line as pango splits it: digits in cells each on their own, the text between them
    // shaped as one item with the rest of the line as context.
    struct Item {
        std::shared_ptr<const DirectShaper::Line> shaped;  // null for a cell
        int digit = 0;
        std::int64_t width = 0;
        std::size_t start = 0;  // its first byte in the line
    };
    auto itemsOf = [&](std::string_view t, double scale) {
        std::vector<Item> items;
        const int units = unitsAt(scale);
        if (!cells) {
            auto line = direct_->shape(index, t, units, tabular);
            const std::int64_t width = line->width;
            items.push_back(Item{std::move(line), 0, width, 0});
            return items;
        }
        const int cellWidth =
            static_cast<int>(std::lround(face.digits().cellEm * style.font.size * scale * kPangoScale));
        std::size_t start = 0;
        for (std::size_t i = 0; i <= t.size(); ++i) {
            if (i < t.size() && !isAsciiDigit(t[i])) continue;
            if (i > start) {
                auto line = direct_->shapeItem(index, t, start, i - start, units, tabular);
                const std::int64_t width = line->width;
                items.push_back(Item{std::move(line), 0, width, start});
            }
            if (i < t.size()) items.push_back(Item{nullptr, t[i] - '0', cellWidth, i});
            start = i + 1;
        }
        return items;
    };
    // Tracking goes between every two characters of the line, none before the first or after the last,
    // as pango spaces letters.
    auto widthOfItems = [&](const std::vector<Item>& items, std::string_view t, double scale) {
        std::int64_t width = 0;
        for (const Item& item : items) width += item.width;
        if (const int tracking = direct_->tracking(index, unitsAt(scale)); tracking != 0)
            width += static_cast<std::int64_t>(tracking) * (characterCount(t) - 1);
        return width;
    };
    auto widthOf = [&](std::string_view t, double scale) {
        return widthOfItems(itemsOf(t, scale), t, scale);
    };
    const std::optional<std::int64_t> limit =
        style.maxWidth
            ? std::optional<std::int64_t>(static_cast<int>(std::floor(*style.maxWidth * kPangoScale + 1e-6)))
            : std::nullopt;
    // Pango breaks a line with the spacing after its last character counted, as the phone measures a
    // tracked line, and then finds it as wide as its characters: it fits when both do.
    auto fitWidth = [&](std::string_view t, double scale) {
        return widthOf(t, scale) + std::max(0, direct_->tracking(index, unitsAt(scale)));
    };
    auto fits = [&](std::string_view t, double scale) { return !limit || fitWidth(t, scale) <= *limit; };

    // Offered no width, a text takes a line for each character, with pango's hyphen after a letter inside a
    // word, save where the head of the word is narrower than that, and a line for each space, which takes no
    // width.
    if (limit && *limit == 0 && !style.lineLimit && !rtl && takesCharacterLines(text, cells))
        return characterLines(text, style, glyphs, face, index, cells);

    const std::int64_t natural = widthOf(text, 1);
    // Offered no width, pango's head of a line past any presentation's width: leave that to it.
    if (!limit && style.lineLimit &&
        points(static_cast<int>(std::min<std::int64_t>(natural, 1 << 30))) > kWidestNaturalLine)
        return {};
    double scale = 1;
    std::string shown(text);
    bool truncated = false;
    if (limit && natural + std::max(0, direct_->tracking(index, unitsAt(1))) > *limit) {
        // Wider than offered: without a line limit, or with more than one line, it wraps.
        if (!style.lineLimit || std::max(1, *style.lineLimit) > 1) return {};
        const double minScale = std::clamp(style.minimumScaleFactor, 0.01, 1.0);
        bool needCut = true;
        if (minScale < 1) {
            if (fits(text, minScale)) {
                needCut = false;
                double lo = minScale;
                double hi = 1;
                const double guess =
                    std::clamp(*style.maxWidth / points(static_cast<int>(natural)), minScale, 1.0);
                if (fits(text, guess)) {
                    lo = guess;
                    hi = std::min(1.0, guess + 1.0 / 512);
                    // Tracking changes with the size, so widths are not quite proportional to it.
                    if (hi < 1 && fits(text, hi)) {
                        lo = hi;
                        hi = 1;
                    }
                } else {
                    hi = guess;
                }
                while (hi - lo > 1.0 / 1024) {
                    const double mid = (lo + hi) / 2;
                    if (fits(text, mid)) {
                        lo = mid;
                    } else {
                        hi = mid;
                    }
                }
                scale = lo;
            } else {
                scale = minScale;
            }
        }
        if (needCut) {
            std::vector<std::size_t> offsets;
            for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p))
                offsets.push_back(static_cast<std::size_t>(p - text.data()));
            std::size_t lo = 0;
            std::size_t hi = offsets.size() - 1;
            while (lo < hi) {
                const std::size_t mid = (lo + hi + 1) / 2;
                if (fits(cutAt(text, offsets[mid]), scale)) {
                    lo = mid;
                } else {
                    hi = mid - 1;
                }
            }
            shown = cutAt(text, offsets[lo]);
            truncated = true;
            if (rtl && !startsLeftToRight(shown)) return {};
        }
    }

    const int units = unitsAt(scale);
    const std::vector<Item> items = itemsOf(shown, scale);
    const int tracking = direct_->tracking(index, units);
    const std::int64_t lineWidth = widthOfItems(items, shown, scale);
    const DirectShaper::LineMetrics metrics = direct_->metrics(index, units);
    TextLayout result;
    result.scale = scale;
    result.truncated = truncated;
    std::vector<TextLine> lines(1);
    TextLine& out = lines[0];
    out.text = shown;
    out.width = points(static_cast<int>(lineWidth));
    out.top = 0;
    out.height = points(metrics.height);
    out.baseline = points(metrics.ascent);
    detail::placeLines(std::move(lines), style, result);
    if (glyphs) {
        const double size = style.font.size * scale;
        const TextLine& placed = result.lines.front();
        double origin = placed.x;
        // Each character moves what follows it by the tracking: the spacing before the one at a byte.
        std::vector<int> spacing(shown.size() + 1, 0);
        for (std::size_t b = 0, chars = 0; b < shown.size(); ++b) {
            if ((static_cast<unsigned char>(shown[b]) & 0xC0) != 0x80)
                spacing[b] = tracking * static_cast<int>(chars++);
            else
                spacing[b] = spacing[b - 1];
        }
        for (const Item& item : items) {
            if (item.shaped) {
                int x = 0;
                for (const DirectShaper::ShapedGlyph& g : item.shaped->glyphs) {
                    appendGlyph(result.runs, face.path, size,
                                Glyph{g.id, origin + points(x + g.xOffset + spacing[item.start + g.cluster]),
                                      placed.baseline + points(g.yOffset)});
                    x += g.advance;
                }
            } else {
                appendCellDigit(result.runs, face, size, item.digit, origin + points(spacing[item.start]),
                                static_cast<int>(item.width), placed.baseline);
            }
            origin += points(static_cast<int>(item.width));
        }
    }
    result.shownText = std::move(shown);
    return result;
}

TextLayout TextEngine::measure(std::string_view text, const TextStyle& style) const {
    return measured_->get(text, style, [&] { return run(text, style, false); });
}

TextLayout TextEngine::layout(std::string_view text, const TextStyle& style) const {
    ++glyphLayouts;
    return run(text, style, true);
}

TextEngine::Metrics TextEngine::metrics(const Font& font) const {
    TextStyle style;
    style.font = font;
    TextLayout probe = run("0", style, false);
    return Metrics{probe.ascent, probe.descent, probe.lineHeight};
}

std::size_t TextEngine::shapedBytesOnThisThread() {
    return shapedBytes;
}

std::size_t TextEngine::glyphLayoutsOnThisThread() {
    return glyphLayouts;
}

std::size_t TextEngine::rewrappedBytesOnThisThread() {
    return rewrappedBytes;
}

TextLayout TextEngine::run(std::string_view text, const TextStyle& style, bool glyphs) const {
    if (!hasControlCharacters(text)) return runDrawable(text, style, glyphs);
    TextLayout result = runDrawable(withoutControlCharacters(text), style, glyphs);
    result.droppedControls = true;
    return result;
}
TextLayout TextEngine::runDrawable(std::string_view text, const TextStyle& style, bool glyphs) const {
    if (text.empty()) return {};
    TextLayout result;
    if (std::optional<TextLayout> direct = runDirect(text, style, glyphs)) {
        result = std::move(*direct);
    } else {
        ++pangoLayouts;
        result = detail::pangoText().layout(*library_, text, style, glyphs, wrapPiece_);
    }
    const FontFaceInfo& face = library_->face(style.font.design, style.font.weight);
    result.face = face.fileName;
    if (const MetricsProfile* profile = library_->profile()) {
        fitLineBox(result, profile->lineBox(style.font.design), style.font.size * result.scale);
        result.mostlyDigits = mostlyDigits(text);
        const MetricsProfile::WidthError error = profile->widthError(style.font.design);
        result.widthError = result.mostlyDigits ? error.digits : error.letters;
    }
    return result;
}

}  // namespace ui
