#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/text/font_library.hpp"

namespace ui {
namespace {

// What the faces draw, as fontconfig reads it from each face of a file: the sets pango picks faces by.
struct Reference {
    std::vector<FcCharSet*> standard, rounded;
    ~Reference() {
        for (auto* list : {&standard, &rounded})
            for (FcCharSet* chars : *list) FcCharSetDestroy(chars);
    }
    static bool inAll(const std::vector<FcCharSet*>& sets, FcChar32 c) {
        for (FcCharSet* chars : sets)
            if (!FcCharSetHasChar(chars, c)) return false;
        return !sets.empty();
    }
    bool inSome(FcChar32 c) const {
        for (auto* list : {&standard, &rounded})
            for (FcCharSet* chars : *list)
                if (FcCharSetHasChar(chars, c)) return true;
        return false;
    }
    bool design(Font::Design d, FcChar32 c) const {
        // The rounded design takes the standard one's characters first.
        return inAll(standard, c) || (d == Font::Design::rounded && inAll(rounded, c));
    }
};

void readReference(const FontLibrary& fonts, Reference& reference) {
    for (const FontFaceInfo& face : fonts.faces()) {
        int count = 1;
        for (int index = 0; index < count; ++index) {
            FcPattern* pattern =
                FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(face.path.c_str()), index, nullptr, &count);
            ASSERT_NE(pattern, nullptr) << face.path;
            FcCharSet* chars = nullptr;
            ASSERT_EQ(FcPatternGetCharSet(pattern, FC_CHARSET, 0, &chars), FcResultMatch) << face.path;
            (face.design == Font::Design::rounded ? reference.rounded : reference.standard)
                .push_back(FcCharSetCopy(chars));
            FcPatternDestroy(pattern);
        }
    }
}

std::string utf8(FcChar32 c) {
    char bytes[6];
    return std::string(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
}

// Characters that draw something: not spaces, controls, format characters or unassigned code points,
// nor the variation selectors, which choose a glyph and draw none.
bool visible(FcChar32 c) {
    const GUnicodeType type = g_unichar_type(c);
    return g_unichar_isgraph(c) && type != G_UNICODE_FORMAT && type != G_UNICODE_LINE_SEPARATOR &&
           type != G_UNICODE_PARAGRAPH_SEPARATOR && !(c >= 0xFE00 && c <= 0xFE0F) &&
           !(c >= 0xE0100 && c <= 0xE01EF);
}

// Each 256-character page in which some face draws something.
std::vector<FcChar32> pagesDrawn(const Reference& reference) {
    std::vector<FcChar32> pages;
    for (FcChar32 page = 0; page < 0x30000; page += 0x100) {
        for (FcChar32 c = page; c < page + 0x100; ++c) {
            if (reference.inSome(c)) {
                pages.push_back(page);
                break;
            }
        }
    }
    return pages;
}

// The library reads what its faces draw from their character maps, without fontconfig; pango then
// picks faces by fontconfig's sets, so the two must agree on every character, or a text would go to
// the fallback faces (or be reported missing) when pango would draw it in our face, or the reverse.
TEST(FontCoverage, MissingCharactersAgreeWithFontconfig) {
    const FontLibrary::LoadResult loaded = FontLibrary::load(FontLibrary::defaultOptions());
    ASSERT_TRUE(loaded.library) << loaded.error;
    Reference reference;
    readReference(*loaded.library, reference);
    const std::vector<FcChar32> pages = pagesDrawn(reference);
    ASSERT_GT(pages.size(), 4u);  // Latin, Greek, Cyrillic, punctuation at least
    for (FcChar32 page : pages) {
        std::string text;
        std::vector<std::string> expected;
        for (FcChar32 c = page; c < page + 0x100; ++c) {
            if (!visible(c)) continue;
            text += utf8(c);
            if (!reference.inSome(c)) expected.push_back(utf8(c));
        }
        const std::vector<std::string> missing = loaded.library->missingCharacters(text);
        EXPECT_EQ(missing, expected) << "page U+" << std::hex << page;
        for (std::size_t i = 0; i < std::min(missing.size(), expected.size()); ++i) {
            if (missing[i] != expected[i]) {
                ADD_FAILURE() << "first difference: U+" << std::hex << g_utf8_get_char(missing[i].c_str())
                              << " reported missing, U+" << g_utf8_get_char(expected[i].c_str())
                              << " expected";
                break;
            }
        }
    }
    EXPECT_FALSE(loaded.library->fallbacksLoaded());
}

TEST(FontCoverage, TextsGoToTheFallbackFacesExactlyWhenFontconfigSaysTheDesignLacksOne) {
    const FontLibrary::LoadResult loaded = FontLibrary::load(FontLibrary::defaultOptions());
    ASSERT_TRUE(loaded.library) << loaded.error;
    const FontLibrary& fonts = *loaded.library;
    Reference reference;
    readReference(fonts, reference);
    int wrong = 0;
    for (FcChar32 page : pagesDrawn(reference)) {
        for (FcChar32 c = page; c < page + 0x100; ++c) {
            if (!visible(c)) continue;
            for (Font::Design design : {Font::Design::standard, Font::Design::rounded}) {
                const bool own = &fonts.forText(utf8(c), design) == &fonts;
                if (own != reference.design(design, c) && ++wrong <= 10)
                    ADD_FAILURE() << "U+" << std::hex << c
                                  << (design == Font::Design::rounded ? " rounded" : "")
                                  << (own ? ": kept in the design's faces" : ": sent to the fallback faces");
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace ui
