#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/text/pango/pango_backend.hpp"

// The private fontconfig sets pango shapes in: our faces renamed to our families, so that lookups
// cannot land on another face, and the fallback faces after them in their order.
namespace ui {

namespace {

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

// Every code point of a fontconfig character set.
CharacterSet charactersOf(const FcCharSet* chars) {
    std::vector<std::uint32_t> codePoints;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 page = FcCharSetFirstPage(chars, map, &next); page != FC_CHARSET_DONE;
         page = FcCharSetNextPage(chars, map, &next)) {
        for (int word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
            for (int bit = 0; bit < 32; ++bit) {
                if ((map[word] >> bit) & 1)
                    codePoints.push_back(page + static_cast<FcChar32>(word * 32 + bit));
            }
        }
    }
    return CharacterSet::of(std::move(codePoints));
}

// The library's faces as added at first: one spec per face, by path.
void specsOf(const FontLibrary& library, std::vector<FontFaceSpec>& specs, std::vector<std::string>& paths) {
    for (const FontFaceInfo& f : library.faces()) {
        specs.push_back({f.design, f.weight, f.path});
        paths.push_back(f.path);
    }
}

// A private fontconfig set of the design's own faces. The library read these files when it loaded;
// fontconfig reads the same again.
std::unique_ptr<FontconfigSet> designSet(const FontLibrary& library) {
    FcConfig* config = FcConfigCreate();
    auto set = std::make_unique<FontconfigSet>(config);
    std::vector<FontFaceSpec> specs;
    std::vector<std::string> paths;
    specsOf(library, specs, paths);
    addFaces(config, specs, paths);
    return set;
}

}  // namespace

const PangoBackend& PangoBackend::instance() {
    static const PangoBackend backend;
    return backend;
}

std::unique_ptr<PangoFontSet> PangoBackend::fontSet(const FontLibrary& library) const {
    return designSet(library);
}

PangoText::Fallbacks PangoBackend::fallbackSet(const FontLibrary& library,
                                               const std::vector<FallbackFace>& faces) const {
    std::unique_ptr<FontconfigSet> made = designSet(library);
    FcConfig* config = made->config();
    FcCharSet* everything = FcCharSetCreate();
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    for (std::size_t i = 0; i < faces.size() && fonts != nullptr; ++i) {
        int count = 0;
        // The first face of a collection: for CJK, the Japanese one.
        FcPattern* pattern =
            FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(faces[i].path.c_str()), 0, nullptr, &count);
        if (pattern == nullptr || !shapeable(pattern)) {
            // Unreadable, it draws nothing, and its characters are reported missing.
            if (pattern != nullptr) FcPatternDestroy(pattern);
            continue;
        }
        canonicaliseFallback(pattern, faces[i].family, faces[i].weight);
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
    Fallbacks result{std::move(made), charactersOf(everything)};
    FcCharSetDestroy(everything);
    return result;
}

}  // namespace ui
