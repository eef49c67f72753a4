#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/resource_location.hpp"
#include "platform/ui/font.hpp"

namespace ui {

// One face file and the (design, weight) it stands for.
struct FontFaceSpec {
    Font::Design design = Font::Design::standard;
    Font::Weight weight = Font::Weight::regular;
    std::string fileName{};  // looked up in the search directories, in order
};

// A loaded face.
struct FontFaceInfo {
    Font::Design design = Font::Design::standard;
    Font::Weight weight = Font::Weight::regular;
    std::string path{};                           // the file actually loaded
    bool tabularDigits = false;                   // whether "tnum" gives every digit exactly the same advance
    double digitCellEm = 0;                       // the widest digit advance with "tnum", in em
    std::array<std::uint32_t, 10> digitGlyphs{};  // "0" to "9" with "tnum"
    std::array<double, 10> digitAdvanceEm{};
};

// The fonts the text engine may use: a private fontconfig set built from known files only,
// so text looks the same on every machine. Immutable once loaded; share it between threads.
class FontLibrary {
  public:
    struct Options {
        std::vector<std::string> searchDirs;
        std::vector<FontFaceSpec> faces;
    };

    struct LoadResult {
        std::shared_ptr<const FontLibrary> library;  // null on failure
        std::string error;                           // names the file that could not be found or read
    };

    // Inter for the standard design, Nunito for the rounded one.
    static std::vector<FontFaceSpec> defaultFaces();
    // <resourceDir>/fonts and Debian's Inter directory (the package depends on fonts-inter);
    // the environment variable VELMORIA_FONT_DIR, when set, is searched first.
    static std::vector<std::string> defaultSearchDirs(
        const std::string& resourceDir = foundation::resourceDirectory().string());
    static Options defaultOptions(const std::string& resourceDir = foundation::resourceDirectory().string());

    static LoadResult load(const Options& options);
    // The default library, loaded on first use.
    static const LoadResult& shared();

    // The face for a design and weight; a weight without a face of its own takes the nearest one.
    const FontFaceInfo& face(Font::Design design, Font::Weight weight) const;
    const std::vector<FontFaceInfo>& faces() const { return faces_; }
    // The family name the faces of a design carry inside the private set.
    static const char* familyName(Font::Design design);

    // Distinguishes libraries in per-thread caches.
    std::uint64_t id() const { return id_; }
    // The private fontconfig configuration (an FcConfig*), for the text engine.
    void* fontconfig() const { return config_; }

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

  private:
    FontLibrary() = default;
    std::vector<FontFaceInfo> faces_{};
    void* config_ = nullptr;
    std::uint64_t id_ = 0;
};

int weightValue(Font::Weight weight);  // the OpenType weight class: 400, 500, 600, 700, 800

}  // namespace ui
