/*
 * Turns a list of font files into one immutable library that tells the text engine which face,
 * family list and pango font set to use for a text. load finds the files, reads their character
 * maps on several threads and reduces them to per-design and overall coverage; shared runs it once
 * per process, on options chosen earlier through usePhoneFonts, named by the environment, or the
 * defaults. A text then goes through forText, which stays with the loaded library or moves on to a
 * second one, built once by withFallbacks, that adds the fallback faces. Digit measurements, pango
 * fonts and the fallback library are made on demand behind once flags, so usePhoneFonts has to
 * come before the first shared call, while the rest needs no set order.
 */
#include "platform/ui/text/font_library.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/ui/text/font_file.hpp"
#include "platform/ui/text/pango_text.hpp"

namespace ui {

namespace {

// Counts from 1, so the initial id_ of 0 never belongs to a finished library. Fallback sets draw
// from the same counter as loaded libraries, so the two cannot collide in a cache.
std::atomic<std::uint64_t> nextLibraryId{1};

constexpr int kPangoScale = 1024;  // pango's units per point

// Digit glyphs and advances with "tnum" on, at 1000 pt so that pango's 1/1024 pt units do not blur them.
// harfbuzz directly, as pango shapes: loading the faces into a pango font map here costs far more.
void measureDigits(const std::string& path, FaceDigits& digits) {
    hb_blob_t* blob = fontFileBytes(path);
    // With no bytes the digits keep their defaults: not tabular, cell width 0, glyphs 0.
    if (blob == nullptr) return;
    hb_face_t* hbFace = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    // One em is 1000 * 1024 = 1024000 units, so an advance of 614400 units comes out as 0.6 em
    // below.
    constexpr int scale = 1000 * kPangoScale;
    hb_font_set_scale(font, scale, scale);
    hb_feature_t tnum{};
    // Parsing the bare tag switches the feature on for the whole buffer, whatever its length.
    hb_feature_from_string("tnum", -1, &tnum);
    hb_buffer_t* buffer = hb_buffer_create();
    for (int d = 0; d < 10; ++d) {
        const char digit = static_cast<char>('0' + d);
        // A reset also clears direction, script and language, which is why they are set again for
        // each digit.
        hb_buffer_reset(buffer);
        hb_buffer_add_utf8(buffer, &digit, 1, 0, 1);
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_COMMON);
        hb_buffer_set_language(buffer, hb_language_from_string("en-us", -1));
        hb_shape(font, buffer, &tnum, 1);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, nullptr);
        // A digit that shapes to anything but one glyph keeps glyph 0 and advance 0; next to
        // digits with a real advance, that makes the face count as not tabular.
        if (count == 1) {
            digits.glyphs[d] = info[0].codepoint;
            digits.advanceEm[d] = position[0].x_advance / (1000.0 * kPangoScale);
        }
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    const auto [narrowest, widest] = std::minmax_element(digits.advanceEm.begin(), digits.advanceEm.end());
    // Exact comparison of doubles works here: equal integer advances divided by the same constant
    // give equal results.
    digits.tabular = *narrowest == *widest;
    digits.cellEm = *widest;
}

std::string fallbackFamily(const std::string& family) {
    // Regular and bold of one family get the same string, so they share one entry in the family
    // lists: "NotoSans" becomes "Velmoria Fallback NotoSans".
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
    // Variation selectors are classed as nonspacing marks, which the switch lets through, so their
    // two ranges are tested by number. U+2764 U+FE0F therefore asks for a glyph for U+2764 alone.
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// Calls f(character, its UTF-8 bytes) for each character until f returns false; invalid bytes end it.
template <class F>
void forEachCharacter(std::string_view text, F&& f) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        // -1 marks an invalid sequence and -2 one cut off by the end of the text. Stopping at both
        // keeps next from passing the end: "a" followed by half a character calls f once.
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return;
        const char* next = g_utf8_next_char(p);
        if (!f(c, std::string_view(p, static_cast<std::size_t>(next - p)))) return;
        p = next;
    }
}

