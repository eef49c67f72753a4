#include "platform/ui/paint/painter.hpp"

#include "platform/ui/paint/drawn_bands.hpp"
#include "platform/ui/paint/glyph_compositor.hpp"
#include "platform/ui/paint/player.hpp"
#include "platform/ui/paint/png_encoding.hpp"
#include "platform/ui/paint/row_deflater.hpp"
#include "platform/ui/paint/svg_ids.hpp"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {

using detail::DeflateScratch;
using detail::deflateScratch;
using detail::filterRow;
using detail::Player;
using detail::pngFile;
using detail::setupContext;

namespace {

std::string play(cairo_t* cr, const DisplayList& list, bool vector, bool keepScratch = true) {
    setupContext(cr);
    Player player(cr, vector, keepScratch);
    player.play(list);
    if (!player.error().empty()) return player.error();
    if (player.groupStatus() != CAIRO_STATUS_SUCCESS)
        return std::string("cairo: ") + cairo_status_to_string(player.groupStatus());
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return std::string("cairo: ") + cairo_status_to_string(cairo_status(cr));
    return {};
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::uint32_t RasterImage::premultipliedPixel(int x, int y) const {
    std::uint32_t value = 0;
    std::memcpy(&value, &data[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4], 4);
    return value;
}

std::array<std::uint8_t, 4> RasterImage::rgba(int x, int y) const {
    const std::uint32_t p = premultipliedPixel(x, y);
    const std::uint32_t a = p >> 24;
    auto straight = [a](std::uint32_t c) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return {straight((p >> 16) & 0xff), straight((p >> 8) & 0xff), straight(p & 0xff),
            static_cast<std::uint8_t>(a)};
}

namespace {

// The pixels an image of `size` points takes at a scale, or why it cannot be drawn.
std::string imageSize(Size size, double scale, int& width, int& height) {
    width = static_cast<int>(std::ceil(size.width * scale - 1e-9));
    height = static_cast<int>(std::ceil(size.height * scale - 1e-9));
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return "render: bad image size " + std::to_string(width) + "x" + std::to_string(height);
    return {};
}

// Rows drawn above and below each band and then dropped, so that the band's own rows come out as drawn
// whole nearly always: cairo clips what it draws to the surface, and an edge cut there can move its
// coverage a step in the rows beside the cut.
constexpr int kBandMargin = 2;

// The band of `rows` rows from `top` drawn with its margins: the first row drawn and how many are.
struct BandPlace {
    int first = 0, drawn = 0;
};
BandPlace bandPlace(int height, int top, int rows) {
    const int first = std::max(0, top - kBandMargin);
    return {first, std::min(height, top + rows + kBandMargin) - first};
}

std::string drawBand(const DisplayList& list, int width, int height, int stride, const RenderOptions& options,
                     int top, int rows, std::uint8_t* band) {
    const ScaledFontScope fonts;  // on every thread that draws a band
    const BandPlace place = bandPlace(height, top, rows);
    std::memset(band, 0, static_cast<std::size_t>(stride) * place.drawn);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(band, CAIRO_FORMAT_ARGB32, width, place.drawn, stride);
    // The band is a window onto the image's rows: everything is drawn where the image has it.
    cairo_surface_set_device_offset(surface, 0, -place.first);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, options.scale, options.scale);
    const Color& bg = options.background;
    if (bg.opacity > 0) {
        cairo_set_source_rgba(cr, bg.red, bg.green, bg.blue, bg.opacity);
        cairo_paint(cr);
    }
    std::string error = play(cr, list, false, options.reuseMemory);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return error;
}

using TakeRows = std::function<void(const std::uint8_t*, int, int, int)>;

// Draws the list a band of rows at a time, each into the thread's scratch and handed to `take` (its rows,
// the stride, the first row's place in the image, the count) before the next is drawn. Every image is drawn
// this way, whole or streamed, so that all come out alike; a band holds a few rows where the image would
// hold them all, and groups within a band take only its rows too.
std::string drawInBands(const DisplayList& list, int width, int height, const RenderOptions& options,
                        const TakeRows& take) {
    const ScaledFontScope fonts;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const int bandRows = std::clamp(options.bandRows, 1, height);
    const int most = std::min(height, bandRows + 2 * kBandMargin);
    const std::size_t bytes = static_cast<std::size_t>(stride) * most;
    thread_local std::vector<std::uint8_t> kept;
    std::vector<std::uint8_t> band = std::move(kept);
    if (band.capacity() < bytes) {
        std::vector<std::uint8_t>().swap(band);
        band.reserve(bytes);
    }
    band.resize(bytes);
    std::string error;
    const bool remembers = options.previousBands || options.keptBands;
    for (int top = 0; top < height && error.empty(); top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        const BandPlace place = bandPlace(height, top, rows);
        if (options.beforeBand) {
            error = options.beforeBand(place.first, place.drawn);
            if (!error.empty()) break;
        }
        const auto index = static_cast<std::size_t>(top / bandRows);
        std::optional<DrawingKey> key;
        if (remembers) {
            key.emplace(list, Size{static_cast<double>(width), static_cast<double>(height)}, options, "band",
                        place.first, place.first + place.drawn);
            if (auto found = options.previousBands ? options.previousBands->find(index, *key) : nullptr) {
                take(found->pixels.data(), found->stride, top, rows);
                if (options.keptBands) options.keptBands->keep(index, std::move(found));
                continue;
            }
        }
        error = drawBand(list, width, height, stride, options, top, rows, band.data());
        if (!error.empty()) break;
        const std::uint8_t* own = band.data() + static_cast<std::size_t>(stride) * (top - place.first);
        take(own, stride, top, rows);
        if (options.keptBands) {
            options.keptBands->keep(
                index, std::make_shared<const DrawnBands::Band>(DrawnBands::Band{
                           std::move(*key), stride,
                           std::vector<std::uint8_t>(own, own + static_cast<std::size_t>(stride) * rows)}));
        }
    }
    if (options.reuseMemory) kept = std::move(band);
    return error;
}

// The same bands drawn side by side and handed to `take` in the same order: each band's thread also runs
// `prepare` on it (its rows, the stride, its first row's place, the count), whose result `take` gets in
// place of the rows, so that the thread that takes the bands in turn does only what needs the band before.
// That thread draws whichever band no one has begun while the next one it needs is not drawn yet, so it
// never waits for help that does not come. A band's pixels go as soon as it is prepared; what is prepared
// waits for its turn. False when options.runJobs found no thread to help, and nothing was drawn.
template <class Prepare, class Take>
bool drawBandsSideBySide(const DisplayList& list, int width, int height, const RenderOptions& options,
                         const Prepare& prepare, const Take& take, std::string& error) {
    using Prepared = decltype(prepare(static_cast<const std::uint8_t*>(nullptr), 0, 0, 0));
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const int bandRows = std::clamp(options.bandRows, 1, height);
    const std::size_t count = static_cast<std::size_t>((height + bandRows - 1) / bandRows);
    struct Band {
        std::optional<Prepared> prepared;
        std::string error;
        bool drawn = false;
    };
    std::vector<Band> bands(count);
    std::mutex mutex;
    std::condition_variable drawn;
    std::size_t unclaimed = 0;
    // Draws and prepares one band no one has begun; false when there is none.
    auto drawOne = [&] {
        std::size_t k = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (unclaimed == count) return false;
            k = unclaimed++;
        }
        const int top = static_cast<int>(k) * bandRows;
        const int rows = std::min(bandRows, height - top);
        const BandPlace place = bandPlace(height, top, rows);
        std::optional<Prepared> prepared;
        std::string bandError;
        {
            // Not zeroed here: drawBand clears the rows it draws on.
            std::unique_ptr<std::uint8_t[]> pixels(
                new std::uint8_t[static_cast<std::size_t>(stride) * place.drawn]);
            bandError = drawBand(list, width, height, stride, options, top, rows, pixels.get());
            if (bandError.empty())
                prepared.emplace(
                    prepare(pixels.get() + static_cast<std::size_t>(stride) * (top - place.first), stride,
                            top, rows));
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            bands[k].prepared = std::move(prepared);
            bands[k].error = std::move(bandError);
            bands[k].drawn = true;
        }
        drawn.notify_all();
        return true;
    };
    const std::size_t helpers = std::min<std::size_t>(count - 1, options.bandHelpers);
    return options.runJobs(helpers + 1, [&](std::size_t job) {
        if (job > 0) {
            while (drawOne()) {
            }
            return;
        }
        for (std::size_t k = 0; k < count && error.empty(); ++k) {
            while (true) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (bands[k].drawn) break;
                }
                if (drawOne()) continue;
                std::unique_lock<std::mutex> lock(mutex);
                drawn.wait(lock, [&] { return bands[k].drawn; });
                break;
            }
            Band& band = bands[k];
            if (!band.error.empty()) {
                error = band.error;
                break;
            }
            const int top = static_cast<int>(k) * bandRows;
            take(*band.prepared, top, std::min(bandRows, height - top));
            band.prepared.reset();
        }
    });
}

