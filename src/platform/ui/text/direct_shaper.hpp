#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/text/font_library.hpp"

namespace ui {

// Shapes one line of one face with harfbuzz directly, as pango shapes it: the same font scale (the size
// in pango units, truncated), language, script and features, and the face's line metrics as cairo
// gives them to pango. Faces are read once for the whole process; shaped lines are kept in a cache that
// threads share. Immutable apart from the cache, which is sharded and locked per shard.
class DirectShaper {
  public:
    explicit DirectShaper(const FontLibrary& library);
    ~DirectShaper();
    DirectShaper(const DirectShaper&) = delete;
    DirectShaper& operator=(const DirectShaper&) = delete;

    // Whether a character is one that is shaped here: Latin and the common punctuation and symbols
    // around it (other scripts, marks, controls and format characters go to pango).
    static bool shapesCharacter(char32_t c);

    struct ShapedGlyph {
        std::uint32_t id = 0;
        std::int32_t advance = 0;  // pango units (1/1024 pt)
        std::int32_t xOffset = 0;
        std::int32_t yOffset = 0;   // downwards, as pango keeps it
        std::uint32_t cluster = 0;  // the byte its character starts at, from the start of the item
    };
    struct Line {
        std::vector<ShapedGlyph> glyphs;
        std::int64_t width = 0;  // pango units
    };
    struct LineMetrics {
        int ascent = 0;  // pango units
        int height = 0;
    };

    // The face the library picks for a design and weight, by its index in library.faces().
    std::size_t faceIndex(const FontFaceInfo& face) const;
    // Whether the face draws every character of `text` itself, and the text holds nothing that pango
    // treats apart from plain shaping (line breaks, tabs, marks, invisible or right-to-left characters,
    // scripts other than Latin).
    bool handles(std::size_t face, std::string_view text) const;
    // The line shaped at `units` (the font size in pango units), with "tnum" when asked for.
    std::shared_ptr<const Line> shape(std::size_t face, std::string_view text, int units, bool tabular) const;
    // Only text[offset, offset + length), the rest of the line around it as context, as pango shapes
    // one item of a line.
    // With `hyphen`, the item ends in the hyphen pango adds where it breaks a line inside a word.
    std::shared_ptr<const Line> shapeItem(std::size_t face, std::string_view text, std::size_t offset,
                                          std::size_t length, int units, bool tabular,
                                          bool hyphen = false) const;
    LineMetrics metrics(std::size_t face, int units) const;
    // The space between two characters of a line at `units`, in pango units: the profile's tracking
    // when the library has one, else none.
    int tracking(std::size_t face, int units) const;

  private:
    struct Face;
    const Face& face(std::size_t index) const;
    // Looked up by a view of the key, so that a lookup makes no string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, std::shared_ptr<const Line>, KeyHash, std::equal_to<>> lines;
    };
    static constexpr std::size_t kShards = 16;
    static constexpr std::size_t kMaxLinesPerShard = 4096;

    std::vector<std::unique_ptr<Face>> faces_;
    const FontLibrary& library_;
    mutable std::array<Shard, kShards> shards_;
};

}  // namespace ui