// What each face of a font file draws, from its Unicode character map, as fontconfig reads it for
// pango (code points below U+0020 left out: they are controls, which never need a glyph); an empty
// error on success. Also refuses formats that pango does not shape, as pango skips them.
std::string readCoverage(FT_Library freetype, const std::string& path, std::vector<CharacterSet>& faces) {
    hb_blob_t* bytes = fontFileBytes(path);
    unsigned length = 0;
    const char* data = bytes != nullptr ? hb_blob_get_data(bytes, &length) : nullptr;
    if (data == nullptr) return "cannot read font file: " + path;
    // FreeType reads from these bytes without copying them, so they have to stay in place until
    // FT_Done_Face.
    auto open = [&](FT_Long index, FT_Face* face) {
        return FT_New_Memory_Face(freetype, reinterpret_cast<const FT_Byte*>(data),
                                  static_cast<FT_Long>(length), index, face) == 0;
    };
    FT_Face face = nullptr;
    if (!open(0, &face)) return "cannot read font file: " + path;
    // Face 0 tells how many faces the file holds; a collection has several, a plain font file one.
    const FT_Long count = face->num_faces;
    // Each round starts with a face already open and closes it before opening the next. With a
    // count of 1 the body runs once: index becomes 1 and the loop ends.
    for (FT_Long index = 0;;) {
        const char* format = FT_Get_Font_Format(face);
        if (format == nullptr ||
            (g_ascii_strcasecmp(format, "TrueType") != 0 && g_ascii_strcasecmp(format, "CFF") != 0)) {
            FT_Done_Face(face);
            return "font file not usable (pango shapes TrueType and CFF only): " + path;
        }
        std::vector<std::uint32_t> codePoints;
        // A face without a Unicode map still adds an empty set below, so every face of the file
        // has its entry. In load that empties the common coverage of its design rather than being
        // overlooked.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            FT_UInt glyph = 0;
            // FreeType reports the end of the map through glyph 0, not through the character code.
            for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
                 c = FT_Get_Next_Char(face, c, &glyph)) {
                // Maps can name glyphs beyond the end of the glyph table; such characters are not
                // counted as drawn.
                if (c >= 0x20 && static_cast<FT_Long>(glyph) < face->num_glyphs)
                    codePoints.push_back(static_cast<std::uint32_t>(c));
            }
        }
        faces.push_back(CharacterSet::of(std::move(codePoints)));
        FT_Done_Face(face);
        face = nullptr;
        if (++index >= count) break;
        if (!open(index, &face)) return "cannot read font file: " + path;
    }
    return {};
}

}  // namespace

const FaceDigits& FontFaceInfo::digits() const {
    // Copies of a FontFaceInfo share measured_, so a face measured through the loaded library is
    // already measured in its fallback set, and the other way round. Threads that ask at the same
    // time wait for the one that measures.
    std::call_once(measured_->once, [this] { measureDigits(path, measured_->digits); });
    return measured_->digits;
}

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
    // Reached only by a value outside the enumerators, which is treated as regular.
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
    // An empty variable counts as unset. The value is taken as a single folder and is not split at
    // colons.
    if (const char* env = std::getenv("VELMORIA_FONT_DIR"); env != nullptr && *env != '\0')
        dirs.push_back(env);
    dirs.push_back(resourceDir + "/fonts");
    dirs.push_back("/usr/share/fonts/opentype/inter");
    return dirs;
}

std::vector<FallbackFaceSpec> FontLibrary::defaultFallbacks() {
    using W = Font::Weight;
    // load fails when any one of these files is missing, so each entry added here becomes a
    // requirement on the machine.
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
    // The same variable as in defaultSearchDirs, so one folder can supply both the design faces
    // and the fallback faces.
    if (const char* env = std::getenv("VELMORIA_FONT_DIR"); env != nullptr && *env != '\0')
        dirs.push_back(env);
    dirs.push_back("/usr/share/fonts/truetype/noto");
    dirs.push_back("/usr/share/fonts/opentype/noto");
    return dirs;
}