// A band's rows made ready on the thread that drew it: filtered, and its whole blocks deflated, except its
// first row, whose filter needs the last row of the band above.
struct PreparedRows {
    std::vector<std::uint8_t> first;  // the band's first row, straight; empty for the image's first band
    std::vector<std::uint8_t> last;   // its last row, straight: the row above the next band's first
    struct Piece {
        std::vector<std::uint8_t> filtered;  // rows filtered, when not deflated
        std::size_t rows = 0;
        std::optional<RowDeflater::DeflatedBlock> block;
    };
    std::vector<Piece> pieces;  // the rows after the first, in order
};

PreparedRows prepareRows(const std::uint8_t* pixels, int stride, int width, int height, int top, int rows) {
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t rowLength = pixelBytes + 1;
    const std::size_t perBlock = RowDeflater::rowsPerBlock(rowLength);
    PreparedRows out;
    std::vector<std::uint8_t> straight[2] = {std::vector<std::uint8_t>(pixelBytes, 0),
                                             std::vector<std::uint8_t>(pixelBytes, 0)};
    std::vector<std::uint8_t> filtered;
    auto row = [&](int y) { return pixels + static_cast<std::size_t>(stride) * (y - top); };
    int y = top;
    if (top > 0) {
        // Only its straight pixels: the taker filters it against the band above.
        std::vector<std::uint8_t> unused(rowLength);
        filterRow(row(y), width, true, straight[(y + 1) % 2].data(), straight[y % 2].data(), unused.data());
        out.first = straight[y % 2];
        ++y;
    }
    const int end = top + rows;
    while (y < end) {
        // A whole block within the band's filtered rows is deflated here; the rows around go as they are.
        const auto at = static_cast<std::size_t>(y);
        const std::size_t blockRows = std::min(perBlock, static_cast<std::size_t>(height) - at);
        const bool wholeBlock = at % perBlock == 0 && at + blockRows <= static_cast<std::size_t>(end);
        const std::size_t take =
            wholeBlock ? blockRows : std::min<std::size_t>(end - y, perBlock - at % perBlock);
        filtered.resize(take * rowLength);
        for (std::size_t i = 0; i < take; ++i, ++y)
            filterRow(row(y), width, true, straight[(y + 1) % 2].data(), straight[y % 2].data(),
                      &filtered[i * rowLength]);
        PreparedRows::Piece piece;
        piece.rows = take;
        RowDeflater::DeflatedBlock block;
        if (wholeBlock && RowDeflater::deflateBlock(filtered.data(), rowLength,
                                                    static_cast<std::size_t>(height), at, take, block)) {
            piece.block = std::move(block);
        } else {
            piece.filtered = filtered;
        }
        out.pieces.push_back(std::move(piece));
    }
    out.last = straight[(end - 1) % 2];
    return out;
}

}  // namespace

