#include "platform/ui/text/strong_direction.hpp"

#include <algorithm>
#include <iterator>

namespace ui {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// ICU 72's class L (Unicode 15) among the characters the direct shaper takes; what lies between its ranges
// never reaches here. StrongDirection.IsIcusForEveryCharacterShapedDirectly holds it to ICU.
constexpr Range kStrongLeftToRight[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA},
    {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x1EFF}, {0x2102, 0x2102}, {0x2107, 0x2107},
    {0x210A, 0x2113}, {0x2115, 0x2115}, {0x2119, 0x211D}, {0x2124, 0x2124}, {0x2126, 0x2126},
    {0x2128, 0x2128}, {0x212A, 0x212D}, {0x212F, 0x2139}, {0x213C, 0x213F}, {0x2145, 0x2149},
    {0x214E, 0x214F}, {0x2160, 0x2188}, {0x218C, 0x218F}, {0x2336, 0x237A}, {0x2395, 0x2395},
    {0x2427, 0x243F}, {0x244B, 0x245F}, {0x249C, 0x24E9}, {0x26AC, 0x26AC}, {0x2800, 0x28FF},
    {0x2B74, 0x2B75}, {0x2B96, 0x2B96},
};

}  // namespace

bool isStrongLeftToRight(char32_t c) {
    const Range* after =
        std::upper_bound(std::begin(kStrongLeftToRight), std::end(kStrongLeftToRight), c,
                         [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(kStrongLeftToRight) && c <= std::prev(after)->last;
}

}  // namespace ui
