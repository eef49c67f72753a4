#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.hpp"

namespace ui {

// The phone's text metrics that the stand-in faces are laid out with: for each design, the line box of
// the phone's system font, the tracking that brings the stand-in's widths to the phone's at each size and
// weight, and how far off those widths may still be. Read from phone-metrics.json, whose sources
// docs/text-metrics.md names. Immutable; share it between threads.
class MetricsProfile {
  public:
    struct LineBox {
        double ascender = 0;   // in em, above the baseline
        double descender = 0;  // in em, below it
    };
    // How far the stand-in's widths may be from the phone's, as a fraction of the width.
    struct WidthError {
        double letters = 0;
        double digits = 0;
    };

    struct LoadResult {
        std::shared_ptr<const MetricsProfile> profile;  // null on failure
        std::string error;                              // names the file and what is wrong in it
    };
    static LoadResult parse(std::string_view json, const std::string& name);
    static LoadResult load(const std::string& path);

    LineBox lineBox(Font::Design design) const { return designs_[index(design)].lineBox; }
    WidthError widthError(Font::Design design) const { return designs_[index(design)].widthError; }
    // The stand-in's tracking in em at a size in points: linear between the sizes listed, the nearest
    // listed size's outside them.
    double trackingEm(Font::Design design, Font::Weight weight, double size) const;
    // The same in pango units (1/1024 pt) for a size in pango units, as both text paths space characters.
    int trackingUnits(Font::Design design, Font::Weight weight, int sizeUnits) const;

  private:
    struct Table {
        std::vector<double> sizes;
        std::vector<double> perMille;
    };
    struct Design {
        LineBox lineBox;
        WidthError widthError;
        std::array<Table, 5> tracking;  // by weight
    };
    static std::size_t index(Font::Design design) { return design == Font::Design::rounded ? 1 : 0; }
    std::array<Design, 2> designs_{};
};

}  // namespace ui
