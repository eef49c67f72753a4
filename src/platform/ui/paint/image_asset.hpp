#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/paint/bitmap.hpp"

namespace ui {

// One image of the catalog: the full-size original and copies already scaled to the pixel sizes the views
// draw it at, so that drawing one is a copy rather than a filtered downscale. Each is read and decoded on
// first use, so a layout, which needs only the size, pays for no pixels. Thread-safe.
class ImageAsset {
  public:
    struct Variant {
        int width = 0;
        int height = 0;
    };

    // The original is variants()[0]; `files[i]` holds variant i's PNG, which must have that pixel size.
    ImageAsset(std::string name, std::vector<Variant> variants, std::vector<std::string> files);
    // An image already in memory, without copies (tests, generated images).
    static std::shared_ptr<const ImageAsset> fromBitmap(std::shared_ptr<const Bitmap> bitmap,
                                                        std::string name = {});
    ImageAsset(const ImageAsset&) = delete;
    ImageAsset& operator=(const ImageAsset&) = delete;

    const std::string& name() const { return name_; }
    int width() const { return variants_[0].width; }
    int height() const { return variants_[0].height; }
    const std::vector<Variant>& variants() const { return variants_; }

    // The variant drawn into `width` x `height` device pixels: the one within half a pixel of that size, else
    // the smallest that is at least as large in both directions, else the original.
    std::size_t choose(double width, double height) const;
    // Within half a pixel of `width` x `height`: drawn as a copy.
    bool matches(std::size_t variant, double width, double height) const;

    // Variant i's pixels, decoded once; null with `error` set when its file cannot be read or decoded.
    std::shared_ptr<const Bitmap> pixels(std::size_t variant, std::string* error = nullptr) const;
    // Variant i's file as stored (for formats that embed PNG as it is); empty for an image from memory.
    const std::string& png(std::size_t variant, std::string* error = nullptr) const;

  private:
    struct Slot {
        std::once_flag loaded;
        std::string file;
        std::string bytes;
        std::once_flag decoded;
        std::shared_ptr<const Bitmap> bitmap;
        std::string error;
    };
    void load(Slot& slot) const;
    std::string name_;
    std::vector<Variant> variants_;
    std::vector<std::unique_ptr<Slot>> slots_;  // slots never move: threads wait on their flags
};

// The pixel size from a PNG file's header alone; false with `error` set when the file is not a PNG.
bool readPngSize(const std::string& path, ImageAsset::Variant& size, std::string& error);

}  // namespace ui
