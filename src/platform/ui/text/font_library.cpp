#include "platform/ui/text/font_library.hpp"

#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangofc-fontmap.h>

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/text/pango_support.hpp"

namespace ui {

namespace {

std::atomic<std::uint64_t> nextLibraryId{1};

const FontFaceSpec* specFor(const std::vector<FontFaceSpec>& specs, const std::vector<std::string>& paths,
                            const std::string& path, std::size_t& from) {
    for (; from < specs.size(); ++from) {
        if (paths[from] == path) return &specs[from++];
    }
    return nullptr;
}

// Renames a scanned face to our family and weight so that lookups cannot land on another face.
void canonicalise(FcPattern* pattern, const FontFaceSpec& spec) {
    for (const char* key : {FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_FULLNAME, FC_FULLNAMELANG,
                            FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_HINTING, FC_HINT_STYLE, FC_ANTIALIAS}) {
        FcPatternDel(pattern, key);
    }
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(FontLibrary::familyName(spec.design)));
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weightValue(spec.weight)));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    // Unhinted outlines scale linearly, so a text measured at 1x lines up when drawn at 3x.
    FcPatternAddBool(pattern, FC_HINTING, FcFalse);
    FcPatternAddInteger(pattern, FC_HINT_STYLE, FC_HINT_NONE);
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
}

// Digit glyphs and advances with "tnum" on, at 1000 pt so that pango's 1/1024 pt units do not blur them.
// harfbuzz directly, as pango shapes: loading the faces into a pango font map here costs far more.
bool measureDigits(FontFaceInfo& face) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(face.path.c_str());
    if (blob == nullptr) return false;
    hb_face_t* hbFace = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    hb_font_t* font = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    constexpr int scale = 1000 * PANGO_SCALE;
    hb_font_set_scale(font, scale, scale);
    hb_feature_t tnum{};
    hb_feature_from_string("tnum", -1, &tnum);
    hb_buffer_t* buffer = hb_buffer_create();
    for (int d = 0; d < 10; ++d) {
        const char digit = static_cast<char>('0' + d);
        hb_buffer_reset(buffer);
        hb_buffer_add_utf8(buffer, &digit, 1, 0, 1);
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_COMMON);
        hb_buffer_set_language(buffer, hb_language_from_string("en-us", -1));
        hb_shape(font, buffer, &tnum, 1);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, nullptr);
        if (count == 1) {
            face.digitGlyphs[d] = info[0].codepoint;
            face.digitAdvanceEm[d] = position[0].x_advance / (1000.0 * PANGO_SCALE);
        }
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    const auto [narrowest, widest] =
        std::minmax_element(face.digitAdvanceEm.begin(), face.digitAdvanceEm.end());
    face.tabularDigits = *narrowest == *widest;
    face.digitCellEm = *widest;
    return true;
}

// The formats pango shapes (it skips the others when it picks a face), tested as pango does.
bool shapeable(FcPattern* pattern) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(pattern, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
    const char* name = reinterpret_cast<const char*>(format);
    return g_ascii_strcasecmp(name, "TrueType") == 0 || g_ascii_strcasecmp(name, "CFF") == 0;
}

// Renames a fallback face to its place in the set, so that the family list decides the order.
void canonicaliseFallback(FcPattern* pattern, const std::string& family, Font::Weight weight) {
    for (const char* key : {FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_FULLNAME, FC_FULLNAMELANG,
                            FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_HINTING, FC_HINT_STYLE, FC_ANTIALIAS}) {
        FcPatternDel(pattern, key);
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weightValue(weight)));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_HINTING, FcFalse);
    FcPatternAddInteger(pattern, FC_HINT_STYLE, FC_HINT_NONE);
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
}

std::string fallbackFamily(const std::string& family) {
    return "Velmoria Fallback " + family;
}

