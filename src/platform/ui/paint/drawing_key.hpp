#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.hpp"
#include "platform/ui/paint/display_list.hpp"
#include "platform/ui/paint/painter.hpp"

namespace ui {

// Everything an image drawn from a display list depends on, written out so that two drawings compare
// exactly (no hash that could collide): every command with the bits of its numbers, the image's size, the
// options that change pixels, and `context` (the encoding and whatever else the caller's bytes depend on).
// Images are compared by identity, as an asset never changes once made; the key holds them, so that their
// address never comes to stand for another image.
class DrawingKey {
  public:
    DrawingKey(const DisplayList& list, Size size, const RenderOptions& options, std::string_view context);
    // The key of the rows [fromRow, toRow) of the image drawn at options.scale: what draws is left out where
    // it lies wholly outside them, by bounds that err wide (a glyph is taken to reach as far as the tallest
    // and deepest of its face); clips, transforms and groups are always in.
    DrawingKey(const DisplayList& list, Size size, const RenderOptions& options, std::string_view context,
               double fromRow, double toRow);

    std::size_t bytes() const { return text_.size(); }
    friend bool operator==(const DrawingKey& a, const DrawingKey& b) {
        return a.text_ == b.text_ && a.images_ == b.images_;
    }

  private:
    std::string text_;
    std::vector<std::shared_ptr<const ImageAsset>> images_;
};

}  // namespace ui
