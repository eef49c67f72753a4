#include "platform/ui/text/direct_shaper.hpp"

#include <glib.h>
#include <hb.h>

#include <bitset>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/ui/text/font_file.hpp"

namespace ui {

namespace {

constexpr int kPangoScale = 1024;

int pangoUnits(double points) {
    return static_cast<int>(std::floor(points * kPangoScale + 0.5));
}

std::int16_t readInt16(const char* data, unsigned offset) {
    return static_cast<std::int16_t>((static_cast<unsigned char>(data[offset]) << 8) |
                                     static_cast<unsigned char>(data[offset + 1]));
}

// Characters shaped here: Latin and the common punctuation and symbols around it. Everything else
// (marks, controls, invisible and format characters, other scripts, right-to-left text) goes to pango.
bool plainCharacter(gunichar c) {
    const bool inRange = (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x24F && c != 0xAD) ||
                         (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0x2010 && c <= 0x2027) || c == 0x202F ||
                         (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20CF) ||
                         (c >= 0x2100 && c <= 0x2BFF);
    if (!inRange) return false;
    switch (g_unichar_type(c)) {
        case G_UNICODE_CONTROL:
        case G_UNICODE_FORMAT:
        case G_UNICODE_UNASSIGNED:
        case G_UNICODE_PRIVATE_USE:
        case G_UNICODE_SURROGATE:
        case G_UNICODE_SPACING_MARK:
        case G_UNICODE_ENCLOSING_MARK:
        case G_UNICODE_NON_SPACING_MARK:
        case G_UNICODE_LINE_SEPARATOR:
        case G_UNICODE_PARAGRAPH_SEPARATOR:
            return false;
        default:
            break;
    }
    const GUnicodeScript script = g_unichar_get_script(c);
    return script == G_UNICODE_SCRIPT_LATIN || script == G_UNICODE_SCRIPT_COMMON;
}

}  // namespace

struct DirectShaper::Face {
    std::once_flag read;
    hb_face_t* face = nullptr;
    hb_font_t* probe = nullptr;  // for glyph lookups only
    std::bitset<128> ascii;      // the ASCII characters it handles: plain, with a glyph of its own
    unsigned unitsPerEm = 0;
    int ascender = 0;  // hhea, as FreeType reads it
    int descender = 0;
    ~Face() {
        if (probe != nullptr) hb_font_destroy(probe);
        if (face != nullptr) hb_face_destroy(face);
    }
    void load(const std::string& path) {
        hb_blob_t* blob = fontFileBytes(path);
        if (blob == nullptr) return;
        face = hb_face_create(blob, 0);
        hb_face_make_immutable(face);
        unitsPerEm = hb_face_get_upem(face);
        hb_blob_t* hhea = hb_face_reference_table(face, HB_TAG('h', 'h', 'e', 'a'));
        unsigned length = 0;
        const char* data = hb_blob_get_data(hhea, &length);
        if (length >= 8) {
            ascender = readInt16(data, 4);
            descender = readInt16(data, 6);
        }
        hb_blob_destroy(hhea);
        probe = hb_font_create(face);
        hb_font_make_immutable(probe);
        for (gunichar c = 0; c < 128; ++c) {
            hb_codepoint_t glyph = 0;
            ascii[c] = plainCharacter(c) && hb_font_get_nominal_glyph(probe, c, &glyph) && glyph != 0;
        }
    }
};

DirectShaper::DirectShaper(const FontLibrary& library) : library_(library) {
    for (std::size_t i = 0; i < library.faces().size(); ++i) faces_.push_back(std::make_unique<Face>());
}

// A face is read when a text first asks for it: a render draws from a few of the library's faces.
const DirectShaper::Face& DirectShaper::face(std::size_t index) const {
    Face& face = *faces_[index];
    std::call_once(face.read, [&] { face.load(library_.faces()[index].path); });
    return face;
}

DirectShaper::~DirectShaper() = default;

bool DirectShaper::shapesCharacter(char32_t c) {
    return plainCharacter(static_cast<gunichar>(c));
}

std::size_t DirectShaper::faceIndex(const FontFaceInfo& face) const {
    const std::vector<FontFaceInfo>& faces = library_.faces();
    return static_cast<std::size_t>(&face - faces.data());
}

bool DirectShaper::handles(std::size_t index, std::string_view text) const {
    if (index >= faces_.size()) return false;
    const Face& face = this->face(index);
    if (face.probe == nullptr) return false;
    if (face.ascender == 0 && face.descender == 0) return false;  // FreeType would take other tables
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // Most texts are ASCII, told from the table made when the face was read.
        if (static_cast<unsigned char>(*p) < 0x80) {
            if (!face.ascii[static_cast<unsigned char>(*p)]) return false;
            ++p;
            continue;
        }
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
        if (!plainCharacter(c)) return false;
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(face.probe, c, &glyph) || glyph == 0) return false;
        p = g_utf8_next_char(p);
    }
    return true;
}

