#include "platform/ui/paint/svg_ids.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

TEST(SvgIds, RenumbersIdsAndTheirReferencesInOrderOfAppearance) {
    struct Case {
        const char* name;
        std::string svg;
        std::string expected;
    };
    const Case cases[] = {
        {"ids and references",
         R"(<g id="surface41"><use xlink:href="#source-9"/></g><image id="image77"/><use href="#surface41"/>)",
         R"(<g id="surface1"><use xlink:href="#source-1"/></g><image id="image1"/><use href="#surface1"/>)"},
        {"each prefix counts on its own",
         R"(id="surface8" id="surface3" href="#surface8" id="image5")",
         R"(id="surface1" id="surface2" href="#surface1" id="image1")"},
        // Base64 holds the same letters and digits, but never after a quote or a '#'.
        {"an embedded file's data",
         R"(<image id="image9" xlink:href="data:image/png;base64,AAimage12surface3+/image4="/>)",
         R"(<image id="image1" xlink:href="data:image/png;base64,AAimage12surface3+/image4="/>)"},
        {"names without digits, or not right after the mark",
         R"(id="surface" href="# image3" class="image" x="image2x")",
         R"(id="surface" href="# image3" class="image" x="image1x")"},
        {"a mark at the very end", R"(id=")", R"(id=")"},
    };
    for (const Case& c : cases) EXPECT_EQ(renumberSurfaceIds(c.svg), c.expected) << c.name;
}

}  // namespace
}  // namespace ui
