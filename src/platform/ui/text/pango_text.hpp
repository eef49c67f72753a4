#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/text/character_set.hpp"
#include "platform/ui/text/font_library.hpp"
#include "platform/ui/text/text_engine.hpp"

namespace ui {

// A fontconfig set that the pango backend made for a font library, kept by the library.
class PangoFontSet {
  public:
    virtual ~PangoFontSet() = default;
};

// What the text engine leaves to pango: other scripts, fallback faces, wrapped lines, and whatever else
// the direct shaper does not handle. Pango and fontconfig, and gio, fribidi and the rest behind them,
// cost every process several MB and ms to load; the program keeps them in a module of its own
// (velmoria-live-pango.so) and loads it when the first such text comes. Tests and benchmarks link it.
class PangoText {
  public:
    virtual ~PangoText() = default;

    // The private fontconfig set of the library's own faces.
    virtual std::unique_ptr<PangoFontSet> fontSet(const FontLibrary& library) const = 0;

    struct FallbackFace {
        std::string path;
        Font::Weight weight = Font::Weight::regular;
        std::string family;  // as the family lists name it
    };
    struct Fallbacks {
        std::unique_ptr<PangoFontSet> fonts;  // the library's faces and the fallback faces
        CharacterSet drawn;                   // what the fallback faces draw
    };
    // The set with the fallback faces, in their order, after the library's own.
    virtual Fallbacks fallbackSet(const FontLibrary& library,
                                  const std::vector<FallbackFace>& faces) const = 0;

    // A text laid out by pango in the library's faces (or its fallback set, when they lack a character);
    // texts longer than `wrapPiece` that wrap are laid out a few lines at a time.
    virtual TextLayout layout(const FontLibrary& library, std::string_view text, const TextStyle& style,
                              bool glyphs, std::size_t wrapPiece) const = 0;
};

// The module's file name, and the one function it exports: const ui::PangoText* velmoria_pango_text().
inline constexpr const char* kPangoTextModule = "velmoria-live-pango.so";
inline constexpr const char* kPangoTextEntry = "velmoria_pango_text";

// The module could not be loaded: the message names its path and why.
class TextModuleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// The pango backend: the one linked in, or else the module, loaded on first use (beside the program
// in the build tree, in ../lib/velmoria-live when installed). Throws TextModuleError, every time,
// when it cannot be loaded.
const PangoText& pangoText();

// Called before main by a program or test that links the backend in.
void linkPangoText(const PangoText* text);

}  // namespace detail

}  // namespace ui
