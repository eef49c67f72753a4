#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/color.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/job_runner.hpp"
#include "platform/ui/paint/display_list.hpp"

namespace ui {

class DeflatedBlocks;
class DrawnBands;

// Pixels as cairo draws them: ARGB32, premultiplied, native-endian words, rows `stride` bytes apart.
struct RasterImage {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> data{};

    std::uint32_t premultipliedPixel(int x, int y) const;
    // Straight (not premultiplied) red, green, blue, alpha.
    std::array<std::uint8_t, 4> rgba(int x, int y) const;
};

// The widest and tallest image the painter draws, in pixels.
inline constexpr int kMaxImageSide = 16384;

struct RenderOptions {
    double scale = 1;  // device pixels per point: 1, 2 or 3
    Color background = Color::clear;
    bool reuseMemory = true;  // the thread keeps its gradient scratch and band for the next image
    // Rows drawn at a time: every image is drawn in bands, and its pixels depend on their height by a step or
    // two of rounding where cairo samples an image or cuts a curve at a band's edge.
    int bandRows = 128;
    // Set, renderPng may draw an image's bands side by side on up to `bandHelpers` other threads while this
    // one encodes them in order: the same bytes as drawn in turn. Each band drawn at once holds its rows and
    // its groups' scratch: a one-shot at 3x took 34.6 ms at 21.7 MiB with one helper, 32.7 ms at 22.8 MiB
    // with three, and 39.6 ms at 21.0 MiB with none (tools/measure-render, one run side by side).
    JobRunner runJobs{};
    unsigned bandHelpers = 1;
    // For renderPng drawing an image again: the blocks of its last stream, whose rows it takes instead of
    // deflating them again, and where this stream's blocks go (RowDeflater::remember).
    const DeflatedBlocks* previousBlocks = nullptr;
    DeflatedBlocks* keptBlocks = nullptr;
    // And its bands, of which those that nothing changed in are copied, not drawn (bands drawn in turn).
    const DrawnBands* previousBands = nullptr;
    DrawnBands* keptBands = nullptr;
    // Set, called before each band is drawn with the image rows it draws (its margins included); an error
    // it returns ends the drawing. The bands are then drawn in turn on this thread, so that it may decode
    // the images that band meets and drop those it has passed: images wholly outside a band are never
    // touched while it is drawn.
    std::function<std::string(int first, int rows)> beforeBand{};
};

struct RasterResult {
    RasterImage image{};
    std::string error{};  // empty on success
};

struct SvgResult {
    std::string svg{};
    std::string error{};
};

// How the PNG encoder trades size for time, measured in bench/images.cpp and bench/paint.cpp. The default,
// our own row deflater (runs only, Huffman codes per block) with every row Up-filtered on one thread, was
// 2.5 to 7 times faster than libdeflate at level 1 on drawn presentations, for files about a tenth larger;
// libdeflate was both faster and smaller than zlib's level 1 unfiltered. A render encodes its presentations
// side by side rather than one image in strips.
struct PngOptions {
    enum class Encoder { fast, libdeflate, zlibStrips, spng };
    Encoder encoder = Encoder::fast;
    int compressionLevel = 1;  // 0 to 9 for zlib and spng, 0 to 12 for libdeflate; fast has one
    // Filter choice bits as spng's: 8 none, 16 sub, 32 up, 64 average, 128 paeth. fast and libdeflate take
    // 8 or 32; zlib strips only 8.
    int filters = 32;
    // zlib strips: this many deflated side by side; the bytes do not depend on it.
    unsigned threads = 1;
};

struct PngResult {
    std::string bytes{};
    std::string error{};
};

// Draws a display list into an image of `size` points at `options.scale`, band by band (see RenderOptions).
// `storage`, an earlier image's pixels, lends its memory, so that a worker drawing many images does not
// fault in fresh pages each time.
RasterResult renderRaster(const DisplayList& list, Size size, const RenderOptions& options = {},
                          std::vector<std::uint8_t> storage = {});
// The same drawing as SVG (sizes in pixels equal to points).
// With `reuseMemory` false (an image drawn once), images are embedded from their files without their pixels
// being decoded.
SvgResult renderSvg(const DisplayList& list, Size size, bool reuseMemory = true);

// Straight RGBA8 rows, as PNG stores them.
std::vector<std::uint8_t> straightRgba(const RasterImage& image);
PngResult encodePng(const RasterImage& image, const PngOptions& options = {});
// The same bytes as encodePng, but with fast or libdeflate the rows are filtered in the image's own buffer
// (grown by a byte a row; renderRaster leaves room for it) instead of a copy of its size, so `image.data`
// then holds those rows, not pixels, and `image.stride` is 0. For images that are done with.
PngResult encodePngInPlace(RasterImage& image, const PngOptions& options = {});
// The file encodePng(renderRaster(list, size, options).image) gives, each band of rows encoded as soon as it
// is drawn, so that a thread holds a band's pixels rather than the image's.
PngResult renderPng(const DisplayList& list, Size size, const RenderOptions& options = {});
// cairo's own writer, kept for comparison in the benchmarks.
PngResult encodePngWithCairo(const RasterImage& image);

}  // namespace ui
