#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/ui/text/pango/pango_backend.hpp"
#include "platform/ui/text/pango/pango_support.hpp"
#include "platform/ui/text/text_parts.hpp"

// Texts through pango: shaping, fallback faces, line breaking, shrinking and cutting, as the direct
// shaper in text_engine.cpp does for the lines it handles.
namespace ui {

namespace {

using detail::appendGlyph;
using detail::cutAt;
using detail::isAsciiDigit;
using detail::kWidestNaturalLine;
using detail::points;

// Owns one pango layout.
class Layout {
  public:
    Layout() = default;
    explicit Layout(PangoLayout* layout) : layout_(layout) {}
    Layout(Layout&& other) noexcept : layout_(std::exchange(other.layout_, nullptr)) {}
    Layout& operator=(Layout&& other) noexcept {
        std::swap(layout_, other.layout_);
        return *this;
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    ~Layout() {
        if (layout_ != nullptr) g_object_unref(layout_);
    }
    PangoLayout* get() const { return layout_; }

  private:
    PangoLayout* layout_ = nullptr;
};

// Pango breaks a line inside a paragraph by laying out the rest of the paragraph again, and more than
// once for a break inside a word: the bytes from each line's start to its paragraph's end stand for
// that work. It grows with the square of a paragraph's length when the paragraph takes many lines.
std::size_t wrapWork(PangoLayout* layout, std::size_t length) {
    std::size_t work = 0;
    std::size_t paragraphEnd = length;
    std::vector<PangoLayoutLine*> lines;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next)
        lines.push_back(static_cast<PangoLayoutLine*>(l->data));
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const auto start = static_cast<std::size_t>((*line)->start_index);
        work += paragraphEnd - std::min(start, paragraphEnd);
        if ((*line)->is_paragraph_start) paragraphEnd = start;
    }
    return work;
}

class Shaper {
  public:
    Shaper(PangoContext* context, const TextStyle& style, const FontFaceInfo& face,
           const std::string& families, const MetricsProfile* profile)
        : context_(context), style_(style), face_(face), families_(families), profile_(profile) {
        const bool rtl = style.direction == LayoutDirection::rightToLeft;
        pango_context_set_base_dir(context, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    }

    // A face whose tabular digits differ by a hair gets each digit in a cell of its own, but not when the
    // text is letter-spaced: pango leaves the spacing out of a cell's width though not out of its glyph's
    // place. The hair is far inside what the profile may be off by.
    bool cellDigits() const { return style_.font.monospacedDigits && !face_.digits().tabular && !profile_; }

    Layout make(std::string_view text, double scale) const { return make(context_, true, text, scale); }

    // On a given context: a piece of a paragraph takes the paragraph's direction from it.
    Layout make(PangoContext* context, bool autoDirection, std::string_view text, double scale) const {
        const double size = style_.font.size * scale;
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* desc = detail::describe(families_.c_str(), style_.font.weight, size);
        pango_layout_set_font_description(layout, desc);
        pango_layout_set_auto_dir(layout, autoDirection ? TRUE : FALSE);
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        if (style_.maxWidth) {
            pango_layout_set_width(layout,
                                   static_cast<int>(std::floor(*style_.maxWidth * PANGO_SCALE + 1e-6)));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        }
        const int tracking = trackingAt(size);
        if (style_.font.monospacedDigits || tracking != 0) {
            PangoAttrList* attrs = pango_attr_list_new();
            if (style_.font.monospacedDigits) {
                pango_attr_list_insert(attrs, pango_attr_font_features_new("tnum 1"));
                if (cellDigits()) addDigitCells(attrs, text, desc, size);
            }
            if (tracking != 0) pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(tracking));
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }
        pango_font_description_free(desc);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        detail::countShapedBytes(text.size());
        if (style_.maxWidth) detail::countRewrappedBytes(wrapWork(layout, text.size()));
        return Layout(layout);
    }

