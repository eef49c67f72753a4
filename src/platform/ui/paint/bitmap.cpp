#include "platform/ui/paint/bitmap.hpp"

#include <libdeflate.h>
#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace ui {

namespace {
struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

std::uint32_t premultiply(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    auto mul = [a](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
    return static_cast<std::uint32_t>(a) << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Paeth with the pixel size fixed, so that the channels of a pixel are predicted side by side.
template <std::size_t bpp>
void unfilterPaeth(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
    int a[bpp], c[bpp];
    for (std::size_t k = 0; k < bpp; ++k) {
        row[k] = static_cast<std::uint8_t>(row[k] + prior[k]);
        a[k] = row[k];
        c[k] = prior[k];
    }
    for (std::size_t i = bpp; i < length; i += bpp) {
        for (std::size_t k = 0; k < bpp; ++k) {
            const int b = prior[i + k];
            const int pa = std::abs(b - c[k]), pb = std::abs(a[k] - c[k]), pc = std::abs(a[k] + b - 2 * c[k]);
            // Without branches: photographs make the choice unpredictable.
            const int bOrC = pb <= pc ? b : c[k];
            const int predicted = ((pa <= pb) & (pa <= pc)) != 0 ? a[k] : bOrC;
            a[k] = static_cast<std::uint8_t>(row[i + k] + predicted);
            row[i + k] = static_cast<std::uint8_t>(a[k]);
            c[k] = b;
        }
    }
}

void unfilter(unsigned filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t length,
              std::size_t bpp) {
    switch (filter) {
        case 1:
            for (std::size_t i = bpp; i < length; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
            return;
        case 2:
            for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
            return;
        case 3:
            for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i] / 2);
            for (std::size_t i = bpp; i < length; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + (row[i - bpp] + prior[i]) / 2);
            return;
        case 4:
            if (bpp == 4)
                unfilterPaeth<4>(row, prior, length);
            else
                unfilterPaeth<3>(row, prior, length);
            return;
        default:
            return;
    }
}

// The common case, 8-bit RGB or RGBA without interlacing or tRNS: the image data inflated at once by
// libdeflate (about three times zlib's speed), then our own unfiltering, as spng's Paeth unfiltering made up
// most of an asset's decode. False when the file is anything else, or does not decode cleanly, so that spng
// takes it and reports its error.
bool decodeSimplePng(std::string_view bytes, Bitmap& bitmap) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 8 + 25 || std::memcmp(data, signature, 8) != 0) return false;
    std::size_t at = 8;
    std::uint32_t width = 0, height = 0;
    std::size_t channels = 0;
    // The image data's pieces: one IDAT chunk is read where it lies, several are joined.
    std::vector<std::pair<const unsigned char*, std::size_t>> pieces;
    bool ended = false;
    while (!ended && at + 12 <= bytes.size()) {
        const std::uint32_t length = bigEndian(data + at);
        if (length > bytes.size() - at - 12) return false;
        const unsigned char* type = data + at + 4;
        const unsigned char* body = type + 4;
        if (libdeflate_crc32(0, type, 4 + length) != bigEndian(body + length)) return false;
        at += 12 + length;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13 || width != 0) return false;
            width = bigEndian(body);
            height = bigEndian(body + 4);
            if (width == 0 || height == 0 || width > 8192 || height > 8192) return false;
            if (body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[10] != 0 || body[11] != 0 ||
                body[12] != 0)
                return false;
            channels = body[9] == 6 ? 4 : 3;
        } else if (width == 0 || std::memcmp(type, "tRNS", 4) == 0) {
            return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            pieces.emplace_back(body, length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            return false;  // another critical chunk (PLTE, for one)
        }
    }
    if (!ended || pieces.empty()) return false;
    std::string joined;
    const unsigned char* in = pieces.front().first;
    std::size_t inLength = pieces.front().second;
    if (pieces.size() > 1) {
        for (const auto& [piece, length] : pieces)
            joined.append(reinterpret_cast<const char*>(piece), length);
        in = reinterpret_cast<const unsigned char*>(joined.data());
        inLength = joined.size();
    }
    const std::size_t rowLength = width * channels;
    const std::size_t size = (rowLength + 1) * height;
    thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater) return false;
    const std::size_t pixelCount = std::size_t{width} * height;
    if (channels == 4) {
        // RGBA rows are inflated into the bitmap's own words (a byte a row more than its pixels) and turned
        // into pixels there in turn, each written over the filter bytes before it: a sheet decodes frames
        // of a few MB, and a buffer of their rows beside each doubled that.
        bitmap.pixels.resize((size + 3) / 4);
        auto* raw = reinterpret_cast<std::uint8_t*>(bitmap.pixels.data());
        if (libdeflate_zlib_decompress(inflater.get(), in, inLength, raw, size, nullptr) !=
            LIBDEFLATE_SUCCESS)
            return false;
        // Rows y - 1 and y unfiltered, straight: row y's pixels land where its own bytes and the next row's
        // filter byte lay.
        std::vector<std::uint8_t> straight[2] = {std::vector<std::uint8_t>(rowLength, 0),
                                                 std::vector<std::uint8_t>(rowLength, 0)};
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* row = raw + y * (rowLength + 1);
            if (row[0] > 4) return false;
            std::uint8_t* current = straight[y % 2].data();
            std::memcpy(current, row + 1, rowLength);
            unfilter(row[0], current, straight[(y + 1) % 2].data(), rowLength, channels);
            std::uint32_t* out = &bitmap.pixels[static_cast<std::size_t>(y) * width];
            const std::uint8_t* p = current;
            for (std::uint32_t x = 0; x < width; ++x, p += 4) out[x] = premultiply(p[0], p[1], p[2], p[3]);
        }
        bitmap.pixels.resize(pixelCount);
        bitmap.width = static_cast<int>(width);
        bitmap.height = static_cast<int>(height);
        return true;
    }
    // RGB rows take less room than their pixels: they are inflated beside them.
    std::unique_ptr<std::uint8_t[]> rows(new std::uint8_t[size]);
    std::uint8_t* raw = rows.get();
    // Exactly the rows the header promises, no more and no fewer.
    if (libdeflate_zlib_decompress(inflater.get(), in, inLength, raw, size, nullptr) != LIBDEFLATE_SUCCESS)
        return false;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    bitmap.pixels.resize(pixelCount);
    const std::vector<std::uint8_t> zeros(rowLength, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = raw + y * (rowLength + 1);
        if (row[0] > 4) return false;
        const std::uint8_t* prior = y == 0 ? zeros.data() : row - rowLength;
        unfilter(row[0], row + 1, prior, rowLength, channels);
        const std::uint8_t* p = row + 1;
        std::uint32_t* out = &bitmap.pixels[static_cast<std::size_t>(y) * width];
        for (std::uint32_t x = 0; x < width; ++x, p += 3)
            out[x] = 0xff000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    return true;
}
}  // namespace