RasterResult renderRaster(const DisplayList& list, Size size, const RenderOptions& options,
                          std::vector<std::uint8_t> storage) {
    RasterResult result;
    if (std::string invalid = list.validate(); !invalid.empty()) {
        result.error = "display list: " + invalid;
        return result;
    }
    int width = 0, height = 0;
    if (std::string bad = imageSize(size, options.scale, width, height); !bad.empty()) {
        result.error = std::move(bad);
        return result;
    }
    RasterImage& image = result.image;
    image.width = width;
    image.height = height;
    image.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    image.data = std::move(storage);
    // With a spare byte a row, so that the PNG encoder can filter the rows in place.
    const std::size_t bytes = static_cast<std::size_t>(image.stride) * height + height;
    if (image.data.capacity() < bytes) {
        std::vector<std::uint8_t>().swap(image.data);  // what it held is drawn over: let it go first
        image.data.reserve(bytes);
    }
    image.data.resize(static_cast<std::size_t>(image.stride) * height);
    result.error = drawInBands(list, width, height, options,
                               [&](const std::uint8_t* rows, int stride, int top, int count) {
                                   std::memcpy(&image.data[static_cast<std::size_t>(top) * image.stride],
                                               rows, static_cast<std::size_t>(stride) * count);
                               });
    return result;
}