    bool fits(const Layout& layout) const {
        if (style_.lineLimit && pango_layout_get_line_count(layout.get()) > std::max(1, *style_.lineLimit)) {
            return false;
        }
        if (style_.maxWidth) {
            int width = 0;
            pango_layout_get_size(layout.get(), &width, nullptr);
            if (width > static_cast<int>(std::floor(*style_.maxWidth * PANGO_SCALE + 1e-6))) return false;
        }
        return true;
    }

    double naturalWidth(std::string_view text, double scale) const {
        Layout layout = make(text, scale);
        pango_layout_set_width(layout.get(), -1);
        int width = 0;
        pango_layout_get_size(layout.get(), &width, nullptr);
        return points(width);
    }

    // The profile's space between two characters at a size, in pango units, as the direct shaper has it.
    int trackingAt(double size) const {
        const MetricsProfile* profile = profile_;
        return profile ? profile->trackingUnits(style_.font.design, style_.font.weight,
                                                static_cast<int>(size * PANGO_SCALE))
                       : 0;
    }

  private:
    // Each digit becomes a box as wide as the widest digit; the glyph is put back centred when drawn.
    void addDigitCells(PangoAttrList* attrs, std::string_view text, PangoFontDescription* desc,
                       double size) const {
        PangoFontMetrics* metrics = pango_context_get_metrics(context_, desc, nullptr);
        const int ascent = pango_font_metrics_get_ascent(metrics);
        const int descent = pango_font_metrics_get_descent(metrics);
        pango_font_metrics_unref(metrics);
        PangoRectangle cell{0, -ascent,
                            static_cast<int>(std::lround(face_.digits().cellEm * size * PANGO_SCALE)),
                            ascent + descent};
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!isAsciiDigit(text[i])) continue;
            PangoAttribute* attr = pango_attr_shape_new(&cell, &cell);
            attr->start_index = static_cast<guint>(i);
            attr->end_index = static_cast<guint>(i + 1);
            pango_attr_list_insert(attrs, attr);
        }
    }

    PangoContext* context_;
    const TextStyle& style_;
    const FontFaceInfo& face_;
    const std::string& families_;
    const MetricsProfile* profile_;
};

std::string fontFileOf(PangoFont* font) {
    if (font == nullptr || !PANGO_IS_FC_FONT(font)) return {};
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
    FcChar8* file = nullptr;
    if (pattern == nullptr || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return {};
    return reinterpret_cast<const char*>(file);
}

bool hasShapeAttr(const PangoItem* item) {
    for (GSList* l = item->analysis.extra_attrs; l != nullptr; l = l->next) {
        if (static_cast<PangoAttribute*>(l->data)->klass->type == PANGO_ATTR_SHAPE) return true;
    }
    return false;
}
void collectRun(const PangoGlyphItem* run, const char* text, double lineOrigin, double baseline, double size,
                bool cellDigits, const FontFaceInfo& face, std::vector<GlyphRun>& runs) {
    PangoFont* font = run->item->analysis.font;
    const std::string file = fontFileOf(font);
    const bool cells = cellDigits && hasShapeAttr(run->item);
    int x = 0;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& info = run->glyphs->glyphs[i];
        const double gx = lineOrigin + points(x + info.geometry.x_offset);
        const double gy = baseline + points(info.geometry.y_offset);
        if (cells) {
            // A digit cell: the face's tabular digit in the middle of it.
            const char c = text[run->item->offset + run->glyphs->log_clusters[i]];
            if (isAsciiDigit(c) && face.path == file) {
                const int d = c - '0';
                const double advance = face.digits().advanceEm[d] * size;
                // In the cell's own width: letter spacing widens the glyph's box but not the cell.
                const int cell = static_cast<int>(std::lround(face.digits().cellEm * size * PANGO_SCALE));
                appendGlyph(runs, file, size,
                            Glyph{face.digits().glyphs[d], gx + (points(cell) - advance) / 2, gy});
            }
        } else if (info.glyph != PANGO_GLYPH_EMPTY && (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0) {
            appendGlyph(runs, file, size, Glyph{info.glyph, gx, gy});
        }
        x += info.geometry.width;
    }
}

std::vector<std::size_t> cursorOffsets(std::string_view text, const Layout& layout) {
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout.get(), &count);
    std::vector<std::size_t> offsets;
    const char* start = text.data();
    const char* p = start;
    for (int i = 0; i < count && static_cast<std::size_t>(p - start) < text.size(); ++i) {
        if (attrs[i].is_cursor_position) offsets.push_back(static_cast<std::size_t>(p - start));
        p = g_utf8_next_char(p);
    }
    if (offsets.empty() || offsets.front() != 0) offsets.insert(offsets.begin(), 0);
    return offsets;
}
// Heads shorter than this are never taken: short texts are laid out whole.
constexpr std::size_t kFirstHead = 64;

