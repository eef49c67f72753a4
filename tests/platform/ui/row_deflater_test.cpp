#include "platform/ui/paint/row_deflater.hpp"

#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/paint/deflated_blocks.hpp"
#include "platform/ui/paint/painter.hpp"

namespace ui {
namespace {

// Straight RGBA8 as spng reads the file; empty when it cannot.
std::vector<std::uint8_t> spngRgba(const std::string& png) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    std::size_t size = 0;
    std::vector<std::uint8_t> rgba;
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        rgba.resize(size);
        if (spng_decode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, 0) != 0) rgba.clear();
    }
    spng_ctx_free(ctx);
    return rgba;
}

std::uint32_t bigEndian(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// The file's image data as one zlib stream, inflated by zlib (which checks the stream and its adler32), with
// zlib's return code in `rc`.
std::string inflateImageData(const std::string& png, std::size_t expected, int& rc) {
    std::string stream;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = bigEndian(png, at);
        if (png.compare(at + 4, 4, "IDAT") == 0) stream += png.substr(at + 8, length);
        at += 12 + length;
    }
    std::string raw(expected + 1, '\0');  // a byte more, to see a stream that holds too much
    uLongf size = raw.size();
    rc = uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                    reinterpret_cast<const Bytef*>(stream.data()), stream.size());
    raw.resize(size);
    return raw;
}

RasterImage blank(int width, int height) {
    RasterImage image;
    image.width = width;
    image.height = height;
    image.stride = width * 4;
    image.data.assign(static_cast<std::size_t>(image.stride) * height, 0);
    return image;
}

void setPixel(RasterImage& image, int x, int y, std::uint32_t argb) {
    std::memcpy(&image.data[static_cast<std::size_t>(y) * image.stride + static_cast<std::size_t>(x) * 4],
                &argb, 4);
}

// Premultiplied as cairo stores it.
std::uint32_t premultiplied(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

RasterImage filled(int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
    RasterImage image = blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) setPixel(image, x, y, pixel(x, y));
    return image;
}

RasterImage noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    return filled(width, height, [&](int, int) {
        const std::uint32_t a = random() % 4 == 0 ? 255 : random() % 256;
        return premultiplied(random() % 256, random() % 256, random() % 256, a);
    });
}

RasterImage presentation() {
    std::ifstream in(VELMORIA_SOURCE_DIR "/tests/golden/render/race-and-quest/lock-screen.png",
                     std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    spng_ihdr header{};
    spng_get_ihdr(ctx, &header);
    const std::vector<std::uint8_t> rgba = spngRgba(png);
    spng_ctx_free(ctx);
    const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
    if (rgba.size() != static_cast<std::size_t>(width) * height * 4) return {};
    return filled(width, height, [&](int x, int y) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return premultiplied(p[0], p[1], p[2], p[3]);
    });
}

struct Case {
    const char* name;
    std::function<RasterImage()> image;
    int filters = 32;
};

TEST(RowDeflater, FilesReadBackAsCairosOwnWriterGivesThem) {
    // cairo's writer unpremultiplies on its own and zlib deflates: the pixels spng reads from both files
    // must be the same, and zlib must inflate our image data (its checksum too) to exactly the filtered rows.
    constexpr int kWide = 16384;  // the widest image a render makes; one row is more than a stored block
    constexpr int kBlockRows = static_cast<int>(RowDeflater::kBlockBytes / (300 * 4 + 1));
    const Case cases[] = {
        {"1x1", [] { return filled(1, 1, [](int, int) { return premultiplied(200, 10, 30, 255); }); }},
        {"1xN", [] { return noise(1, 300, 1); }},
        {"Nx1", [] { return noise(300, 1, 2); }},
        {"flat", [] { return filled(257, 190, [](int, int) { return premultiplied(40, 90, 200, 255); }); }},
        {"transparent", [] { return blank(333, 120); }},
        {"gradient",
         [] {
             return filled(400, 300, [](int x, int y) {
                 return premultiplied(x * 255 / 399, y * 255 / 299, 128, (x + y) * 255 / 698);
             });
         }},
        {"noise", [] { return noise(600, 400, 3); }},
        {"wide noise", [] { return noise(kWide, 2, 4); }},
        {"wide flat", [] { return filled(kWide, 3, [](int, int) { return premultiplied(1, 2, 3, 255); }); }},
        // Runs far longer than a match, over many blocks, with a stripe at each block's end.
        {"runs across blocks",
         [] {
             return filled(300, kBlockRows * 4 + 7, [](int x, int y) {
                 const bool stripe = y % kBlockRows == kBlockRows - 1 && x > 100;
                 return stripe ? premultiplied(250, 0, 0, 255) : premultiplied(0, 0, 250, 128);
             });
         }},
        {"noise then flat",
         [] {
             RasterImage image = noise(300, kBlockRows * 3, 6);
             for (int y = kBlockRows; y < 2 * kBlockRows; ++y)
                 for (int x = 0; x < 300; ++x) setPixel(image, x, y, premultiplied(9, 9, 9, 255));
             return image;
         }},
        {"presentation", presentation},
        {"presentation, unfiltered", presentation, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RasterImage image = c.image();
        ASSERT_GT(image.width, 0);
        PngOptions options;
        options.encoder = PngOptions::Encoder::fast;
        options.filters = c.filters;
        const PngResult png = encodePng(image, options);
        ASSERT_EQ(png.error, "");
        const PngResult reference = encodePngWithCairo(image);
        ASSERT_EQ(reference.error, "");
        const std::vector<std::uint8_t> got = spngRgba(png.bytes), expected = spngRgba(reference.bytes);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(image.width) * image.height * 4);
        EXPECT_TRUE(got == expected);

        const std::size_t rowLength = static_cast<std::size_t>(image.width) * 4 + 1;
        int rc = 0;
        const std::string rows = inflateImageData(png.bytes, rowLength * image.height, rc);
        ASSERT_EQ(rc, Z_OK);
        ASSERT_EQ(rows.size(), rowLength * image.height);
        for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y)
            ASSERT_EQ(rows[y * rowLength], c.filters == 8 ? 0 : 2) << "row " << y;
    }
}