FontLibrary::Options FontLibrary::defaultOptions(const std::string& resourceDir) {
    // The values follow the field order of Options. Both folder lists have the same type, so
    // swapping them would still compile.
    return Options{defaultSearchDirs(resourceDir), defaultFaces(), defaultFallbackDirs(), defaultFallbacks(),
                   resourceDir + "/phone-metrics.json"};
}

namespace {

// The first regular file of that name in the folders, in order.
std::optional<std::filesystem::path> findFile(const std::vector<std::string>& dirs, const std::string& name) {
    for (const std::string& dir : dirs) {
        // The error code keeps an unreadable folder from throwing; it counts as not having the
        // file and the search goes on.
        std::error_code ec;
        // Joining with an absolute name drops the folder, so "/a/x.otf" is looked up as it stands.
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& dirs) {
    std::string out;
    // The separator goes in only once there is text before it: "a" and "b" give "a, b".
    for (const std::string& dir : dirs) out += (out.empty() ? "" : ", ") + dir;
    return out;
}

}  // namespace

FontLibrary::LoadResult FontLibrary::load(const Options& options) {
    // face() dereferences its best match without a check, which relies on a library never being
    // without faces.
    if (options.faces.empty()) return {nullptr, "font library: no faces given"};

    std::vector<std::string> paths;
    for (const FontFaceSpec& spec : options.faces) {
        std::optional<std::filesystem::path> found = findFile(options.searchDirs, spec.fileName);
        if (!found)
            return {nullptr, "font file not found: " + spec.fileName + " (searched " +
                                 joined(options.searchDirs) +
                                 "; tools/fetch-fonts fetches the rounded font)"};
        std::error_code ec;
        // Resolving links and dots gives two names of one file the same path, so the duplicate
        // check below catches them. paths stays parallel to options.faces.
        paths.push_back(std::filesystem::weakly_canonical(*found, ec).string());
    }

    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<FontLibrary> library(new FontLibrary());
    library->id_ = nextLibraryId.fetch_add(1);

    // What each face of each file draws (its digits are measured when a text first needs them); a file
    // named for several faces is read once. Files are read side by side, each thread with a FreeType of its
    // own (a library serves one thread): ten faces took 2.5 ms in turn. The first error in file order, then
    // in face order, is the one a reading in turn would have stopped at.
    std::vector<std::string> read;
    for (const std::string& path : paths) {
        if (std::find(read.begin(), read.end(), path) == read.end()) read.push_back(path);
    }
    // Both result vectors get their full size before a thread starts. Each thread then writes only
    // the elements of the files it claimed, so no lock is needed, but nothing may resize them
    // while the threads run.
    std::vector<std::vector<CharacterSet>> drawn(read.size());
    std::vector<std::string> coverageErrors(read.size());
    std::vector<FontFaceInfo> infos(options.faces.size());
    for (std::size_t i = 0; i < options.faces.size(); ++i) {
        infos[i].design = options.faces[i].design;
        infos[i].weight = options.faces[i].weight;
        infos[i].path = paths[i];
        infos[i].fileName = std::filesystem::path(paths[i]).filename().string();
    }
    std::atomic<std::size_t> nextFile{0};
    MetricsProfile::LoadResult profile;
    auto readFiles = [&] {
        FT_Library freetype = nullptr;
        const bool started = FT_Init_FreeType(&freetype) == 0;
        // The atomic increment hands each index to exactly one thread, and a thread stops at the
        // first index past the end. A slow file thus holds up only the thread that reads it.
        for (std::size_t f = nextFile++; f < read.size(); f = nextFile++) {
            // A thread without FreeType still claims files and marks them as failed, so the load
            // ends in an error instead of passing with empty coverage.
            if (!started) {
                coverageErrors[f] = "cannot start FreeType to read the fonts";
                continue;
            }
            coverageErrors[f] = readCoverage(freetype, read[f], drawn[f]);
        }
        if (started) FT_Done_FreeType(freetype);
    };
    {
        // hardware_concurrency may return 0; raising it to 1 keeps the unsigned cores - 1 below
        // from wrapping round to a huge number.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        // The calling thread reads too, so these come on top of it. Ten files on eight cores give
        // min(5, 7, 3) = 3 helpers, four readers in all; a single file gives none.
        const std::size_t helpers = std::min<std::size_t>({read.size() / 2, cores - 1, 3});
        std::vector<std::jthread> threads;
        for (std::size_t h = 0; h < helpers; ++h) threads.emplace_back(readFiles);
        // The metrics profile is read meanwhile.
        if (!options.profilePath.empty()) profile = MetricsProfile::load(options.profilePath);
        // With no helpers this call reads every file; otherwise it takes its share of what is
        // left.
        readFiles();
        // The results are read only after this. Should loading the profile throw, the jthread
        // destructors still join before the vectors the threads write to go away.
        for (std::jthread& thread : threads) thread.join();
    }
    // Comes after the joins, when no reader is still working on the bytes, and before the error
    // returns, so that a failed load releases them too.
    for (const std::string& path : read) releaseFontFilePages(path);
    if (!options.profilePath.empty()) {
        // A profile error is reported ahead of any font file error.
        if (!profile.profile) return {nullptr, profile.error};
        library->profile_ = std::move(profile.profile);
    }
    for (const std::string& error : coverageErrors) {
        if (!error.empty()) return {nullptr, error};
    }

    // What every face of a design draws, and what some face draws.
    for (int design = 0; design < 2; ++design) {
        const Font::Design d = design == 0 ? Font::Design::standard : Font::Design::rounded;
        std::optional<CharacterSet> common;
        for (std::size_t i = 0; i < options.faces.size(); ++i) {
            if (options.faces[i].design != d) continue;
            // Always found, as read holds every distinct entry of paths.
            const auto file = std::find(read.begin(), read.end(), paths[i]) - read.begin();
            // The optional tells "no face yet" from "nothing in common". If regular draws A, B and
            // é but bold only A and B, common ends as A and B while everything_ has all three. A
            // text with é then counts as lacking in every weight, so the choice of library does
            // not depend on the weight.
            for (const CharacterSet& chars : drawn[static_cast<std::size_t>(file)]) {
                library->everything_.merge(chars);
                common = common ? common->intersection(chars) : chars;
            }
        }
        // A design without faces gets an empty set.
        library->coverage_[design] = common.value_or(CharacterSet{});
    }
    // The rounded design falls back to the standard one first, as it does in the set.
    library->coverage_[1].merge(library->coverage_[0]);

    // Fallback faces are only looked for now; they are read when a text first needs one.
    for (const FallbackFaceSpec& spec : options.fallbacks) {
        std::optional<std::filesystem::path> found = findFile(options.fallbackDirs, spec.fileName);
        if (!found)
            return {nullptr, "fallback font file not found: " + spec.fileName + " (searched " +
                                 joined(options.fallbackDirs) +
                                 "; tools/setup installs Debian's fonts-noto-core, fonts-noto-cjk and "
                                 "fonts-noto-color-emoji)"};
        // These three vectors are parallel: withFallbacks reads one face from the same index of
        // each.
        library->fallbackPaths_.push_back(found->string());
        library->fallbackWeights_.push_back(spec.weight);
        library->fallbackFamilies_.push_back(fallbackFamily(spec.family));
    }
    for (int design = 0; design < 2; ++design) {
        // Gives "Velmoria Text,Velmoria Fallback NotoSans,..." for the standard design and the
        // same list with "Velmoria Rounded," in front for the rounded one. The fallbacks are named
        // already here, before their files are read, and withFallbacks copies the lists unchanged.
        std::string families = design == 0 ? familyName(Font::Design::standard)
                                           : std::string(familyName(Font::Design::rounded)) + "," +
                                                 familyName(Font::Design::standard);
        std::vector<std::string> seen;
        for (const std::string& family : library->fallbackFamilies_) {
            // A family appears once per weight among the fallbacks; only its first place counts
            // for the order.
            if (std::find(seen.begin(), seen.end(), family) != seen.end()) continue;
            seen.push_back(family);
            families += "," + family;
        }
        library->families_[design] = std::move(families);
    }

    // Every file's character map was read, so its digits can be.
    for (FontFaceInfo& info : infos) library->faces_.push_back(std::move(info));
    // Const from here on: what still changes are the mutable members filled in on demand.
    return {std::shared_ptr<const FontLibrary>(library.release()), ""};
}

namespace {

// Guards the two variables below, so that a choice of fonts and the first load cannot overlap.
std::mutex chosenMutex;
std::optional<FontLibrary::Options> chosenOptions;
bool sharedLoaded = false;

// The family a face names: its typographic family (name 16), else the family FreeType reads.
std::string familyOf(FT_Face face) {
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        // A font can carry name 16 several times, by platform and language; the first one that
        // yields text wins.
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != 16) continue;
        // Windows names are UTF-16BE; Macintosh Roman ones are ASCII for these families.
        std::string out;
        if (name.platform_id == 3) {
            // Keeps the low byte of units whose high byte is 0 and drops the others: 00 53 00 46
            // becomes "SF". Testing b + 1 leaves out a stray last byte of an odd length.
            for (FT_UInt b = 0; b + 1 < name.string_len; b += 2)
                if (name.string[b] == 0) out += static_cast<char>(name.string[b + 1]);
        } else {
            out.assign(reinterpret_cast<const char*>(name.string), name.string_len);
        }
        if (!out.empty()) return out;
    }
    return face->family_name ? face->family_name : "";
}