std::shared_ptr<const DirectShaper::Line> DirectShaper::shape(std::size_t index, std::string_view text,
                                                              int units, bool tabular) const {
    return shapeItem(index, text, 0, text.size(), units, tabular);
}

std::shared_ptr<const DirectShaper::Line> DirectShaper::shapeItem(std::size_t index, std::string_view text,
                                                                  std::size_t offset, std::size_t length,
                                                                  int units, bool tabular,
                                                                  bool hyphen) const {
    // A text of digits and signs only is of no script, as pango itemizes it.
    bool latin = false;
    for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
        // Of ASCII, the letters are Latin and everything else is common to all scripts.
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80 ? g_ascii_isalpha(static_cast<char>(byte)) != 0
                        : g_unichar_get_script(g_utf8_get_char(p)) == G_UNICODE_SCRIPT_LATIN) {
            latin = true;
            break;
        }
    }
    // Keyed by the item alone, not by the line around it: the line is only harfbuzz's context, which
    // it reads for joining scripts and for a mark at the start, and neither reaches this shaper. So
    // the items between the digits of thousands of counts share one shaping.
    const std::string_view item = text.substr(offset, length);
    // The key is put together on the stack when it is short, as nearly every piece is.
    constexpr std::size_t kHead = sizeof(std::uint32_t) + sizeof(int) + 3;
    char shortKey[kHead + 48];
    std::string longKey;
    char* key = shortKey;
    if (item.size() > sizeof shortKey - kHead) {
        longKey.resize(kHead + item.size());
        key = longKey.data();
    }
    const auto index32 = static_cast<std::uint32_t>(index);
    std::memcpy(key, &index32, sizeof index32);
    std::memcpy(key + sizeof index32, &units, sizeof units);
    key[kHead - 3] = tabular ? 't' : 'p';
    key[kHead - 2] = hyphen ? 'h' : '-';
    key[kHead - 1] = latin ? 'l' : 'c';
    std::memcpy(key + kHead, item.data(), item.size());
    const std::string_view keyView(key, kHead + item.size());
    Shard& shard = shards_[std::hash<std::string_view>{}(keyView) % kShards];
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        auto found = shard.lines.find(keyView);
        if (found != shard.lines.end()) return found->second;
    }

    const Face& face = this->face(index);
    hb_font_t* font = hb_font_create(face.face);
    hb_font_set_scale(font, units, units);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, latin ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON);
    hb_buffer_set_language(buffer, hb_language_from_string("en-us", -1));
    hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(offset),
                       static_cast<int>(length));
    if (hyphen && length > 0) {
        // U+2010 when the face has it, else the ASCII hyphen, on the cluster of the item's last character.
        const char* end = text.data() + offset + length;
        const auto last = static_cast<unsigned>(end - g_utf8_prev_char(end));
        hb_codepoint_t glyph = 0;
        const hb_codepoint_t mark = hb_font_get_nominal_glyph(font, 0x2010, &glyph) ? 0x2010 : '-';
        hb_buffer_add(buffer, mark, static_cast<unsigned>(offset + length) - last);
    }
    // pango turns ligatures off in letter-spaced text.
    hb_feature_t features[4]{};
    unsigned featureCount = 0;
    if (tabular) hb_feature_from_string("tnum", -1, &features[featureCount++]);
    if (tracking(index, units) != 0) {
        for (const char* off : {"-liga", "-clig", "-dlig"})
            hb_feature_from_string(off, -1, &features[featureCount++]);
    }
    hb_shape(font, buffer, features, featureCount);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, nullptr);
    auto line = std::make_shared<Line>();
    line->glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        line->glyphs.push_back(ShapedGlyph{info[i].codepoint, position[i].x_advance, position[i].x_offset,
                                           -position[i].y_offset,
                                           static_cast<std::uint32_t>(info[i].cluster - offset)});
        line->width += position[i].x_advance;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);

    std::lock_guard<std::mutex> lock(shard.mutex);
    if (shard.lines.size() >= kMaxLinesPerShard) shard.lines.clear();
    return shard.lines.emplace(std::string(keyView), std::move(line)).first->second;
}

DirectShaper::LineMetrics DirectShaper::metrics(std::size_t index, int units) const {
    const Face& face = this->face(index);
    // cairo's font extents at the size pango gives it, unhinted: the face's hhea ascender and
    // descender over its em, times the size as cairo takes it from the font matrix.
    const double size = static_cast<double>(units) / kPangoScale;
    const double major = std::hypot(size, 0.0);
    const double scaleY = std::fabs(size * size) / major;
    const double em = static_cast<double>(face.unitsPerEm);
    const double ascent = face.ascender / em * scaleY;
    const double descent = -face.descender / em * scaleY;
    return LineMetrics{pangoUnits(ascent), pangoUnits(ascent) + pangoUnits(descent)};
}

int DirectShaper::tracking(std::size_t index, int units) const {
    const MetricsProfile* profile = library_.profile();
    if (profile == nullptr) return 0;
    const FontFaceInfo& face = library_.faces()[index];
    return profile->trackingUnits(face.design, face.weight, units);
}

}  // namespace ui