std::size_t characterStart(std::string_view text, std::size_t offset) {
    while (offset > 0 && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
    return offset;
}

struct Head {
    std::string_view text;
    bool beyondNaturalLine = false;  // offered no width, it reaches past kWidestNaturalLine
};

// The shortest head of `text`, among ever longer ones, that takes more lines than allowed at the
// least scale. Lines break greedily, so the allowed lines of the head are those of the whole text and
// all that can be drawn of it lies inside the head. Pango rewraps the rest of a paragraph for every
// line, which is quadratic in a long word, and shaping is dear; the head keeps both to what can be
// drawn. Offered no width, a head that already reaches past the widest line anyone could see stops too.
Head drawableHead(const Shaper& shaper, std::string_view text, const TextStyle& style) {
    const int lineLimit = std::max(1, *style.lineLimit);
    const double minScale = std::clamp(style.minimumScaleFactor, 0.01, 1.0);
    for (std::size_t length = kFirstHead; length < text.size(); length *= 2) {
        const std::string_view head = text.substr(0, characterStart(text, length));
        const Layout layout = shaper.make(head, style.maxWidth ? minScale : 1);
        if (pango_layout_get_line_count(layout.get()) > lineLimit) return Head{head};
        if (!style.maxWidth) {
            int width = 0;
            pango_layout_get_size(layout.get(), &width, nullptr);
            if (points(width) > kWidestNaturalLine) return Head{head, true};
        }
    }
    return Head{text};
}
// A line of a pango layout, where it lies in the whole text's layout.
struct PangoLine {
    PangoLayoutLine* line;
    const char* text;  // the text of its layout
    TextLine placed;
};

// The first `count` lines of `layout`, their tops and baselines moved down by `top`; returns where the
// line after them starts.
double appendLines(PangoLayout* layout, int count, double top, std::vector<PangoLine>& lines) {
    const char* layoutText = pango_layout_get_text(layout);
    double next = top;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int index = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        if (index == count) {
            next = top + points(logical.y);
            break;
        }
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        TextLine out;
        out.text.assign(layoutText + line->start_index, static_cast<std::size_t>(line->length));
        out.width = points(logical.width);
        out.top = top + points(logical.y);
        out.height = points(logical.height);
        out.baseline = top + points(pango_layout_iter_get_baseline(iter));
        lines.push_back(PangoLine{line, layoutText, std::move(out)});
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return next;
}

// Sizes, baselines and alignment of the lines, and their glyph runs when asked for.
void place(std::vector<PangoLine>& lines, const TextStyle& style, bool glyphs, bool cellDigits,
           const FontFaceInfo& face, TextLayout& result) {
    std::vector<TextLine> placed;
    placed.reserve(lines.size());
    for (PangoLine& line : lines) placed.push_back(std::move(line.placed));
    detail::placeLines(std::move(placed), style, result);
    if (!glyphs) return;
    const double size = style.font.size * result.scale;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        PangoRectangle logical;
        pango_layout_line_get_extents(lines[i].line, nullptr, &logical);
        const TextLine& line = result.lines[i];
        double x = line.x - points(logical.x);
        for (GSList* r = lines[i].line->runs; r != nullptr; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            collectRun(run, lines[i].text, x, line.baseline, size, cellDigits, face, result.runs);
            x += points(pango_glyph_string_get_width(run->glyphs));
        }
    }
}