std::optional<Font::Weight> weightOf(int weightClass) {
    // The exact inverse of weightValue. Other classes, such as 300 or 900, give none, and
    // phoneFontOptions then passes over the file.
    switch (weightClass) {
        case 400:
            return Font::Weight::regular;
        case 500:
            return Font::Weight::medium;
        case 600:
            return Font::Weight::semibold;
        case 700:
            return Font::Weight::bold;
        case 800:
            return Font::Weight::heavy;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<FontLibrary::Options> FontLibrary::phoneFontOptions(const std::string& folder,
                                                                  std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "the phone's fonts: no folder " + folder;
        return std::nullopt;
    }
    // Families in the order preferred for each design.
    const std::pair<const char*, Font::Design> families[] = {{"SF Pro Text", Font::Design::standard},
                                                             {"SF Pro", Font::Design::standard},
                                                             {"SF Pro Display", Font::Design::standard},
                                                             {"SF Pro Rounded", Font::Design::rounded}};
    struct Found {
        std::string path;
        std::size_t rank = 0;  // the family's place in the list above
    };
    // Ordered by design, then weight, which also fixes the order of options.faces.
    std::map<std::pair<Font::Design, Font::Weight>, Found> found;
    std::vector<std::string> variable;
    FT_Library freetype = nullptr;
    if (FT_Init_FreeType(&freetype) != 0) {
        error = "cannot start FreeType to read the fonts";
        return std::nullopt;
    }
    std::vector<std::filesystem::path> files;
    // An error ends the walk without throwing, and the files gathered up to then are still used.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Entries directly in the folder have depth 0. A folder at depth 2 is still entered, one
        // at depth 3 is not, so folder/a/b/c/x.otf is the deepest kind of file found.
        if (it.depth() > 2) it.disable_recursion_pending();
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file(ec) && (ext == ".otf" || ext == ".ttf" || ext == ".OTF" || ext == ".TTF"))
            files.push_back(it->path());
    }
    // Folder listings come in no fixed order. Sorting makes the choice between two files of equal
    // rank repeatable: the first path wins.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        FT_Face face = nullptr;
        // A file FreeType cannot open is passed over, not reported.
        if (FT_New_Face(freetype, file.c_str(), 0, &face) != 0) continue;
        const std::string family = familyOf(face);
        // This table belongs to the face, so the weight is taken from it before FT_Done_Face.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        const bool isVariable = FT_HAS_MULTIPLE_MASTERS(face);
        const auto weight = os2 ? weightOf(os2->usWeightClass) : std::nullopt;
        FT_Done_Face(face);
        for (std::size_t rank = 0; rank < std::size(families); ++rank) {
            if (family != families[rank].first) continue;
            if (isVariable) {
                variable.push_back(file.filename().string());
            } else if (weight && !italic) {
                auto key = std::pair{families[rank].second, *weight};
                auto at = found.find(key);
                // Each weight is settled separately: a bold of "SF Pro" (rank 1) gives way to one
                // of "SF Pro Text" (rank 0), but not to one of "SF Pro Display" (rank 2). Weights
                // of one design can therefore come from different families.
                if (at == found.end() || rank < at->second.rank) found[key] = {file.string(), rank};
            }
        }
    }
    FT_Done_FreeType(freetype);
    // The defaults supply the fallback folders and faces, which are kept; folders, faces and
    // profile are replaced.
    Options options = defaultOptions();
    options.searchDirs = {folder};
    options.faces.clear();
    options.profilePath.clear();
    for (const auto& [key, face] : found) options.faces.push_back({key.first, key.second, face.path});
    for (Font::Design design : {Font::Design::standard, Font::Design::rounded}) {
        // Only regular is required of each design, since face() answers for any other absent
        // weight with the nearest one.
        if (found.count({design, Font::Weight::regular})) continue;
        error = std::string("the phone's fonts: no regular face of ") +
                (design == Font::Design::rounded ? "\"SF Pro Rounded\"" : "\"SF Pro Text\" or \"SF Pro\"") +
                " in " + folder;
        // Variable fonts were left out above, so when one was seen the message names it as the
        // likely reason.
        if (!variable.empty())
            error += " (" + variable.front() +
                     " is a variable font: give the static files, as SF-Pro-Text-Regular.otf)";
        return std::nullopt;
    }
    return options;
}