// Characters that need no glyph of their own: whitespace, controls, joiners, variation selectors.
bool needsNoGlyph(gunichar c) {
    switch (g_unichar_type(c)) {
        case G_UNICODE_CONTROL:
        case G_UNICODE_FORMAT:
        case G_UNICODE_LINE_SEPARATOR:
        case G_UNICODE_PARAGRAPH_SEPARATOR:
        case G_UNICODE_SPACE_SEPARATOR:
            return true;
        default:
            break;
    }
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// Calls f(character, its UTF-8 bytes) for each character until f returns false; invalid bytes end it.
template <class F>
void forEachCharacter(std::string_view text, F&& f) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return;
        const char* next = g_utf8_next_char(p);
        if (!f(c, std::string_view(p, static_cast<std::size_t>(next - p)))) return;
        p = next;
    }
}

// Adds the files to a private configuration with their patterns renamed to our families; an empty
// error on success.
std::string addFaces(FcConfig* config, const std::vector<FontFaceSpec>& specs,
                     const std::vector<std::string>& paths) {
    std::vector<std::string> added;
    for (const std::string& path : paths) {
        if (std::find(added.begin(), added.end(), path) != added.end()) continue;
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
            return "cannot read font file: " + path;
        }
        added.push_back(path);
    }

    // A file named for several weights gets one renamed copy of its pattern per weight.
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    std::vector<FcPattern*> extra;
    const int scanned = set == nullptr ? 0 : set->nfont;
    for (int i = 0; i < scanned; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        std::size_t from = 0;
        const FontFaceSpec* first = specFor(specs, paths, reinterpret_cast<const char*>(file), from);
        if (first == nullptr) continue;
        while (const FontFaceSpec* more = specFor(specs, paths, reinterpret_cast<const char*>(file), from)) {
            FcPattern* copy = FcPatternDuplicate(set->fonts[i]);
            canonicalise(copy, *more);
            extra.push_back(copy);
        }
        canonicalise(set->fonts[i], *first);
    }
    for (FcPattern* pattern : extra) FcFontSetAdd(set, pattern);

    for (int i = 0; i < scanned; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            !shapeable(set->fonts[i]))
            return "font file not usable (pango shapes TrueType and CFF only): " +
                   std::string(reinterpret_cast<const char*>(file));
    }
    return {};
}

}  // namespace

int weightValue(Font::Weight weight) {
    switch (weight) {
        case Font::Weight::regular:
            return 400;
        case Font::Weight::medium:
            return 500;
        case Font::Weight::semibold:
            return 600;
        case Font::Weight::bold:
            return 700;
        case Font::Weight::heavy:
            return 800;
    }
    return 400;
}

const char* FontLibrary::familyName(Font::Design design) {
    return design == Font::Design::rounded ? "Velmoria Rounded" : "Velmoria Text";
}

std::vector<FontFaceSpec> FontLibrary::defaultFaces() {
    using W = Font::Weight;
    using D = Font::Design;
    // Nunito runs lighter than SF Pro Rounded at the same weight class, so it is taken one step heavier.
    return {
        {D::standard, W::regular, "Inter-Regular.otf"},
        {D::standard, W::medium, "Inter-Medium.otf"},
        {D::standard, W::semibold, "Inter-SemiBold.otf"},
        {D::standard, W::bold, "Inter-Bold.otf"},
        {D::standard, W::heavy, "Inter-ExtraBold.otf"},
        {D::rounded, W::regular, "nunito-latin-500-normal.ttf"},
        {D::rounded, W::medium, "nunito-latin-600-normal.ttf"},
        {D::rounded, W::semibold, "nunito-latin-700-normal.ttf"},
        {D::rounded, W::bold, "nunito-latin-800-normal.ttf"},
        {D::rounded, W::heavy, "nunito-latin-900-normal.ttf"},
    };
}

std::vector<std::string> FontLibrary::defaultSearchDirs(const std::string& resourceDir) {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("VELMORIA_FONT_DIR"); env != nullptr && *env != '\0')
        dirs.push_back(env);
    dirs.push_back(resourceDir + "/fonts");
    dirs.push_back("/usr/share/fonts/opentype/inter");
    return dirs;
}