// Wrapped paragraphs longer than this are laid out a few lines at a time: pango's work to break a
// paragraph grows with its length times its lines.
constexpr std::size_t kWrapPiece = TextEngine::kDefaultWrapPiece;
// Lines kept from a piece end this many characters or more before the piece does, so that the breaks
// and glyphs near their ends see the characters that follow them in the whole text (harfbuzz looks five
// characters past a run, line breaking one or two).
constexpr std::size_t kPieceGuard = 6;

// Whether `count` characters or more follow `offset` in `text`.
bool charactersFollow(std::string_view text, std::size_t offset, std::size_t count) {
    for (std::size_t i = offset; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count-- == 0) return true;
    }
    return count == 0;
}

PangoDirection strongDirection(std::string_view text) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return pango_find_base_dir(text.data(), static_cast<int>(text.size()));
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Whether a paragraph holds strong characters of both directions.
bool mixedDirections(std::string_view paragraph) {
    bool ltr = false;
    bool rtl = false;
    const char* p = paragraph.data();
    const char* end = p + paragraph.size();
    while (p < end && !(ltr && rtl)) {
        const char* next = g_utf8_find_next_char(p, end);
        if (next == nullptr) next = end;
        const PangoDirection d = strongDirection(std::string_view(p, static_cast<std::size_t>(next - p)));
        ltr = ltr || d == PANGO_DIRECTION_LTR;
        rtl = rtl || d == PANGO_DIRECTION_RTL;
        p = next;
    }
    return ltr && rtl;
}