std::string FontLibrary::usePhoneFonts(const std::string& folder) {
    std::string error;
    std::optional<Options> options = phoneFontOptions(folder, error);
    if (!options) return error;
    // Taken only now, so that the lock is not held while the folder is examined. Until the first
    // load, a later call replaces an earlier choice.
    std::lock_guard<std::mutex> lock(chosenMutex);
    // shared() sets this flag under the same lock, so a choice either takes part in the load or is
    // refused here; it is never lost silently.
    if (sharedLoaded) return "the phone's fonts: the fonts were loaded already";
    chosenOptions = std::move(options);
    return {};
}

const FontLibrary::LoadResult& FontLibrary::shared() {
    // Runs once, with other callers waiting for it. The result lasts to the end of the program,
    // failures included: a failed load is not tried again.
    static const LoadResult result = [] {
        // Held through the whole load, so a usePhoneFonts call made meanwhile waits and then
        // learns that it came too late.
        std::lock_guard<std::mutex> lock(chosenMutex);
        sharedLoaded = true;
        if (chosenOptions) return load(*chosenOptions);
        if (const char* env = std::getenv("VELMORIA_PHONE_FONTS"); env != nullptr && *env != '\0') {
            std::string error;
            std::optional<Options> options = phoneFontOptions(env, error);
            // A folder named in the environment that does not work is an error; the default fonts
            // do not quietly take its place.
            if (!options) return LoadResult{nullptr, "VELMORIA_PHONE_FONTS: " + error};
            return load(*options);
        }
        return load(defaultOptions());
    }();
    return result;
}

