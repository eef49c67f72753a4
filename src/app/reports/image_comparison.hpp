#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria::app {

struct ImageComparison {
    bool same = false;
    std::string error;  // set when either image cannot be read, or the sizes differ
    std::size_t differingPixels = 0;
    int largestDifference = 0;  // over all channels, 0 to 255
    std::string diffPng;        // when not the same: the new image greyed, differing pixels in magenta
};

// Compares two PNG images pixel by pixel; channels may differ by up to `tolerance`. Sizes are
// compared from the headers first: an earlier image of another size is never decoded.
ImageComparison comparePngImages(std::string_view expected, std::string_view actual, int tolerance);

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size a PNG declares in its header, without decoding it; none when it is no PNG.
std::optional<PngSize> pngSize(std::string_view bytes);

struct EarlierImage {
    std::optional<std::string> bytes;
    std::string problem;  // when there are no bytes: what is at the file instead
};

// Reads the earlier image to compare `current` with, at most as much as an image of the same kind
// and size can sensibly take. A file that is missing, a FIFO, a folder, unreadable or too large is
// said to be so.
EarlierImage readEarlierImage(const std::filesystem::path& file, std::string_view current);

}  // namespace velmoria::app
