#include "platform/ui/text/font_library.hpp"

#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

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

FontLibrary::Options FontLibrary::defaultOptions(const std::string& resourceDir) {
    return Options{defaultSearchDirs(resourceDir), defaultFaces()};
}

FontLibrary::LoadResult FontLibrary::load(const Options& options) {
    if (options.faces.empty()) return {nullptr, "font library: no faces given"};

    std::vector<std::string> paths;
    for (const FontFaceSpec& spec : options.faces) {
        std::string found;
        for (const std::string& dir : options.searchDirs) {
            std::error_code ec;
            std::filesystem::path candidate = std::filesystem::path(dir) / spec.fileName;
            if (std::filesystem::is_regular_file(candidate, ec)) {
                found = std::filesystem::weakly_canonical(candidate, ec).string();
                break;
            }
        }
        if (found.empty()) {
            std::string searched;
            for (const std::string& dir : options.searchDirs)
                searched += (searched.empty() ? "" : ", ") + dir;
            return {nullptr, "font file not found: " + spec.fileName + " (searched " + searched +
                                 "; tools/fetch-fonts fetches the rounded font)"};
        }
        paths.push_back(found);
    }

    std::unique_ptr<FontLibrary> library(new FontLibrary());
    FcConfig* config = FcConfigCreate();
    library->config_ = config;
    library->id_ = nextLibraryId.fetch_add(1);

    std::vector<std::string> added;
    for (const std::string& path : paths) {
        if (std::find(added.begin(), added.end(), path) != added.end()) continue;
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
            return {nullptr, "cannot read font file: " + path};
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
        const FontFaceSpec* first = specFor(options.faces, paths, reinterpret_cast<const char*>(file), from);
        if (first == nullptr) continue;
        while (const FontFaceSpec* more =
                   specFor(options.faces, paths, reinterpret_cast<const char*>(file), from)) {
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
            return {nullptr, "font file not usable (pango shapes TrueType and CFF only): " +
                                 std::string(reinterpret_cast<const char*>(file))};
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

FontLibrary::~FontLibrary() {
    if (config_ != nullptr) FcConfigDestroy(static_cast<FcConfig*>(config_));
}

}  // namespace ui