const FontFaceInfo& FontLibrary::face(Font::Design design, Font::Weight weight) const {
    // Asked for medium (500) with only regular and semibold there, regular costs 100 * 2 + 1 = 201
    // and semibold 100 * 2 = 200, so semibold wins. Weights differ by at most 400, a cost of 801,
    // so the 10000 for another design always outweighs them.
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
    // The reference points into faces_, so it is good for as long as the library lives.
    return *best;
}

const std::string& FontLibrary::familyList(Font::Design design) const {
    return families_[design == Font::Design::rounded ? 1 : 0];
}

const FontLibrary& FontLibrary::forText(std::string_view text, Font::Design design) const {
    // A fallback set answers with itself even for characters it lacks, which keeps sets from
    // nesting. A library loaded without fallbacks has nothing to add.
    if (isFallbackSet_ || fallbackPaths_.empty()) return *this;
    const CharacterSet& covered = coverage_[design == Font::Design::rounded ? 1 : 0];
    bool lacking = false;
    // The scan ends at the first character the design lacks, or at invalid UTF-8; characters after
    // invalid bytes have no say in the choice.
    forEachCharacter(text, [&](gunichar c, std::string_view) {
        lacking = !needsNoGlyph(c) && !covered.has(c);
        return !lacking;
    });
    return lacking ? withFallbacks() : *this;
}