TEST(RowDeflater, RowsGivenAFewAtATimeMakeTheSameStream) {
    // Pieces that end inside a block, on its end, across several blocks, and one row at a time: the
    // stream must be the bytes compress makes of all the rows at once.
    const RasterImage image = presentation();
    ASSERT_GT(image.width, 0);
    const std::size_t rowLength = static_cast<std::size_t>(image.width) * 4 + 1;
    const std::size_t blockRows = (RowDeflater::kBlockBytes + rowLength - 1) / rowLength;
    std::vector<std::uint8_t> rows(rowLength * image.height);
    for (int y = 0; y < image.height; ++y) {
        rows[y * rowLength] = 2;
        std::memcpy(&rows[y * rowLength + 1], &image.data[static_cast<std::size_t>(y) * image.stride],
                    rowLength - 1);
    }
    RowDeflater whole;
    std::size_t size = 0;
    const std::uint8_t* stream = whole.compress(rows.data(), rowLength, image.height, size);
    const std::vector<std::uint8_t> expected(stream, stream + size);
    ASSERT_GT(expected.size(), 100u);

    const std::size_t pieces[] = {1, 7, 64, blockRows, blockRows - 1, blockRows + 1, 3 * blockRows + 5};
    RowDeflater deflater;  // one for every case, as a thread keeps it
    for (const std::size_t piece : pieces) {
        SCOPED_TRACE(piece);
        deflater.begin(rowLength, image.height);
        for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); y += piece)
            deflater.add(&rows[y * rowLength], std::min<std::size_t>(piece, image.height - y));
        const std::uint8_t* got = deflater.finish(size);
        EXPECT_TRUE(std::vector<std::uint8_t>(got, got + size) == expected);
    }
}

TEST(RowDeflater, BlocksDeflatedApartJoinTheSameStream) {
    // Every other block deflated on its own and joined in its place, the rows between given as they come:
    // the stream must be the bytes compress makes of all the rows at once, at every bit the joins fall on.
    const RasterImage image = presentation();
    const std::size_t rowLength = static_cast<std::size_t>(image.width) * 4 + 1;
    const std::size_t height = static_cast<std::size_t>(image.height);
    const std::size_t blockRows = RowDeflater::rowsPerBlock(rowLength);
    ASSERT_EQ(blockRows, (RowDeflater::kBlockBytes + rowLength - 1) / rowLength);
    ASSERT_GT(height, 3 * blockRows);
    std::vector<std::uint8_t> rows(rowLength * height);
    for (std::size_t y = 0; y < height; ++y) {
        rows[y * rowLength] = 2;
        std::memcpy(&rows[y * rowLength + 1], &image.data[y * image.stride], rowLength - 1);
    }
    RowDeflater whole;
    std::size_t size = 0;
    const std::uint8_t* stream = whole.compress(rows.data(), rowLength, height, size);
    const std::vector<std::uint8_t> expected(stream, stream + size);

    for (const std::size_t apart : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(apart);
        RowDeflater deflater;
        deflater.begin(rowLength, height);
        for (std::size_t first = 0; first < height; first += blockRows) {
            const std::size_t count = std::min(blockRows, height - first);
            RowDeflater::DeflatedBlock block;
            if ((first / blockRows) % 2 == apart) {
                ASSERT_TRUE(RowDeflater::deflateBlock(&rows[first * rowLength], rowLength, height, first,
                                                      count, block));
                ASSERT_TRUE(deflater.addDeflated(block));
            } else {
                deflater.add(&rows[first * rowLength], count);
            }
        }
        const std::uint8_t* got = deflater.finish(size);
        EXPECT_TRUE(std::vector<std::uint8_t>(got, got + size) == expected);
    }
    // Rows that are not one block, and a block joined where the stream does not stand, are refused.
    RowDeflater::DeflatedBlock block;
    EXPECT_FALSE(RowDeflater::deflateBlock(&rows[rowLength], rowLength, height, 1, blockRows, block));
    EXPECT_FALSE(RowDeflater::deflateBlock(rows.data(), rowLength, height, 0, blockRows - 1, block));
    ASSERT_TRUE(RowDeflater::deflateBlock(&rows[blockRows * rowLength], rowLength, height, blockRows,
                                          blockRows, block));
    RowDeflater deflater;
    deflater.begin(rowLength, height);
    EXPECT_FALSE(deflater.addDeflated(block));
    // A block that would be stored is left to add: its bytes depend on where it falls.
    std::mt19937 random(9);
    std::vector<std::uint8_t> noise(4097 * (RowDeflater::kBlockBytes / 4097 + 1));
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
    EXPECT_FALSE(
        RowDeflater::deflateBlock(noise.data(), 4097, noise.size() / 4097, 0, noise.size() / 4097, block));
}

