#include "platform/ui/paint/bitmap.hpp"

#include <gtest/gtest.h>
#include <spng.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/ui/paint/painter.hpp"

namespace ui {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// spng alone, premultiplied the same way: what decodePng must give for any file.
std::vector<std::uint32_t> referencePixels(const std::string& bytes) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    std::size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    std::vector<std::uint8_t> rgba(size);
    EXPECT_EQ(spng_decode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS), 0);
    spng_ctx_free(ctx);
    std::vector<std::uint32_t> pixels(size / 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t a = rgba[i * 4 + 3];
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        pixels[i] = a << 24 | mul(rgba[i * 4]) << 16 | mul(rgba[i * 4 + 1]) << 8 | mul(rgba[i * 4 + 2]);
    }
    return pixels;
}

TEST(Bitmap, DecodesEveryAssetAsSpngDoes) {
    int checked = 0;
    for (const char* dir : {VELMORIA_RESOURCE_DIR "/assets", VELMORIA_SOURCE_DIR "/tests/fixtures/assets"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".png" || entry.path().stem() == "Broken") continue;
            const std::string bytes = readFile(entry.path());
            BitmapResult decoded = decodePng(bytes);
            ASSERT_TRUE(decoded.bitmap) << entry.path() << ": " << decoded.error;
            EXPECT_EQ(decoded.bitmap->pixels, referencePixels(bytes)) << entry.path();
            ++checked;
        }
    }
    EXPECT_GT(checked, 5);
}

TEST(Bitmap, UndoesEachRowFilter) {
    // Random opaque pixels survive the straight-alpha round trip exactly, whatever the filter.
    RasterImage image;
    image.width = 37;
    image.height = 11;
    image.stride = image.width * 4;
    image.data.resize(static_cast<std::size_t>(image.stride) * image.height);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < image.data.size(); ++i)
        image.data[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random() % 256);
    using Encoder = PngOptions::Encoder;
    const std::pair<Encoder, int> cases[] = {
        {Encoder::spng, 8},       {Encoder::spng, 16},  {Encoder::spng, 32},      {Encoder::spng, 64},
        {Encoder::spng, 128},     {Encoder::spng, 248}, {Encoder::libdeflate, 8}, {Encoder::libdeflate, 32},
        {Encoder::zlibStrips, 8}, {Encoder::fast, 8},   {Encoder::fast, 32}};
    for (const auto& [encoder, filters] : cases) {
        PngOptions options;
        options.encoder = encoder;
        options.compressionLevel = 6;
        options.filters = filters;
        PngResult png = encodePng(image, options);
        ASSERT_EQ(png.error, "");
        BitmapResult decoded = decodePng(png.bytes);
        ASSERT_TRUE(decoded.bitmap) << decoded.error;
        EXPECT_EQ(decoded.bitmap->pixels, referencePixels(png.bytes)) << filters;
        std::vector<std::uint32_t> expected(decoded.bitmap->pixels.size());
        std::memcpy(expected.data(), image.data.data(), image.data.size());
        EXPECT_EQ(decoded.bitmap->pixels, expected) << filters;
    }
}

TEST(Bitmap, DecodesIntoABitmapThatHeldOtherPixels) {
    // A sheet decodes each frame into the pixels of the one before: whatever they held, and however many,
    // the bitmap must hold what spng reads, translucent pixels and every row filter included.
    RasterImage image;
    image.width = 29;
    image.height = 13;
    image.stride = image.width * 4;
    image.data.resize(static_cast<std::size_t>(image.stride) * image.height);
    std::mt19937 random(11);
    for (std::size_t i = 0; i < image.data.size(); i += 4) {
        const std::uint8_t a = static_cast<std::uint8_t>(random() % 256);
        for (int c = 0; c < 3; ++c) image.data[i + c] = static_cast<std::uint8_t>(random() % (a + 1));
        image.data[i + 3] = a;
    }
    using Encoder = PngOptions::Encoder;
    const std::pair<Encoder, int> encodings[] = {{Encoder::fast, 32}, {Encoder::spng, 248}};
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    const std::size_t held[] = {0, 1, pixels - 7, pixels, pixels + 500};
    for (const auto& [encoder, filters] : encodings) {
        PngOptions options;
        options.encoder = encoder;
        options.filters = filters;
        PngResult png = encodePng(image, options);
        ASSERT_EQ(png.error, "");
        const std::vector<std::uint32_t> expected = referencePixels(png.bytes);
        for (std::size_t words : held) {
            Bitmap bitmap;
            bitmap.width = 3;
            bitmap.height = 5;
            bitmap.pixels.assign(words, 0xdeadbeefu);
            ASSERT_EQ(decodePng(png.bytes, bitmap), "") << filters << " " << words;
            EXPECT_EQ(bitmap.width, image.width);
            EXPECT_EQ(bitmap.height, image.height);
            EXPECT_EQ(bitmap.pixels, expected) << filters << " " << words;
        }
    }
}