std::vector<std::string> FontLibrary::missingCharacters(std::string_view text) const {
    // everything_ includes the fallback faces only in the set withFallbacks makes. Asked of the
    // loaded library itself, characters that only they draw come back as missing, so the question
    // belongs to the library forText returned. The strings are copies and may outlive the text.
    std::vector<std::string> missing;
    forEachCharacter(text, [&](gunichar c, std::string_view bytes) {
        if (!needsNoGlyph(c) && !everything_.has(c) &&
            std::find(missing.begin(), missing.end(), bytes) == missing.end())
            missing.emplace_back(bytes);
        return true;
    });
    return missing;
}

bool FontLibrary::fallbacksLoaded() const {
    return isFallbackSet_ || fallback_ != nullptr;
}

const PangoFontSet& FontLibrary::pangoFonts() const {
    // A fallback set gets its fonts when it is made.
    if (!isFallbackSet_)
        std::call_once(pangoOnce_, [&] { pangoFonts_ = detail::pangoText().fontSet(*this); });
    // Set once and never replaced, so the reference holds for the life of this library.
    return *pangoFonts_;
}

const FontLibrary& FontLibrary::withFallbacks() const {
    // Threads that need the fallbacks at the same time wait for one to build them. If building
    // throws, the flag stays unset and the next call tries again.
    std::call_once(fallbackOnce_, [&] {
        std::vector<PangoText::FallbackFace> fallbacks;
        for (std::size_t i = 0; i < fallbackPaths_.size(); ++i)
            fallbacks.push_back({fallbackPaths_[i], fallbackWeights_[i], fallbackFamilies_[i]});
        PangoText::Fallbacks made = detail::pangoText().fallbackSet(*this, fallbacks);
        std::unique_ptr<FontLibrary> set(new FontLibrary());
        // Makes forText return this set and pangoFonts skip its own once step, which would replace
        // the fonts given below.
        set->isFallbackSet_ = true;
        // The copied faces keep sharing their digit measurements with the originals.
        set->faces_ = faces_;
        set->profile_ = profile_;
        set->families_[0] = families_[0];
        set->families_[1] = families_[1];
        set->coverage_[0] = coverage_[0];
        set->coverage_[1] = coverage_[1];
        set->everything_ = everything_;
        // Only everything_ grows. coverage_ still describes the design's own faces, and forText
        // does not consult it in a fallback set.
        set->everything_.merge(made.drawn);
        // A number of its own keeps cached results of the two libraries apart, though they share
        // faces and profile.
        set->id_ = nextLibraryId.fetch_add(1);
        set->pangoFonts_ = std::move(made.fonts);
        // Stored last, once the set is complete. This library owns it, so a reference from forText
        // must not outlive the library it was asked of.
        fallback_ = std::move(set);
    });
    return *fallback_;
}

// Defined here because destroying the unique_ptr to PangoFontSet needs the full type, which the
// header only declares.
FontLibrary::~FontLibrary() = default;

}  // namespace ui