// A text offered a width and no line limit, laid out in pieces that each start where one of its lines
// starts and hold a few lines. Each piece keeps the lines that end well before it does, which break
// and shape as in the whole text: lines break greedily, and a line depends only on what follows it.
// A piece starting inside a paragraph takes the paragraph's direction, as pango gives it from the
// paragraph's first strong character.
TextLayout wrapInPieces(std::string_view text, const TextStyle& style, bool glyphs, const Shaper& shaper,
                        PangoContext* context, const FontFaceInfo& face) {
    PangoFontMap* map = pango_context_get_font_map(context);
    PangoContext* ltr = detail::createContextOn(map);
    PangoContext* rtl = detail::createContextOn(map);
    pango_context_set_base_dir(ltr, PANGO_DIRECTION_LTR);
    pango_context_set_base_dir(rtl, PANGO_DIRECTION_RTL);

    // The paragraph the next piece starts in: [paragraphStart, paragraphNext), with its direction.
    std::size_t paragraphStart = 0;
    std::size_t paragraphNext = 0;
    PangoDirection direction =
        style.direction == LayoutDirection::rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
    bool mixed = false;
    auto enterParagraph = [&](std::size_t start) {
        int delimiter = 0;
        int next = 0;
        pango_find_paragraph_boundary(text.data() + start, static_cast<int>(text.size() - start), &delimiter,
                                      &next);
        const std::string_view paragraph = text.substr(start, static_cast<std::size_t>(delimiter));
        const PangoDirection own = strongDirection(paragraph);
        if (own != PANGO_DIRECTION_NEUTRAL) direction = own;  // a neutral one keeps the one before
        mixed = mixedDirections(paragraph);
        paragraphStart = start;
        paragraphNext = start + static_cast<std::size_t>(next);
    };
    enterParagraph(0);

    std::vector<Layout> pieces;  // kept alive: their lines are read again for glyphs
    std::vector<PangoLine> lines;
    double top = 0;
    std::size_t pos = 0;
    std::size_t pieceLength = kWrapPiece;
    for (;;) {
        while (pos >= paragraphNext && paragraphNext < text.size()) enterParagraph(paragraphNext);
        // Inside a paragraph of both directions the piece's own first strong character could turn
        // it: such a piece takes the paragraph's direction as given and stops at its end.
        const bool fixedDirection = pos > paragraphStart && mixed;
        const std::size_t limit = fixedDirection ? paragraphNext : text.size();
        const std::size_t end = pos + pieceLength >= limit ? limit : characterStart(text, pos + pieceLength);
        const std::string_view piece = text.substr(pos, end - pos);
        Layout layout = shaper.make(direction == PANGO_DIRECTION_RTL ? rtl : ltr, !fixedDirection, piece, 1);

        std::vector<std::size_t> starts;
        for (GSList* l = pango_layout_get_lines_readonly(layout.get()); l != nullptr; l = l->next)
            starts.push_back(static_cast<std::size_t>(static_cast<PangoLayoutLine*>(l->data)->start_index));
        std::size_t keep = 0;
        const bool final = end == text.size();
        if (final) {
            keep = starts.size();
        } else if (end == limit && fixedDirection) {
            // The whole rest of the paragraph, without the empty line after its delimiter.
            while (keep < starts.size() && starts[keep] < piece.size()) ++keep;
        } else {
            while (keep + 1 < starts.size() && charactersFollow(piece, starts[keep + 1], kPieceGuard)) ++keep;
        }
        if (keep == 0) {
            pieceLength *= 2;
            continue;
        }
        top = appendLines(layout.get(), static_cast<int>(keep), top, lines);
        pieces.push_back(std::move(layout));
        if (final) break;
        // The next piece holds a few lines as long as the longest so far, and the guard.
        const std::size_t kept = keep < starts.size() ? starts[keep] : piece.size();
        std::size_t longest = 0;
        for (std::size_t i = 0; i < keep; ++i)
            longest = std::max(longest, (i + 1 < keep ? starts[i + 1] : kept) - starts[i]);
        pieceLength = std::max(pieceLength / 2, std::max<std::size_t>(4 * longest + 4 * kPieceGuard, 32));
        pos += kept;
    }

    TextLayout result;
    place(lines, style, glyphs, shaper.cellDigits(), face, result);
    result.shownText = std::string(text);
    pieces.clear();
    g_object_unref(ltr);
    g_object_unref(rtl);
    return result;
}

