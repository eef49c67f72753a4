#include "platform/ui/paint/png_encoding.hpp"

#include "platform/ui/paint/painter.hpp"

#include <libdeflate.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui {

using detail::DeflateScratch;
using detail::deflateScratch;
using detail::filterRow;
using detail::pngFile;

namespace {

// ceil(2^24 / a): (n * it) >> 24 is n / a rounded down for every n under 2^16, so unpremultiplying needs no
// division.
constexpr std::array<std::uint32_t, 256> kReciprocal = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t a = 1; a < 256; ++a) table[a] = ((1u << 24) + a - 1) / a;
    return table;
}();

// One premultiplied ARGB word to straight RGBA bytes (as a little-endian word): c * 255 / a, rounded.
std::uint32_t straightPixel(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 255) return (p & 0xff00ff00u) | ((p >> 16) & 0xff) | ((p & 0xff) << 16);
    if (a == 0) return 0;
    const std::uint64_t reciprocal = kReciprocal[a];
    auto straight = [&](std::uint32_t c) {
        return std::min<std::uint32_t>(255,
                                       static_cast<std::uint32_t>(((c * 255 + a / 2) * reciprocal) >> 24));
    };
    return straight((p >> 16) & 0xff) | straight((p >> 8) & 0xff) << 8 | straight(p & 0xff) << 16 | a << 24;
}

// One row of premultiplied ARGB words to straight RGBA bytes.
void straightRow(const std::uint8_t* row, int width, std::uint8_t* o) {
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time where all are opaque (a swap of red and blue) or all clear.
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m128i low = _mm_set1_epi32(0xff);
    for (; x + 4 <= width; x += 4) {
        const __m128i p =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<std::size_t>(x) * 4));
        const __m128i a = _mm_and_si128(p, alpha);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha));
        __m128i out;
        if (opaque == 0xffff) {
            out = _mm_or_si128(_mm_and_si128(p, greenAlpha),
                               _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                            _mm_slli_epi32(_mm_and_si128(p, low), 16)));
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xffff) {
            out = _mm_setzero_si128();
        } else {
            alignas(16) std::uint32_t words[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(words), p);
            for (std::uint32_t& w : words) w = straightPixel(w);
            out = _mm_load_si128(reinterpret_cast<const __m128i*>(words));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + static_cast<std::size_t>(x) * 4), out);
    }
#endif
    for (; x < width; ++x) {
        std::uint32_t p = 0;
        std::memcpy(&p, row + static_cast<std::size_t>(x) * 4, 4);
        p = straightPixel(p);
        std::memcpy(o + static_cast<std::size_t>(x) * 4, &p, 4);
    }
}

}  // namespace

std::vector<std::uint8_t> straightRgba(const RasterImage& image) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y)
        straightRow(&image.data[static_cast<std::size_t>(y) * image.stride], image.width,
                    out.data() + static_cast<std::size_t>(y) * image.width * 4);
    return out;
}

