#pragma once

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <mutex>
#include <vector>

#include "platform/ui/text/pango_text.hpp"

namespace ui {

// A private fontconfig configuration holding only our faces (and the fallback faces, for a fallback set).
class FontconfigSet : public PangoFontSet {
  public:
    explicit FontconfigSet(FcConfig* config) : config_(config) {}
    ~FontconfigSet() override;
    FontconfigSet(const FontconfigSet&) = delete;
    FontconfigSet& operator=(const FontconfigSet&) = delete;
    FcConfig* config() const { return config_; }

    // A font map on this set with a context over it, for one thread at a time (pango font maps are not
    // thread-safe); see detail::ContextLease.
    struct Shaping {
        PangoFontMap* map = nullptr;
        PangoContext* context = nullptr;
    };
    // One that no thread uses now, or a new one; the caller owns it until it gives it back.
    Shaping take() const;
    void giveBack(Shaping shaping) const;

  private:
    FcConfig* config_;
    mutable std::mutex mutex_;
    mutable std::vector<Shaping> idle_;
};

// The pango backend: pango_fonts.cpp builds the font sets, pango_layout.cpp lays out texts.
class PangoBackend final : public PangoText {
  public:
    std::unique_ptr<PangoFontSet> fontSet(const FontLibrary& library) const override;
    Fallbacks fallbackSet(const FontLibrary& library, const std::vector<FallbackFace>& faces) const override;
    TextLayout layout(const FontLibrary& library, std::string_view text, const TextStyle& style, bool glyphs,
                      std::size_t wrapPiece) const override;

    // The one instance, for the module's entry and for programs that link the backend in.
    static const PangoBackend& instance();
};

}  // namespace ui