TextLayout fit(std::string_view text, const TextStyle& style, bool glyphs, const FontLibrary& fonts,
               PangoContext* context, std::size_t wrapPiece) {
    TextLayout result;
    const FontFaceInfo& face = fonts.face(style.font.design, style.font.weight);
    const std::string& families = fonts.familyList(style.font.design);
    Shaper shaper(context, style, face, families, fonts.profile());
    if (!style.lineLimit && style.maxWidth && text.size() > wrapPiece)
        return wrapInPieces(text, style, glyphs, shaper, context, face);

    double scale = 1;
    std::string shown(text);
    Layout best = shaper.make(text, 1);
    if (!shaper.fits(best)) {
        const double minScale = std::clamp(style.minimumScaleFactor, 0.01, 1.0);
        bool needCut = true;
        if (style.lineLimit && minScale < 1) {
            Layout smallest = shaper.make(text, minScale);
            if (shaper.fits(smallest)) {
                needCut = false;
                double lo = minScale;
                double hi = 1;
                Layout loLayout = std::move(smallest);
                // One line scales linearly, so the ratio of widths is nearly the answer.
                if (*style.lineLimit == 1 && style.maxWidth) {
                    const double natural = shaper.naturalWidth(text, 1);
                    const double guess = std::clamp(*style.maxWidth / natural, minScale, 1.0);
                    Layout candidate = shaper.make(text, guess);
                    if (shaper.fits(candidate)) {
                        lo = guess;
                        loLayout = std::move(candidate);
                        hi = std::min(1.0, guess + 1.0 / 512);
                        // Tracking changes with the size, so widths are not quite proportional to it.
                        if (hi < 1) {
                            Layout above = shaper.make(text, hi);
                            if (shaper.fits(above)) {
                                lo = hi;
                                loLayout = std::move(above);
                                hi = 1;
                            }
                        }
                    } else {
                        hi = guess;
                    }
                }
                // The largest scale that fits, to 1/1024 of the font size.
                while (hi - lo > 1.0 / 1024) {
                    const double mid = (lo + hi) / 2;
                    Layout candidate = shaper.make(text, mid);
                    if (shaper.fits(candidate)) {
                        lo = mid;
                        loLayout = std::move(candidate);
                    } else {
                        hi = mid;
                    }
                }
                scale = lo;
                best = std::move(loLayout);
            } else {
                scale = minScale;
                best = std::move(smallest);
            }
        }
        if (needCut && style.lineLimit) {
            // Lines before the last allowed one stay as they are; the last one is cut on its own.
            std::size_t headEnd = 0;
            if (*style.lineLimit > 1) {
                PangoLayoutLine* line = pango_layout_get_line_readonly(best.get(), *style.lineLimit - 1);
                if (line != nullptr) headEnd = static_cast<std::size_t>(line->start_index);
            }
            const std::string_view head = text.substr(0, headEnd);
            const std::string_view rest = text.substr(headEnd);
            TextStyle oneLine = style;
            oneLine.lineLimit = 1;
            Shaper single(context, oneLine, face, families, fonts.profile());
            // The longest head of the line that fits with "…" after it.
            const std::vector<std::size_t> offsets = cursorOffsets(rest, single.make(rest, scale));
            std::size_t lo = 0;
            std::size_t hi = offsets.size() - 1;
            while (lo < hi) {
                const std::size_t mid = (lo + hi + 1) / 2;
                if (single.fits(single.make(cutAt(rest, offsets[mid]), scale))) {
                    lo = mid;
                } else {
                    hi = mid - 1;
                }
            }
            shown = std::string(head) + cutAt(rest, offsets[lo]);
            best = shaper.make(shown, scale);
            result.truncated = true;
        }
    }

    result.scale = scale;
    std::vector<PangoLine> lines;
    appendLines(best.get(), std::numeric_limits<int>::max(), 0, lines);
    place(lines, style, glyphs, shaper.cellDigits(), face, result);
    result.shownText = std::move(shown);
    return result;
}

}  // namespace

TextLayout PangoBackend::layout(const FontLibrary& library, std::string_view text, const TextStyle& style,
                                bool glyphs, std::size_t wrapPiece) const {
    // Texts that the design's own faces draw never touch the fallback faces.
    const FontLibrary& fonts = library.forText(text, style.font.design);
    std::vector<std::string> missing;
    if (&fonts != &library) missing = fonts.missingCharacters(text);
    const detail::ContextLease lease(fonts);
    PangoContext* const context = lease.context();
    if (style.lineLimit) {
        const FontFaceInfo& face = fonts.face(style.font.design, style.font.weight);
        const Head head = drawableHead(
            Shaper(context, style, face, fonts.familyList(style.font.design), fonts.profile()), text, style);
        if (head.text.size() < text.size()) {
            TextLayout result = fit(head.text, style, glyphs, fonts, context, wrapPiece);
            result.missingCharacters = missing;
            if (head.beyondNaturalLine && !result.truncated) {
                result.partial = true;
                return result;
            }
            // A head that takes too many lines is always cut; should it fit after all, take no chances.
            if (result.truncated) return result;
        }
    }
    TextLayout result = fit(text, style, glyphs, fonts, context, wrapPiece);
    result.missingCharacters = std::move(missing);
    return result;
}

}  // namespace ui