namespace {

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void appendChunk(std::string& out, const char* type, std::string_view data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    appendBigEndian(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

// The signature and header of an 8-bit RGBA file of the image's size.
void startPng(std::string& out, const RasterImage& image) {
    out.assign("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(image.width));
    appendBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.append({8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filtering, not interlaced
    appendChunk(out, "IHDR", header);
}

// One strip of rows, unfiltered and deflated on its own (no history from the strip before), ending on a byte
// boundary so that the strips join into one zlib stream.
struct Strip {
    int firstRow = 0;
    int rows = 0;
    std::string deflated{};
    uLong adler = 1;
    std::size_t rawLength = 0;
    bool ok = false;
};

// `z` and `raw` belong to one worker and serve each strip it takes, so memory grows with workers, not strips.
void deflateStrip(const RasterImage& image, z_stream& z, std::vector<std::uint8_t>& raw, bool last,
                  Strip& strip) {
    const std::size_t rowLength = static_cast<std::size_t>(image.width) * 4 + 1;
    raw.resize(rowLength * static_cast<std::size_t>(strip.rows));
    for (int r = 0; r < strip.rows; ++r) {
        std::uint8_t* o = &raw[rowLength * static_cast<std::size_t>(r)];
        *o++ = 0;  // filter: none
        const std::uint8_t* row = &image.data[static_cast<std::size_t>(strip.firstRow + r) * image.stride];
        for (int x = 0; x < image.width; ++x, o += 4) {
            std::uint32_t p = 0;
            std::memcpy(&p, row + static_cast<std::size_t>(x) * 4, 4);
            const std::uint32_t a = p >> 24;
            auto straight = [a](std::uint32_t c) {
                return static_cast<std::uint8_t>(a == 255 ? c
                                                 : a == 0
                                                     ? 0
                                                     : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            o[0] = straight((p >> 16) & 0xff);
            o[1] = straight((p >> 8) & 0xff);
            o[2] = straight(p & 0xff);
            o[3] = static_cast<std::uint8_t>(a);
        }
    }
    strip.rawLength = raw.size();
    strip.adler = adler32(1, raw.data(), static_cast<uInt>(raw.size()));
    if (deflateReset(&z) != Z_OK) return;
    strip.deflated.resize(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(strip.deflated.data());
    z.avail_out = static_cast<uInt>(strip.deflated.size());
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    strip.ok = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0;
    strip.deflated.resize(strip.deflated.size() - z.avail_out);
}

// About 256 KiB of pixels a strip: big enough that the lost history costs little, small enough to share out.
constexpr std::size_t kStripBytes = std::size_t{256} << 10;

PngResult encodeUnfiltered(const RasterImage& image, const PngOptions& options) {
    const std::size_t rowLength = static_cast<std::size_t>(image.width) * 4 + 1;
    const int rowsPerStrip = static_cast<int>(std::max<std::size_t>(1, kStripBytes / rowLength));
    std::vector<Strip> strips;
    for (int y = 0; y < image.height; y += rowsPerStrip)
        strips.push_back(Strip{y, std::min(rowsPerStrip, image.height - y)});
    const int level = std::clamp(options.compressionLevel, 0, 9);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        z_stream z{};
        if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        std::vector<std::uint8_t> raw;
        for (std::size_t i = next++; i < strips.size(); i = next++)
            deflateStrip(image, z, raw, i + 1 == strips.size(), strips[i]);
        deflateEnd(&z);
    };
    const unsigned helpers =
        std::min<unsigned>(std::max(1u, options.threads), static_cast<unsigned>(strips.size())) - 1;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < helpers; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();

    PngResult result;
    std::string& out = result.bytes;
    startPng(out, image);
    uLong adler = 1;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        Strip& strip = strips[i];
        if (!strip.ok) return {"", "png: deflate failed"};
        adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.rawLength));
        // zlib's header (32 KiB window, fastest level) before the first strip, its checksum after the last.
        if (i == 0) strip.deflated.insert(0, "\x78\x01", 2);
        if (i + 1 == strips.size()) appendBigEndian(strip.deflated, static_cast<std::uint32_t>(adler));
        appendChunk(out, "IDAT", strip.deflated);
    }
    appendChunk(out, "IEND", {});
    return result;
}

void appendChunkCrc(std::string& out, std::size_t start) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(out.data() + start);
    appendBigEndian(out, static_cast<std::uint32_t>(libdeflate_crc32(0, bytes, out.size() - start)));
}

}  // namespace

namespace detail {

// The thread's scratch, with a libdeflate compressor of the options' level when they ask for libdeflate.
DeflateScratch& deflateScratch(const PngOptions& options, bool& ok) {
    thread_local DeflateScratch scratch;
    ok = true;
    if (options.encoder != PngOptions::Encoder::libdeflate) return scratch;
    const int level = std::clamp(options.compressionLevel, 0, 12);
    if (scratch.compressor == nullptr || scratch.level != level) {
        if (scratch.compressor != nullptr) libdeflate_free_compressor(scratch.compressor);
        scratch.compressor = libdeflate_alloc_compressor(level);
        scratch.level = level;
    }
    ok = scratch.compressor != nullptr;
    return scratch;
}

// Row y of the image as PNG stores it: the filter byte, then straight RGBA, Up-filtered against `above`
// (row y - 1 as straight RGBA, or zeros) when `up`, when `current` receives row y as straight RGBA.
void filterRow(const std::uint8_t* pixels, int width, bool up, const std::uint8_t* above,
               std::uint8_t* current, std::uint8_t* out) {
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    if (!up) {
        *out = 0;
        straightRow(pixels, width, out + 1);
        return;
    }
    straightRow(pixels, width, current);
    *out++ = 2;
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(current[i] - above[i]);
}

// The file of an image of that size whose image data is the zlib stream.
std::string pngFile(const RasterImage& image, const std::uint8_t* stream, std::size_t size) {
    std::string out;
    out.reserve(8 + 25 + 12 + size + 12);
    startPng(out, image);
    appendBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.append("IDAT", 4);
    out.append(reinterpret_cast<const char*>(stream), size);
    appendChunkCrc(out, typeAt);
    appendChunk(out, "IEND", {});
    return out;
}

}  // namespace detail

namespace {

// Filtered rows (`raw`, height rows of 1 + width * 4 bytes) as one zlib stream in a PNG file.
PngResult deflateRows(const RasterImage& image, const std::uint8_t* raw, std::size_t size,
                      DeflateScratch& scratch, const PngOptions& options) {
    PngResult result;
    std::string& out = result.bytes;
    // Deflated into the thread's buffer first, so that the file holds only its own size: a batch keeps many.
    const std::uint8_t* stream = nullptr;
    std::size_t written = 0;
    if (options.encoder == PngOptions::Encoder::fast) {
        stream = scratch.rowDeflater.compress(raw, static_cast<std::size_t>(image.width) * 4 + 1,
                                              static_cast<std::size_t>(image.height), written);
    } else {
        // Drawn images shrink well; a buffer a quarter of the rows' size suffices nearly always, and the
        // worst case is tried only when it does not.
        for (const std::size_t room :
             {size / 4 + 1024, libdeflate_zlib_compress_bound(scratch.compressor, size)}) {
            scratch.deflated.resize(room);
            written = libdeflate_zlib_compress(scratch.compressor, raw, size, scratch.deflated.data(), room);
            if (written != 0) break;
        }
        stream = scratch.deflated.data();
    }
    if (written == 0) return {"", "png: deflate failed"};
    out = pngFile(image, stream, written);
    return result;
}

// The whole image as one zlib stream with libdeflate, rows unfiltered or Up-filtered.
PngResult encodeWithLibdeflate(const RasterImage& image, const PngOptions& options) {
    bool ok = false;
    DeflateScratch& scratch = deflateScratch(options, ok);
    if (!ok) return {"", "png: out of memory"};
    const bool up = options.filters == 32;
    const std::size_t width = static_cast<std::size_t>(image.width) * 4, rowLength = width + 1;
    std::vector<std::uint8_t>& raw = scratch.raw;
    raw.resize(rowLength * static_cast<std::size_t>(image.height));
    for (auto& row : scratch.rows) row.assign(width, 0);
    for (int y = 0; y < image.height; ++y)
        filterRow(&image.data[static_cast<std::size_t>(y) * image.stride], image.width, up,
                  scratch.rows[(y + 1) % 2].data(), scratch.rows[y % 2].data(),
                  &raw[rowLength * static_cast<std::size_t>(y)]);
    return deflateRows(image, raw.data(), raw.size(), scratch, options);
}

// As encodeWithLibdeflate, but the filtered rows take the place of the pixels in the image's own buffer,
// which needs one spare byte a row: row y grows by one byte and moves y + 1 bytes on, so going from the last
// row up, each row is written over itself and rows already done, never over a row still to be read.
PngResult encodeWithLibdeflateInPlace(RasterImage& image, const PngOptions& options) {
    bool ok = false;
    DeflateScratch& scratch = deflateScratch(options, ok);
    if (!ok) return {"", "png: out of memory"};
    const bool up = options.filters == 32;
    const std::size_t width = static_cast<std::size_t>(image.width) * 4, rowLength = width + 1;
    const std::size_t size = rowLength * static_cast<std::size_t>(image.height);
    image.data.resize(size);
    for (auto& row : scratch.rows) row.assign(width, 0);
    // rows[0] holds row y as straight RGBA, rows[1] the row above it.
    if (image.height > 0)
        straightRow(&image.data[static_cast<std::size_t>(image.height - 1) * image.stride], image.width,
                    scratch.rows[0].data());
    for (int y = image.height - 1; y >= 0; --y) {
        std::uint8_t* current = scratch.rows[0].data();
        std::uint8_t* above = scratch.rows[1].data();
        if (y > 0)
            straightRow(&image.data[static_cast<std::size_t>(y - 1) * image.stride], image.width, above);
        else
            std::fill(scratch.rows[1].begin(), scratch.rows[1].end(), 0);
        std::uint8_t* out = &image.data[rowLength * static_cast<std::size_t>(y)];
        if (up) {
            *out++ = 2;
            for (std::size_t i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(current[i] - above[i]);
        } else {
            *out++ = 0;
            std::memcpy(out, current, width);
        }
        std::swap(scratch.rows[0], scratch.rows[1]);
    }
    image.stride = 0;  // no longer pixels
    return deflateRows(image, image.data.data(), size, scratch, options);
}

}  // namespace

PngResult encodePng(const RasterImage& image, const PngOptions& options) {
    if (image.width > 0 && image.height > 0) {
        if ((options.encoder == PngOptions::Encoder::fast ||
             options.encoder == PngOptions::Encoder::libdeflate) &&
            (options.filters == 8 || options.filters == 32))
            return encodeWithLibdeflate(image, options);
        if (options.encoder == PngOptions::Encoder::zlibStrips && options.filters == 8)
            return encodeUnfiltered(image, options);
    }
    PngResult result;
    std::vector<std::uint8_t> rgba = straightRgba(image);
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (ctx == nullptr) return {"", "png: out of memory"};
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, std::clamp(options.compressionLevel, 0, 9));
    spng_set_option(ctx, SPNG_FILTER_CHOICE, options.filters);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(image.width);
    ihdr.height = static_cast<std::uint32_t>(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int rc = spng_set_ihdr(ctx, &ihdr);
    if (rc == 0) rc = spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (rc == 0) {
        std::size_t length = 0;
        void* buffer = spng_get_png_buffer(ctx, &length, &rc);
        if (buffer != nullptr) {
            result.bytes.assign(static_cast<const char*>(buffer), length);
            std::free(buffer);
        }
    }
    if (rc != 0) result.error = std::string("png: ") + spng_strerror(rc);
    spng_ctx_free(ctx);
    return result;
}

PngResult encodePngInPlace(RasterImage& image, const PngOptions& options) {
    if (image.width > 0 && image.height > 0 && image.stride == image.width * 4 &&
        (options.encoder == PngOptions::Encoder::fast ||
         options.encoder == PngOptions::Encoder::libdeflate) &&
        (options.filters == 8 || options.filters == 32))
        return encodeWithLibdeflateInPlace(image, options);
    return encodePng(image, options);
}

}  // namespace ui