SvgResult renderSvg(const DisplayList& list, Size size, bool reuseMemory) {
    SvgResult result;
    if (std::string invalid = list.validate(); !invalid.empty()) {
        result.error = "display list: " + invalid;
        return result;
    }
    const ScaledFontScope fonts;
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(appendToString, &result.svg, size.width, size.height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    result.error = play(cr, list, true, reuseMemory);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (result.error.empty() && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        result.error = std::string("cairo: ") + cairo_status_to_string(cairo_surface_status(surface));
    }
    cairo_surface_destroy(surface);
    result.svg = renumberSurfaceIds(result.svg);
    return result;
}

PngResult encodePngWithCairo(const RasterImage& image) {
    PngResult result;
    auto* pixels = const_cast<unsigned char*>(image.data.data());
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, image.width,
                                                                   image.height, image.stride);
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendToString, &result.bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        result.error = std::string("cairo: ") + cairo_status_to_string(status);
    cairo_surface_destroy(surface);
    return result;
}

PngResult renderPng(const DisplayList& list, Size size, const RenderOptions& options) {
    if (std::string invalid = list.validate(); !invalid.empty()) return {"", "display list: " + invalid};
    int width = 0, height = 0;
    if (std::string bad = imageSize(size, options.scale, width, height); !bad.empty()) return {"", bad};
    bool ok = false;
    DeflateScratch& scratch = deflateScratch(PngOptions{}, ok);
    RasterImage image;  // for its size
    image.width = width;
    image.height = height;
    const std::size_t rowLength = static_cast<std::size_t>(width) * 4 + 1;
    for (auto& row : scratch.rows) row.assign(static_cast<std::size_t>(width) * 4, 0);
    RowDeflater& deflater = scratch.rowDeflater;
    deflater.begin(rowLength, static_cast<std::size_t>(height));
    deflater.remember(options.previousBlocks, options.keptBlocks);
    bool deflateFailed = false;
    auto encode = [&](const std::uint8_t* rows, int stride, int top, int count) {
        scratch.raw.resize(rowLength * static_cast<std::size_t>(count));
        for (int y = 0; y < count; ++y) {
            const int row = top + y;  // the row above is in the other buffer; zeros above the first
            filterRow(rows + static_cast<std::size_t>(stride) * y, width, true,
                      scratch.rows[(row + 1) % 2].data(), scratch.rows[row % 2].data(),
                      &scratch.raw[rowLength * static_cast<std::size_t>(y)]);
        }
        deflater.add(scratch.raw.data(), static_cast<std::size_t>(count));
    };
    // Bands drawn side by side are filtered and deflated there too, but for the first row of each and the
    // blocks that cross from one band into the next.
    auto prepare = [&](const std::uint8_t* rows, int stride, int top, int count) {
        return prepareRows(rows, stride, width, height, top, count);
    };
    std::vector<std::uint8_t> above(static_cast<std::size_t>(width) * 4, 0);
    auto takePrepared = [&](PreparedRows& band, int top, int) {
        if (top > 0) {
            scratch.raw.resize(rowLength);
            scratch.raw[0] = 2;  // Up
            for (std::size_t i = 0; i + 1 < rowLength; ++i)
                scratch.raw[i + 1] = static_cast<std::uint8_t>(band.first[i] - above[i]);
            deflater.add(scratch.raw.data(), 1);
        }
        for (PreparedRows::Piece& piece : band.pieces) {
            if (!piece.block || !deflater.addDeflated(*piece.block)) {
                deflateFailed = deflateFailed || piece.block.has_value();
                deflater.add(piece.filtered.data(), piece.rows);
            }
        }
        above = std::move(band.last);
    };
    std::string error;
    const bool severalBands = height > std::max(1, options.bandRows);
    if (!(options.runJobs && severalBands && options.bandHelpers > 0 && !options.beforeBand &&
          drawBandsSideBySide(list, width, height, options, prepare, takePrepared, error)))
        error = drawInBands(list, width, height, options, encode);
    if (deflateFailed) error = "png: a block deflated apart did not fit its stream";
    if (!error.empty()) return {"", error};
    std::size_t written = 0;
    const std::uint8_t* stream = deflater.finish(written);
    PngResult result{pngFile(image, stream, written), ""};
    if (!options.reuseMemory) {
        std::vector<std::uint8_t>().swap(scratch.raw);
        deflater.release();
    }
    return result;
}

}  // namespace ui