std::vector<FallbackFaceSpec> FontLibrary::defaultFallbacks() {
    using W = Font::Weight;
    std::vector<FallbackFaceSpec> out;
    // Regular and bold of each; this order is the order of fallback.
    for (const char* stem :
         {"NotoSans", "NotoSansArabic", "NotoSansHebrew", "NotoSansThai", "NotoSansDevanagari",
          "NotoSansBengali", "NotoSansTamil", "NotoSansTelugu", "NotoSansKannada", "NotoSansMalayalam",
          "NotoSansGujarati", "NotoSansGurmukhi", "NotoSansSinhala", "NotoSansArmenian", "NotoSansGeorgian",
          "NotoSansEthiopic", "NotoSansKhmer", "NotoSansLao", "NotoSansMyanmar"}) {
        out.push_back({stem, std::string(stem) + "-Regular.ttf", W::regular});
        out.push_back({stem, std::string(stem) + "-Bold.ttf", W::bold});
    }
    out.push_back({"NotoSansCJK", "NotoSansCJK-Regular.ttc", W::regular});
    out.push_back({"NotoSansCJK", "NotoSansCJK-Bold.ttc", W::bold});
    // Pictographs in colour, as the phone draws them, before the monochrome symbol faces.
    out.push_back({"NotoColorEmoji", "NotoColorEmoji.ttf", W::regular});
    out.push_back({"NotoSansSymbols", "NotoSansSymbols-Regular.ttf", W::regular});
    out.push_back({"NotoSansSymbols", "NotoSansSymbols-Bold.ttf", W::bold});
    out.push_back({"NotoSansSymbols2", "NotoSansSymbols2-Regular.ttf", W::regular});
    out.push_back({"NotoSansMath", "NotoSansMath-Regular.ttf", W::regular});
    return out;
}

std::vector<std::string> FontLibrary::defaultFallbackDirs() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("VELMORIA_FONT_DIR"); env != nullptr && *env != '\0')
        dirs.push_back(env);
    dirs.push_back("/usr/share/fonts/truetype/noto");
    dirs.push_back("/usr/share/fonts/opentype/noto");
    return dirs;
}

FontLibrary::Options FontLibrary::defaultOptions(const std::string& resourceDir) {
    return Options{defaultSearchDirs(resourceDir), defaultFaces(), defaultFallbackDirs(), defaultFallbacks()};
}

namespace {

// The first regular file of that name in the folders, in order.
std::optional<std::filesystem::path> findFile(const std::vector<std::string>& dirs, const std::string& name) {
    for (const std::string& dir : dirs) {
        std::error_code ec;
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& dirs) {
    std::string out;
    for (const std::string& dir : dirs) out += (out.empty() ? "" : ", ") + dir;
    return out;
}

}  // namespace

FontLibrary::LoadResult FontLibrary::load(const Options& options) {
    if (options.faces.empty()) return {nullptr, "font library: no faces given"};

    std::vector<std::string> paths;
    for (const FontFaceSpec& spec : options.faces) {
        std::optional<std::filesystem::path> found = findFile(options.searchDirs, spec.fileName);
        if (!found)
            return {nullptr, "font file not found: " + spec.fileName + " (searched " +
                                 joined(options.searchDirs) +
                                 "; tools/fetch-fonts fetches the rounded font)"};
        std::error_code ec;
        paths.push_back(std::filesystem::weakly_canonical(*found, ec).string());
    }

    std::unique_ptr<FontLibrary> library(new FontLibrary());
    FcConfig* config = FcConfigCreate();
    library->config_ = config;
    library->id_ = nextLibraryId.fetch_add(1);

    if (std::string error = addFaces(config, options.faces, paths); !error.empty()) return {nullptr, error};

    // What every face of a design draws, and what some face draws.
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    FcCharSet* everything = FcCharSetCreate();
    for (int design = 0; design < 2; ++design) {
        const std::string name = familyName(design == 0 ? Font::Design::standard : Font::Design::rounded);
        FcCharSet* common = nullptr;
        for (int i = 0; set != nullptr && i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            FcCharSet* chars = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
                FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                name != reinterpret_cast<const char*>(family))
                continue;
            FcCharSetMerge(everything, chars, nullptr);
            FcCharSet* next = common == nullptr ? FcCharSetCopy(chars) : FcCharSetIntersect(common, chars);
            if (common != nullptr) FcCharSetDestroy(common);
            common = next;
        }
        library->coverage_[design] = common != nullptr ? common : FcCharSetCreate();
    }
    // The rounded design falls back to the standard one first, as it does in the set.
    FcCharSetMerge(static_cast<FcCharSet*>(library->coverage_[1]),
                   static_cast<FcCharSet*>(library->coverage_[0]), nullptr);
    library->everything_ = everything;