TEST(Bitmap, EncodingInPlaceGivesTheSameFile) {
    // Filtering the rows inside the image's own buffer must give the bytes of the copying encoder, for one
    // row, one column, translucent pixels, and a buffer with or without the spare byte a row.
    struct Case {
        int width, height, filters;
        bool spare;
    };
    const Case cases[] = {{1, 1, 32, true},    {1, 9, 32, true},  {13, 1, 32, false}, {37, 23, 32, true},
                          {37, 23, 32, false}, {37, 23, 8, true}, {64, 5, 8, false}};
    std::mt19937 random(3);
    for (const Case& c : cases) {
        RasterImage image;
        image.width = c.width;
        image.height = c.height;
        image.stride = c.width * 4;
        const std::size_t bytes = static_cast<std::size_t>(image.stride) * image.height;
        if (c.spare) image.data.reserve(bytes + c.height);
        image.data.resize(bytes);
        for (std::size_t i = 0; i < bytes; i += 4) {
            const std::uint8_t a = static_cast<std::uint8_t>(random() % 3 == 0 ? 255 : random() % 256);
            for (int k = 0; k < 3; ++k) image.data[i + k] = static_cast<std::uint8_t>(random() % (a + 1u));
            image.data[i + 3] = a;
        }
        PngOptions options;
        options.filters = c.filters;
        const PngResult copied = encodePng(image, options);
        ASSERT_EQ(copied.error, "");
        RasterImage consumed = image;
        const PngResult inPlace = encodePngInPlace(consumed, options);
        ASSERT_EQ(inPlace.error, "");
        EXPECT_TRUE(inPlace.bytes == copied.bytes) << c.width << "x" << c.height << " filters " << c.filters;
        EXPECT_EQ(consumed.stride, 0);
        // And the file holds the image (spng reads it back).
        const std::vector<std::uint32_t> pixels = referencePixels(inPlace.bytes);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(c.width) * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(pixels[static_cast<std::size_t>(y) * c.width + x] >> 24, image.rgba(x, y)[3]);
    }
}

TEST(Bitmap, StripedEncodingDoesNotDependOnThreads) {
    // Tall enough for several strips; translucent pixels exercise the straight-alpha conversion.
    RasterImage image;
    image.width = 300;
    image.height = 700;
    image.stride = image.width * 4;
    image.data.resize(static_cast<std::size_t>(image.stride) * image.height);
    std::mt19937 random(11);
    for (std::size_t i = 0; i < image.data.size(); i += 4) {
        const std::uint8_t a = static_cast<std::uint8_t>(random() % 4 == 0 ? 255 : random() % 256);
        for (int c = 0; c < 3; ++c) image.data[i + c] = static_cast<std::uint8_t>(random() % (a + 1u));
        image.data[i + 3] = a;
    }
    PngOptions one;
    one.encoder = PngOptions::Encoder::zlibStrips;
    one.filters = 8;
    PngOptions many = one;
    many.threads = 5;
    const PngResult a = encodePng(image, one), b = encodePng(image, many);
    ASSERT_EQ(a.error, "");
    EXPECT_EQ(a.bytes, b.bytes);
    const std::vector<std::uint32_t> pixels = referencePixels(a.bytes);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; y += 7) {
        for (int x = 0; x < image.width; x += 3) {
            const auto rgba = image.rgba(x, y);
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * image.width + x];
            ASSERT_EQ(p >> 24, rgba[3]) << x << "," << y;
        }
    }
    // The straight values spng reads back are the ones the image reports.
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, a.bytes.data(), a.bytes.size());
    std::vector<std::uint8_t> rgba(pixels.size() * 4);
    ASSERT_EQ(spng_decode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, 0), 0);
    spng_ctx_free(ctx);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto expected = image.rgba(x, y);
            const std::uint8_t* got = &rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), got)) << x << "," << y;
        }
    }
}

TEST(Bitmap, RejectsACorruptFile) {
    std::string bytes = readFile(VELMORIA_RESOURCE_DIR "/assets/SkiingRaceIcon.png");
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    EXPECT_FALSE(decodePng(bytes).bitmap);
    EXPECT_FALSE(decodePng(bytes.substr(0, bytes.size() / 2)).bitmap);
}

// CRC-32 of PNG chunks, bit by bit (ISO 3309), to rewrite a header as a broken encoder would.
std::uint32_t chunkCrc(const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

TEST(Bitmap, RejectsImageDataShorterThanItsHeader) {
    // A header that promises more rows than the image data holds, every checksum right: no pixels made up.
    RasterImage image;
    image.width = 5;
    image.height = 4;
    image.stride = 20;
    image.data.assign(80, 0xff);
    std::string bytes = encodePng(image).bytes;
    ASSERT_TRUE(decodePng(bytes).bitmap);
    ASSERT_EQ(bytes.substr(12, 4), "IHDR");
    bytes[16 + 7] = 5;  // height 4 -> 5
    const std::uint32_t crc = chunkCrc(bytes.substr(12, 17));
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    EXPECT_FALSE(decodePng(bytes).bitmap);
}

}  // namespace
}  // namespace ui
