#include "platform/ui/paint/image_asset.hpp"

#include <cmath>
#include <cstring>
#include <fstream>

namespace ui {

namespace {
std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool within(double a, double b) {
    return std::fabs(a - b) <= 0.5;
}
}  // namespace

bool readPngSize(const std::string& path, ImageAsset::Variant& size, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // Signature, then IHDR's length, type, width and height.
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (in.gcount() != sizeof head || std::memcmp(head, signature, 8) != 0 || bigEndian(head + 8) != 13 ||
        std::memcmp(head + 12, "IHDR", 4) != 0) {
        error = path + ": png: not a PNG file (no image header)";
        return false;
    }
    const std::uint32_t width = bigEndian(head + 16), height = bigEndian(head + 20);
    if (width == 0 || height == 0 || width > 8192 || height > 8192) {
        error = path + ": png: bad image size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    size = {static_cast<int>(width), static_cast<int>(height)};
    return true;
}

ImageAsset::ImageAsset(std::string name, std::vector<Variant> variants, std::vector<std::string> files)
    : name_(std::move(name)), variants_(std::move(variants)) {
    for (std::size_t i = 0; i < variants_.size(); ++i) {
        slots_.push_back(std::make_unique<Slot>());
        if (i < files.size()) slots_.back()->file = std::move(files[i]);
    }
}

std::shared_ptr<const ImageAsset> ImageAsset::fromBitmap(std::shared_ptr<const Bitmap> bitmap,
                                                         std::string name) {
    const Variant size{bitmap ? bitmap->width : 0, bitmap ? bitmap->height : 0};
    auto asset =
        std::make_shared<ImageAsset>(std::move(name), std::vector<Variant>{size}, std::vector<std::string>{});
    Slot& slot = *asset->slots_[0];
    std::call_once(slot.loaded, [] {});
    std::call_once(slot.decoded, [&] {
        slot.bitmap = std::move(bitmap);
        if (!slot.bitmap) slot.error = "no pixels";
    });
    return asset;
}

std::size_t ImageAsset::choose(double width, double height) const {
    std::size_t best = 0;
    for (std::size_t i = 0; i < variants_.size(); ++i) {
        if (matches(i, width, height)) return i;
        const Variant& v = variants_[i];
        const Variant& b = variants_[best];
        if (v.width >= width && v.height >= height && v.width * v.height < b.width * b.height) best = i;
    }
    return best;
}

bool ImageAsset::matches(std::size_t variant, double width, double height) const {
    const Variant& v = variants_[variant];
    return within(v.width, width) && within(v.height, height);
}

void ImageAsset::load(Slot& slot) const {
    std::call_once(slot.loaded, [&] {
        std::ifstream in(slot.file, std::ios::binary | std::ios::ate);
        if (!in) {
            slot.error = "cannot open " + slot.file;
            return;
        }
        // In one read: a character at a time took longer than inflating the file.
        const std::streamoff size = in.tellg();
        in.seekg(0);
        if (size > 0) {
            slot.bytes.resize(static_cast<std::size_t>(size));
            in.read(slot.bytes.data(), size);
            slot.bytes.resize(static_cast<std::size_t>(in.gcount()));
        }
    });
}

const std::string& ImageAsset::png(std::size_t variant, std::string* error) const {
    Slot& slot = *slots_[variant];
    load(slot);
    if (error != nullptr && slot.bytes.empty()) *error = slot.error.empty() ? "no file" : slot.error;
    return slot.bytes;
}

std::shared_ptr<const Bitmap> ImageAsset::pixels(std::size_t variant, std::string* error) const {
    Slot& slot = *slots_[variant];
    load(slot);
    std::call_once(slot.decoded, [&] {
        if (!slot.error.empty()) return;
        BitmapResult decoded = decodePng(slot.bytes);
        if (!decoded.bitmap) {
            slot.error = slot.file + ": " + decoded.error;
        } else if (decoded.bitmap->width != variants_[variant].width ||
                   decoded.bitmap->height != variants_[variant].height) {
            slot.error = slot.file + ": png: " + std::to_string(decoded.bitmap->width) + "x" +
                         std::to_string(decoded.bitmap->height) + " pixels, not the " +
                         std::to_string(variants_[variant].width) + "x" +
                         std::to_string(variants_[variant].height) + " its name promises";
        } else {
            slot.bitmap = std::move(decoded.bitmap);
        }
    });
    if (error != nullptr && !slot.bitmap) *error = slot.error;
    return slot.bitmap;
}

}  // namespace ui
