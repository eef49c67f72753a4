#include "app/reports/image_comparison.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/file_contents.hpp"
#include "platform/ui/paint/bitmap.hpp"
#include "platform/ui/paint/painter.hpp"

namespace velmoria::app {

namespace {

int channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

std::string diffImage(const ui::Bitmap& actual, const std::vector<bool>& differs) {
    ui::RasterImage out;
    out.width = actual.width;
    out.height = actual.height;
    out.stride = actual.width * 4;
    out.data.resize(static_cast<std::size_t>(out.stride) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(actual.width) +
                            static_cast<std::size_t>(x);
            std::uint32_t p = actual.pixels[i];
            std::uint32_t value;
            if (differs[i]) {
                value = 0xFFFF00FFu;
            } else {
                // A faint grey copy of the new image, opaque, so the differences stand out.
                int grey = (channel(p, 16) * 3 + channel(p, 8) * 6 + channel(p, 0)) / 10;
                auto g = static_cast<std::uint32_t>(160 + grey * 95 / 255);
                value = 0xFF000000u | (g << 16) | (g << 8) | g;
            }
            auto* word =
                reinterpret_cast<std::uint32_t*>(out.data.data() + static_cast<std::size_t>(y) *
                                                                       static_cast<std::size_t>(out.stride)) +
                x;
            *word = value;
        }
    }
    auto png = ui::encodePng(out);
    return png.error.empty() ? png.bytes : std::string();
}

}  // namespace

std::optional<PngSize> pngSize(std::string_view bytes) {
    // The signature, then the IHDR chunk: its length (13), its type, width and height.
    static constexpr unsigned char start[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (bytes.size() < sizeof start + 8 ||
        bytes.compare(0, sizeof start, reinterpret_cast<const char*>(start), sizeof start) != 0)
        return std::nullopt;
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return PngSize{be32(16), be32(20)};
}

ImageComparison comparePngImages(std::string_view expected, std::string_view actual, int tolerance) {
    ImageComparison result;
    auto expectedSize = pngSize(expected);
    auto actualSize = pngSize(actual);
    if (!expectedSize) {
        result.error = "the earlier image cannot be read: not a PNG file";
        return result;
    }
    auto after = ui::decodePng(actual);
    if (!actualSize || !after.bitmap) {
        result.error = "the new image cannot be read: " + after.error;
        return result;
    }
    const ui::Bitmap& b = *after.bitmap;
    if (expectedSize->width != actualSize->width || expectedSize->height != actualSize->height) {
        result.error = "size differs: " + std::to_string(expectedSize->width) + "x" +
                       std::to_string(expectedSize->height) + " before, " + std::to_string(b.width) + "x" +
                       std::to_string(b.height) + " now";
        result.differingPixels = static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height);
        result.diffPng = diffImage(b, std::vector<bool>(result.differingPixels, true));
        return result;
    }
    // Of the size we expect, so decoding it costs no more than decoding the new image.
    auto before = ui::decodePng(expected);
    if (!before.bitmap) {
        result.error = "the earlier image cannot be read: " + before.error;
        return result;
    }
    const ui::Bitmap& a = *before.bitmap;
    if (a.width != b.width || a.height != b.height) {
        result.error = "the earlier image cannot be read: its header and its pixels disagree";
        return result;
    }
    std::vector<bool> differs(b.pixels.size(), false);
    for (std::size_t i = 0; i < b.pixels.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16, 24}) {
            worst = std::max(worst, std::abs(channel(a.pixels[i], shift) - channel(b.pixels[i], shift)));
        }
        result.largestDifference = std::max(result.largestDifference, worst);
        if (worst > tolerance) {
            differs[i] = true;
            ++result.differingPixels;
        }
    }
    result.same = result.differingPixels == 0;
    if (!result.same) result.diffPng = diffImage(b, differs);
    return result;
}

EarlierImage readEarlierImage(const std::filesystem::path& file, std::string_view current) {
    namespace fs = std::filesystem;
    EarlierImage out;
    std::error_code error;
    auto link = fs::symlink_status(file, error);
    if (link.type() == fs::file_type::not_found) {
        out.problem = "no earlier image in " + file.parent_path().string();
        return out;
    }
    auto type = fs::status(file, error).type();
    switch (type) {
        case fs::file_type::regular:
            break;
        case fs::file_type::not_found:
            out.problem = file.string() + " is a symbolic link that leads nowhere (" +
                          fs::read_symlink(file, error).string() + ")";
            return out;
        case fs::file_type::fifo:
            out.problem = file.string() + " is a FIFO, not an earlier image";
            return out;
        case fs::file_type::directory:
            out.problem = file.string() + " is a folder, not an earlier image";
            return out;
        default:
            out.problem = file.string() + " is not a regular file, not an earlier image";
            return out;
    }
    // An image of the new one's size, even stored without compression, fits twice over; other
    // files are compared by their bytes and may be at most twice as long.
    std::size_t limit = current.size();
    if (auto size = pngSize(current))
        limit = static_cast<std::size_t>(size->height) * (static_cast<std::size_t>(size->width) * 4 + 1);
    limit = 2 * limit + (std::size_t{1} << 20);
    auto contents = foundation::readFileContents(file, limit);
    if (!contents.ok()) {
        out.problem = contents.error();
        return out;
    }
    out.bytes = std::move(contents.bytes);
    return out;
}

}  // namespace velmoria::app