TEST(RowDeflater, RememberedBlocksAreTakenOnlyForTheSameRows) {
    // A presentation, then the same with a few rows of its second block changed (a countdown), then with
    // the image one row shorter: each stream must be the bytes compress makes of its rows alone, and the
    // second takes every block but the changed one from the first.
    const RasterImage image = presentation();
    const std::size_t rowLength = static_cast<std::size_t>(image.width) * 4 + 1;
    const std::size_t height = static_cast<std::size_t>(image.height);
    const std::size_t blockRows = RowDeflater::rowsPerBlock(rowLength);
    ASSERT_GT(height, 3 * blockRows);
    std::vector<std::uint8_t> rows(rowLength * height);
    for (std::size_t y = 0; y < height; ++y) {
        rows[y * rowLength] = 2;
        std::memcpy(&rows[y * rowLength + 1], &image.data[y * image.stride], rowLength - 1);
    }
    std::vector<std::uint8_t> changed = rows;
    for (std::size_t y = blockRows + 2; y < blockRows + 5; ++y) changed[y * rowLength + 40] ^= 0x5a;

    DeflatedBlocks kept[3];
    const struct {
        const std::vector<std::uint8_t>* rows;
        std::size_t height;
        const DeflatedBlocks* previous;
    } streams[] = {{&rows, height, nullptr}, {&changed, height, &kept[0]}, {&changed, height - 1, &kept[1]}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        RowDeflater plain;
        std::size_t size = 0;
        const std::uint8_t* stream =
            plain.compress(streams[i].rows->data(), rowLength, streams[i].height, size);
        const std::vector<std::uint8_t> expected(stream, stream + size);
        RowDeflater deflater;
        deflater.begin(rowLength, streams[i].height);
        deflater.remember(streams[i].previous, &kept[i]);
        deflater.add(streams[i].rows->data(), streams[i].height);
        const std::uint8_t* got = deflater.finish(size);
        EXPECT_TRUE(std::vector<std::uint8_t>(got, got + size) == expected);
    }
    // The second stream shares the first's blocks but the changed one; the shorter image shares none.
    for (std::size_t first = 0; first < height; first += blockRows) {
        const std::size_t count = std::min(blockRows, height - first);
        const auto* at = &changed[first * rowLength];
        EXPECT_EQ(kept[0].find(rowLength, height, first, at, count) != nullptr, first != blockRows) << first;
        EXPECT_TRUE(kept[1].find(rowLength, height, first, at, count)) << first;
        EXPECT_FALSE(kept[2].find(rowLength, height, first, at, count)) << first;
    }
}

TEST(RowDeflater, StoresWhatDoesNotShrink) {
    // Random bytes: no code shortens them, so the stream is the rows and 5 bytes a stored block (at most
    // 65535 bytes each), whatever the row length.
    std::mt19937 random(9);
    for (const std::size_t rowLength : {std::size_t{4097}, std::size_t{65537}}) {
        std::vector<std::uint8_t> rows(rowLength * (3 * RowDeflater::kBlockBytes / rowLength + 1));
        for (std::uint8_t& b : rows) b = static_cast<std::uint8_t>(random());
        RowDeflater deflater;
        std::size_t size = 0;
        const std::uint8_t* stream = deflater.compress(rows.data(), rowLength, rows.size() / rowLength, size);
        const std::size_t blocks = rows.size() / RowDeflater::kBlockBytes + 1;
        EXPECT_LE(size, 2 + 4 + rows.size() + 5 * (rows.size() / 65535 + blocks)) << rowLength;
        std::vector<std::uint8_t> out(rows.size() + 1);
        uLongf length = out.size();
        ASSERT_EQ(uncompress(out.data(), &length, stream, size), Z_OK);
        out.resize(length);
        EXPECT_TRUE(out == rows);
    }
}

