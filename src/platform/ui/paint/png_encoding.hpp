#pragma once

// Internal to the painter: what the PNG encoders share with a PNG drawn band by band.

#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/paint/painter.hpp"
#include "platform/ui/paint/row_deflater.hpp"

namespace ui::detail {

// What one thread keeps between images, so that a batch does not allocate them per image.
struct DeflateScratch {
    libdeflate_compressor* compressor = nullptr;
    int level = -1;
    RowDeflater rowDeflater{};
    std::vector<std::uint8_t> raw, rows[2], deflated;
    ~DeflateScratch() {
        if (compressor != nullptr) libdeflate_free_compressor(compressor);
    }
};

DeflateScratch& deflateScratch(const PngOptions& options, bool& ok);
void filterRow(const std::uint8_t* pixels, int width, bool up, const std::uint8_t* above,
               std::uint8_t* current, std::uint8_t* out);
std::string pngFile(const RasterImage& image, const std::uint8_t* stream, std::size_t size);

}  // namespace ui::detail
