#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/text/direct_shaper.hpp"
#include "platform/ui/text/font_library.hpp"
#include "platform/ui/text/glyph_run.hpp"

namespace ui {

class MeasureCache;

// What a text is laid out with; the view framework's environment supplies these.
struct TextStyle {
    Font font{};
    std::optional<double> maxWidth{};  // none: unlimited
    std::optional<int> lineLimit{};    // none: as many lines as it takes
    double minimumScaleFactor = 1;     // how far a text that does not fit may shrink before it is cut
    TextAlignment alignment = TextAlignment::leading;
    LayoutDirection direction = LayoutDirection::leftToRight;
};

struct TextLine {
    std::string text{};  // the part of the shown text on this line
    double x = 0;        // where the line starts, after alignment
    double width = 0;
    double top = 0;
    double baseline = 0;  // from the top of the text
    double height = 0;
};

struct TextLayout {
    Size size{};               // the widest line by the lines' total height
    double firstBaseline = 0;  // from the top
    double lastBaseline = 0;
    double ascent = 0;  // of the first line, at the scale used
    double descent = 0;
    double lineHeight = 0;
    double scale = 1;        // the factor the font size was multiplied by (below 1: it shrank)
    bool truncated = false;  // cut at the tail with "…"
    // Offered no width, a line so long that only its head, already far wider than any presentation,
    // was shaped: the size is that head's, and no finite width holds the text.
    bool partial = false;
    // Characters that no face of the set, fallbacks included, can draw: each once, in order.
    std::vector<std::string> missingCharacters{};
    std::string shownText{};       // what is drawn: the text, or its cut form, without control characters
    bool droppedControls = false;  // the text held control characters, which are not drawn
    std::vector<TextLine> lines{};
    std::vector<GlyphRun> runs{};  // filled by TextEngine::layout only; positions from the top-left
    std::string_view face{};       // the file name of the design's face it was laid out in (the library's)
    // How far its width may be from the phone's, as a fraction (0: laid out in the phone's own faces).
    double widthError = 0;
    bool mostlyDigits = false;  // so the error is the one of the design's digits

    bool shrank() const { return scale < 1; }
};

// Measures and lays out texts: lines in the design's own faces with harfbuzz directly, the rest with pango
// (see PangoText), loaded on the first text that needs it. Thread-safe: each thread shapes on pango
// objects of its own.
class TextEngine {
  public:
    // Wrapped texts longer than this many bytes are laid out a few lines at a time, so that breaking a
    // long paragraph costs time linear in its length.
    static constexpr std::size_t kDefaultWrapPiece = 256;

    // Lines that only need the design's own face are shaped with harfbuzz directly, as pango would
    // shape them; `direct` false sends every text through pango, the reference for that path.
    explicit TextEngine(std::shared_ptr<const FontLibrary> library, std::size_t wrapPiece = kDefaultWrapPiece,
                        bool direct = true);
    ~TextEngine();

    // Size, baselines, lines, scale and shown text; no glyphs.
    TextLayout measure(std::string_view text, const TextStyle& style) const;
    // The same, with the glyph runs to draw it.
    TextLayout layout(std::string_view text, const TextStyle& style) const;

    // Line metrics of a font at a size, for heights of texts not yet laid out.
    struct Metrics {
        double ascent = 0;
        double descent = 0;
        double lineHeight = 0;
    };
    Metrics metrics(const Font& font) const;

    const FontLibrary& library() const { return *library_; }

    // How many bytes of text this thread has handed to the shaper so far: the work that grows with
    // long texts, for tests and benchmarks.
    static std::size_t shapedBytesOnThisThread();
    // How many layouts with glyph runs this thread has made so far, for tests of what is kept.
    static std::size_t glyphLayoutsOnThisThread();
    // The work of breaking lines on this thread so far: for every line of every wrapped layout, the
    // bytes from its start to the end of its paragraph, which pango lays out again to break it.
    static std::size_t rewrappedBytesOnThisThread();

    // How many texts this thread has laid out through pango so far.
    static std::size_t pangoLayoutsOnThisThread();

  private:
    std::optional<TextLayout> runDirect(std::string_view text, const TextStyle& style, bool glyphs) const;
    // Offered no width and no line limit: whether the text's lines, one or a few characters each, come out
    // as pango breaks them without asking it (digits in cells of their own with `cells`).
    static bool takesCharacterLines(std::string_view text, bool cells);
    std::optional<TextLayout> characterLines(std::string_view text, const TextStyle& style, bool glyphs,
                                             const FontFaceInfo& face, std::size_t index, bool cells) const;
    TextLayout run(std::string_view text, const TextStyle& style, bool glyphs) const;
    TextLayout runDrawable(std::string_view text, const TextStyle& style, bool glyphs) const;
    std::shared_ptr<const FontLibrary> library_{};
    std::size_t wrapPiece_ = kDefaultWrapPiece;
    std::unique_ptr<const DirectShaper> direct_{};
    std::unique_ptr<const MeasureCache> measured_{};
};

}  // namespace ui