    // Fallback faces are only looked for now; they are read when a text first needs one.
    for (const FallbackFaceSpec& spec : options.fallbacks) {
        std::optional<std::filesystem::path> found = findFile(options.fallbackDirs, spec.fileName);
        if (!found)
            return {nullptr, "fallback font file not found: " + spec.fileName + " (searched " +
                                 joined(options.fallbackDirs) +
                                 "; tools/setup installs Debian's fonts-noto-core, fonts-noto-cjk and "
                                 "fonts-noto-color-emoji)"};
        library->fallbackPaths_.push_back(found->string());
        library->fallbackWeights_.push_back(spec.weight);
        library->fallbackFamilies_.push_back(fallbackFamily(spec.family));
    }
    for (int design = 0; design < 2; ++design) {
        std::string families = design == 0 ? familyName(Font::Design::standard)
                                           : std::string(familyName(Font::Design::rounded)) + "," +
                                                 familyName(Font::Design::standard);
        std::vector<std::string> seen;
        for (const std::string& family : library->fallbackFamilies_) {
            if (std::find(seen.begin(), seen.end(), family) != seen.end()) continue;
            seen.push_back(family);
            families += "," + family;
        }
        library->families_[design] = std::move(families);
    }

    for (std::size_t i = 0; i < options.faces.size(); ++i) {
        FontFaceInfo info;
        info.design = options.faces[i].design;
        info.weight = options.faces[i].weight;
        info.path = paths[i];
        if (!measureDigits(info)) return {nullptr, "cannot read font file: " + info.path};
        library->faces_.push_back(info);
    }
    return {std::shared_ptr<const FontLibrary>(library.release()), ""};
}

const FontLibrary::LoadResult& FontLibrary::shared() {
    static const LoadResult result = load(defaultOptions());
    return result;
}

const FontFaceInfo& FontLibrary::face(Font::Design design, Font::Weight weight) const {
    const FontFaceInfo* best = nullptr;
    int bestCost = 0;
    for (const FontFaceInfo& f : faces_) {
        // Another design costs more than any weight difference; ties go to the heavier face.
        int cost = std::abs(weightValue(f.weight) - weightValue(weight)) * 2 +
                   (weightValue(f.weight) < weightValue(weight) ? 1 : 0) + (f.design == design ? 0 : 10000);
        if (best == nullptr || cost < bestCost) {
            best = &f;
            bestCost = cost;
        }
    }
    return *best;
}

const std::string& FontLibrary::familyList(Font::Design design) const {
    return families_[design == Font::Design::rounded ? 1 : 0];
}

const FontLibrary& FontLibrary::forText(std::string_view text, Font::Design design) const {
    if (isFallbackSet_ || fallbackPaths_.empty()) return *this;
    const auto* covered = static_cast<const FcCharSet*>(coverage_[design == Font::Design::rounded ? 1 : 0]);
    bool lacking = false;
    forEachCharacter(text, [&](gunichar c, std::string_view) {
        lacking = !needsNoGlyph(c) && !FcCharSetHasChar(covered, c);
        return !lacking;
    });
    return lacking ? withFallbacks() : *this;
}

std::vector<std::string> FontLibrary::missingCharacters(std::string_view text) const {
    std::vector<std::string> missing;
    const auto* drawn = static_cast<const FcCharSet*>(everything_);
    forEachCharacter(text, [&](gunichar c, std::string_view bytes) {
        if (!needsNoGlyph(c) && !FcCharSetHasChar(drawn, c) &&
            std::find(missing.begin(), missing.end(), bytes) == missing.end())
            missing.emplace_back(bytes);
        return true;
    });
    return missing;
}

bool FontLibrary::fallbacksLoaded() const {
    return isFallbackSet_ || fallback_ != nullptr;
}