bool pngSize(std::string_view bytes, int& width, int& height) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 8 + 25 || std::memcmp(data, signature, 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const std::uint32_t w = bigEndian(data + 16), h = bigEndian(data + 20);
    if (w == 0 || h == 0 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::string decodePng(std::string_view bytes, Bitmap& bitmap) {
    if (decodeSimplePng(bytes, bitmap)) return {};
    std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(0));
    if (!ctx) return {"png: out of memory"};
    // Assets are small; refuse anything that would decode to an absurd size.
    spng_set_image_limits(ctx.get(), 8192, 8192);
    int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    spng_ihdr ihdr{};
    if (rc == 0) rc = spng_get_ihdr(ctx.get(), &ihdr);
    std::size_t size = 0;
    if (rc == 0) rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    if (rc != 0) return {std::string("png: ") + spng_strerror(rc)};

    bitmap.width = static_cast<int>(ihdr.width);
    bitmap.height = static_cast<int>(ihdr.height);
    bitmap.pixels.resize(static_cast<std::size_t>(ihdr.width) * ihdr.height);
    auto premultiplyRow = [&](const std::uint8_t* rgba, std::uint32_t* out) {
        for (std::size_t x = 0; x < ihdr.width; ++x, rgba += 4)
            out[x] = premultiply(rgba[0], rgba[1], rgba[2], rgba[3]);
    };
    if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
        // Passes fill rows out of order; decode the whole image first.
        std::vector<std::uint8_t> rgba(size);
        rc = spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
        if (rc != 0) return {std::string("png: ") + spng_strerror(rc)};
        for (std::size_t y = 0; y < ihdr.height; ++y)
            premultiplyRow(&rgba[y * ihdr.width * 4], &bitmap.pixels[y * ihdr.width]);
        return {};
    }
    // Row by row, premultiplied as it comes: no second full-size copy of the image.
    rc = spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(ihdr.width) * 4);
    spng_row_info info{};
    while (rc == 0) {
        rc = spng_get_row_info(ctx.get(), &info);
        if (rc == 0) rc = spng_decode_row(ctx.get(), row.data(), row.size());
        if (rc == 0 || rc == SPNG_EOI)
            premultiplyRow(row.data(), &bitmap.pixels[static_cast<std::size_t>(info.row_num) * ihdr.width]);
    }
    if (rc != SPNG_EOI) return {std::string("png: ") + spng_strerror(rc)};
    return {};
}

BitmapResult decodePng(std::string_view bytes) {
    auto bitmap = std::make_shared<Bitmap>();
    if (std::string error = decodePng(bytes, *bitmap); !error.empty()) return {nullptr, error};
    return {std::move(bitmap), ""};
}

BitmapResult loadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, "cannot open " + path};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BitmapResult result = decodePng(bytes);
    if (!result.bitmap) result.error = path + ": " + result.error;
    return result;
}

}  // namespace ui
