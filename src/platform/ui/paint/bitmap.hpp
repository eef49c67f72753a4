#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Decoded pixels in cairo's ARGB32 layout: premultiplied, one native-endian 32-bit word per pixel.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels{};  // row by row, width * height
};

struct BitmapResult {
    std::shared_ptr<const Bitmap> bitmap{};  // null on failure
    std::string error{};
};

BitmapResult decodePng(std::string_view bytes);
// The same into `bitmap`; the error, or empty.
std::string decodePng(std::string_view bytes, Bitmap& bitmap);
// The pixel size a PNG's header gives; false when `bytes` do not begin as a PNG.
bool pngSize(std::string_view bytes, int& width, int& height);
BitmapResult loadPng(const std::string& path);

}  // namespace ui