TEST(RowDeflater, CutsDeepCodesToLength) {
    // Byte counts along the Fibonacci numbers in one long row: the optimal code for them is a chain far
    // deeper than deflate's 15 bits. One of each of the eight rarest bytes side by side makes a stretch of
    // the longest codes. No pixel repeats the one before it, so that no match count disturbs the chain.
    std::vector<std::uint8_t> bytes, rarest;
    std::uint32_t a = 1, b = 2;
    for (int symbol = 0; symbol < 23; ++symbol) {
        const auto value = static_cast<std::uint8_t>(5 + symbol * 10);
        if (symbol < 8) rarest.push_back(value);
        bytes.insert(bytes.end(), a - (symbol < 8 ? 1 : 0), value);
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    std::mt19937 random(5);
    std::shuffle(bytes.begin(), bytes.end(), random);
    bytes.insert(bytes.begin() + 5001, rarest.begin(), rarest.end());
    bytes.resize(bytes.size() / 4 * 4);
    for (std::size_t at = 4; at < bytes.size(); at += 4)
        while (std::equal(bytes.begin() + at, bytes.begin() + at + 4, bytes.begin() + at - 4))
            std::swap(bytes[at], bytes[10000 + random() % 20000]);
    std::vector<std::uint8_t> row{0};  // the filter byte
    row.insert(row.end(), bytes.begin(), bytes.end());
    RowDeflater deflater;
    std::size_t size = 0;
    const std::uint8_t* stream = deflater.compress(row.data(), row.size(), 1, size);
    EXPECT_LT(size, row.size() / 2);  // compressed, not stored
    std::vector<std::uint8_t> out(row.size() + 1);
    uLongf length = out.size();
    ASSERT_EQ(uncompress(out.data(), &length, stream, size), Z_OK);
    out.resize(length);
    EXPECT_TRUE(out == row);
}

TEST(RowDeflater, TheDeflaterIsReusedForSmallerImages) {
    // One thread's deflater serves every image: a big one first, then small ones must not see its leftovers.
    RowDeflater deflater;
    const std::string big(3 * RowDeflater::kBlockBytes, 'x');
    std::size_t size = 0;
    deflater.compress(reinterpret_cast<const std::uint8_t*>(big.data()), 4097, big.size() / 4097, size);
    const std::uint8_t small[] = {2, 1, 2, 3, 4, 1, 2, 3, 4, 9, 9, 9, 9};
    const std::uint8_t* stream = deflater.compress(small, sizeof small, 1, size);
    std::vector<std::uint8_t> out(sizeof small + 1);
    uLongf length = out.size();
    ASSERT_EQ(uncompress(out.data(), &length, stream, size), Z_OK);
    ASSERT_EQ(length, sizeof small);
    EXPECT_TRUE(std::equal(small, small + sizeof small, out.begin()));
}

TEST(RowDeflater, TheBufferGrowsMidStreamWithoutLosingWhatIsWritten) {
    // The buffer grows a block at a time: blocks already written must move with it, stored or coded, and a
    // later image must not need the first one's size. Each stream is checked by zlib, adler32 included.
    std::mt19937 random(11);
    auto noise = [&](std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        return bytes;
    };
    std::vector<std::uint8_t> flat(3 * RowDeflater::kBlockBytes + 4097 * 3, 7);
    std::vector<std::uint8_t> mixed = noise(2 * RowDeflater::kBlockBytes);
    mixed.insert(mixed.end(), flat.begin(), flat.end());
    const std::vector<std::vector<std::uint8_t>> images = {
        {0, 1, 2, 3, 4}, noise(3 * RowDeflater::kBlockBytes + 4097), flat, mixed, noise(4097)};
    RowDeflater deflater;
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::vector<std::uint8_t> rows = images[i];
        const std::size_t rowLength = rows.size() < 4097 ? rows.size() : 4097;
        rows.resize(rows.size() / rowLength * rowLength);
        std::size_t size = 0;
        const std::uint8_t* stream = deflater.compress(rows.data(), rowLength, rows.size() / rowLength, size);
        std::vector<std::uint8_t> out(rows.size() + 1);
        uLongf length = out.size();
        ASSERT_EQ(uncompress(out.data(), &length, stream, size), Z_OK) << "image " << i;
        out.resize(length);
        EXPECT_TRUE(out == rows) << "image " << i;
    }
}

}  // namespace
}  // namespace ui