const FontLibrary& FontLibrary::withFallbacks() const {
    std::call_once(fallbackOnce_, [&] {
        std::unique_ptr<FontLibrary> set(new FontLibrary());
        set->isFallbackSet_ = true;
        set->faces_ = faces_;
        set->families_[0] = families_[0];
        set->families_[1] = families_[1];
        for (int i = 0; i < 2; ++i) set->coverage_[i] = FcCharSetCopy(static_cast<FcCharSet*>(coverage_[i]));
        set->id_ = nextLibraryId.fetch_add(1);
        auto* config = FcConfigCreate();
        set->config_ = config;
        std::vector<FontFaceSpec> specs;
        std::vector<std::string> paths;
        for (const FontFaceInfo& f : faces_) {
            specs.push_back({f.design, f.weight, f.path});
            paths.push_back(f.path);
        }
        // The design's own files read at load; they read the same again.
        addFaces(config, specs, paths);
        FcCharSet* everything = FcCharSetCopy(static_cast<FcCharSet*>(everything_));
        FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
        for (std::size_t i = 0; i < fallbackPaths_.size() && fonts != nullptr; ++i) {
            int count = 0;
            // The first face of a collection: for CJK, the Japanese one.
            FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(fallbackPaths_[i].c_str()),
                                                 0, nullptr, &count);
            if (pattern == nullptr || !shapeable(pattern)) {
                // Unreadable, it draws nothing, and its characters are reported missing.
                if (pattern != nullptr) FcPatternDestroy(pattern);
                continue;
            }
            canonicaliseFallback(pattern, fallbackFamilies_[i], fallbackWeights_[i]);
            // A face of bitmap strikes (the colour emoji) is scaled to the size asked for, as the
            // system configuration's bitmap-scaling rule does, not drawn at its strike's size.
            FcPatternDel(pattern, FC_PIXEL_SIZE);
            FcCharSet* chars = nullptr;
            if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &chars) == FcResultMatch)
                FcCharSetMerge(everything, chars, nullptr);
            FcFontSetAdd(fonts, pattern);
        }
        // Pango ranks colour faces after every other face, whatever the family list says; pictographs
        // would come out of the symbol faces in black. Those faces leave the colour face's pictographs to
        // it (the characters below U+2000, digits and signs that double as keycap bases, stay theirs).
        FcCharSet* colourOnly = nullptr;
        for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
            FcBool colour = FcFalse;
            FcCharSet* chars = nullptr;
            if (FcPatternGetBool(fonts->fonts[i], FC_COLOR, 0, &colour) == FcResultMatch && colour &&
                FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch) {
                FcCharSet* low = FcCharSetCreate();
                for (FcChar32 c = 0; c < 0x2000; ++c) {
                    if (FcCharSetHasChar(chars, c)) FcCharSetAddChar(low, c);
                }
                colourOnly = FcCharSetSubtract(chars, low);
                FcCharSetDestroy(low);
            }
        }
        for (int i = 0; colourOnly != nullptr && i < fonts->nfont; ++i) {
            FcBool colour = FcFalse;
            FcChar8* family = nullptr;
            FcCharSet* chars = nullptr;
            if (FcPatternGetBool(fonts->fonts[i], FC_COLOR, 0, &colour) == FcResultMatch && colour) continue;
            // Only the fallback faces: the design's own faces keep every character they draw.
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
                std::string_view(reinterpret_cast<const char*>(family)).rfind("Velmoria Fallback ", 0) != 0 ||
                FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch)
                continue;
            FcCharSet* left = FcCharSetSubtract(chars, colourOnly);
            FcPatternDel(fonts->fonts[i], FC_CHARSET);
            FcPatternAddCharSet(fonts->fonts[i], FC_CHARSET, left);
            FcCharSetDestroy(left);
        }
        if (colourOnly != nullptr) FcCharSetDestroy(colourOnly);
        set->everything_ = everything;
        fallback_ = std::move(set);
    });
    return *fallback_;
}

FontLibrary::~FontLibrary() {
    if (config_ != nullptr) FcConfigDestroy(static_cast<FcConfig*>(config_));
    for (void* chars : {coverage_[0], coverage_[1], everything_}) {
        if (chars != nullptr) FcCharSetDestroy(static_cast<FcCharSet*>(chars));
    }
}

}  // namespace ui
