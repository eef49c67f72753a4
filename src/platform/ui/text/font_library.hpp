#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/resource_location.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/text/character_set.hpp"
#include "platform/ui/text/metrics_profile.hpp"

namespace ui {

class PangoFontSet;

// One face file and the (design, weight) it stands for.
struct FontFaceSpec {
    Font::Design design = Font::Design::standard;
    Font::Weight weight = Font::Weight::regular;
    std::string fileName{};  // looked up in the search directories, in order
};

// A face's digits "0" to "9" with "tnum" on.
struct FaceDigits {
    bool tabular = false;  // whether "tnum" gives every digit exactly the same advance
    double cellEm = 0;     // the widest digit advance, in em
    std::array<std::uint32_t, 10> glyphs{};
    std::array<double, 10> advanceEm{};
};

// A loaded face.
struct FontFaceInfo {
    Font::Design design = Font::Design::standard;
    Font::Weight weight = Font::Weight::regular;
    std::string path{};      // the file actually loaded
    std::string fileName{};  // its name, without the folder

    // Measured the first time a text asks (shaping them reads most of the file, and a render uses a few
    // of the faces); safe from any thread.
    const FaceDigits& digits() const;

  private:
    struct Measured {
        std::once_flag once;
        FaceDigits digits;
    };
    std::shared_ptr<Measured> measured_ = std::make_shared<Measured>();
};

// A face for the characters the faces of our designs lack, as the phone falls back to its system fonts.
struct FallbackFaceSpec {
    std::string family{};    // faces of one family take turns by weight
    std::string fileName{};  // looked up in the fallback directories, in order
    Font::Weight weight = Font::Weight::regular;
};

// The fonts the text engine may use, from known files only, so text looks the same on every machine.
// Immutable once loaded; share it between threads. What the faces draw comes from their character maps;
// the private fontconfig set that pango shapes in is made only when a text first goes to pango.
//
// Fallback faces join the set, in their fixed order, the first time a text needs a character that the
// design's own faces lack: reading them costs time and memory that most renders never need.
class FontLibrary {
  public:
    struct Options {
        std::vector<std::string> searchDirs;
        std::vector<FontFaceSpec> faces;
        std::vector<std::string> fallbackDirs{};
        std::vector<FallbackFaceSpec> fallbacks{};  // in the order they are tried
        // The phone's metrics the faces are laid out with; empty: the faces' own (they are the phone's).
        std::string profilePath{};
    };

    struct LoadResult {
        std::shared_ptr<const FontLibrary> library;  // null on failure
        std::string error;                           // names the file that could not be found or read
    };

    // Inter for the standard design, Nunito for the rounded one.
    static std::vector<FontFaceSpec> defaultFaces();
    // Debian's Noto faces: Latin, Greek and Cyrillic beyond Inter's, Arabic, Hebrew, Thai, the Indic and
    // other common scripts, CJK (the Japanese face of the collection), colour emoji, then symbols.
    static std::vector<FallbackFaceSpec> defaultFallbacks();
    static std::vector<std::string> defaultFallbackDirs();
    // <resourceDir>/fonts and Debian's Inter directory (the package depends on fonts-inter);
    // the environment variable VELMORIA_FONT_DIR, when set, is searched first.
    static std::vector<std::string> defaultSearchDirs(
        const std::string& resourceDir = foundation::resourceDirectory().string());
    static Options defaultOptions(const std::string& resourceDir = foundation::resourceDirectory().string());

    static LoadResult load(const Options& options);
    // The default library, loaded on first use: the stand-ins, or the phone's own fonts from
    // usePhoneFonts or, failing that, the folder $VELMORIA_PHONE_FONTS names.
    static const LoadResult& shared();

    // The phone's own fonts in a folder (and its subfolders), static files as Apple gives them to
    // developers: the standard design from the family "SF Pro Text", else "SF Pro", else "SF Pro Display",
    // the rounded one from "SF Pro Rounded", by weight class; laid out with their own metrics. None, with
    // `error` naming what is missing, when a design has no regular face.
    static std::optional<Options> phoneFontOptions(const std::string& folder, std::string& error);
    // Makes shared() load the phone's fonts from `folder`: an empty error, or what is wrong with the
    // folder, or that the fonts were loaded already.
    static std::string usePhoneFonts(const std::string& folder);

    // The face for a design and weight; a weight without a face of its own takes the nearest one.
    const FontFaceInfo& face(Font::Design design, Font::Weight weight) const;
    const std::vector<FontFaceInfo>& faces() const { return faces_; }
    // The family name the faces of a design carry inside the private set.
    static const char* familyName(Font::Design design);
    // The families a text of the design asks for: its own, then the fallbacks in their order.
    const std::string& familyList(Font::Design design) const;

    // The library to shape `text` in: this one, or when the design's faces lack one of its characters,
    // this one with the fallback faces (loaded on first need; the same object from then on).
    const FontLibrary& forText(std::string_view text, Font::Design design) const;
    // The characters of `text` that no face of the set, fallbacks included, can draw, each once, in
    // order. Whitespace, controls and invisible format characters need no glyph.
    std::vector<std::string> missingCharacters(std::string_view text) const;
    // Whether the fallback faces have been read.
    bool fallbacksLoaded() const;

    // The phone's metrics the faces stand in for, or none when they are the phone's own faces.
    const MetricsProfile* profile() const { return profile_.get(); }

    // Distinguishes libraries in per-thread caches.
    std::uint64_t id() const { return id_; }
    // The pango backend's fontconfig set of these faces, made on first use.
    const PangoFontSet& pangoFonts() const;

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

  private:
    FontLibrary() = default;
    const FontLibrary& withFallbacks() const;

    std::vector<FontFaceInfo> faces_{};
    std::shared_ptr<const MetricsProfile> profile_{};
    std::uint64_t id_ = 0;
    std::string families_[2];                   // standard, rounded
    CharacterSet coverage_[2];                  // what every face of a design draws
    CharacterSet everything_{};                 // what some face of the set draws
    std::vector<std::string> fallbackPaths_{};  // found at load, read on first need
    std::vector<Font::Weight> fallbackWeights_{};
    std::vector<std::string> fallbackFamilies_{};
    mutable std::once_flag fallbackOnce_{};
    mutable std::unique_ptr<FontLibrary> fallback_{};
    bool isFallbackSet_ = false;
    mutable std::once_flag pangoOnce_{};
    mutable std::unique_ptr<PangoFontSet> pangoFonts_{};
};

int weightValue(Font::Weight weight);  // the OpenType weight class: 400, 500, 600, 700, 800

}  // namespace ui
