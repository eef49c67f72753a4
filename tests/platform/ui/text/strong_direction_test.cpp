#include "platform/ui/text/strong_direction.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "platform/ui/text/direct_shaper.hpp"

namespace ui {
namespace {

// The table is ICU's bidi class L for every character the direct shaper takes.
TEST(StrongDirection, IsIcusForEveryCharacterShapedDirectly) {
    int shaped = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!DirectShaper::shapesCharacter(c)) continue;
        ++shaped;
        EXPECT_EQ(isStrongLeftToRight(c), u_charDirection(static_cast<UChar32>(c)) == U_LEFT_TO_RIGHT)
            << std::hex << static_cast<unsigned>(c);
    }
    // Latin, its punctuation and the symbols below U+2C00: thousands of characters, so the loop saw them.
    EXPECT_GT(shaped, 2000);
}

TEST(StrongDirection, LettersAreAndDigitsAndPunctuationAreNot) {
    for (char32_t c : {U'A', U'z', U'é', U'ß', U'ª', U'µ', U'ℂ', U'Ⅻ', U'⠿'})
        EXPECT_TRUE(isStrongLeftToRight(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U' ', U'0', U'9', U'.', U'-', U'€', U'—', U'←', U'★'})
        EXPECT_FALSE(isStrongLeftToRight(c)) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace ui
