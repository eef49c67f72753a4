#include "app/cli/markup_text.hpp"

#include <gtest/gtest.h>

namespace velmoria::app {
namespace {

// The test vectors of RFC 4648, section 10: every length of the last group.
TEST(MarkupText, DataURIsCarryBase64AsRfc4648Writes) {
    const struct {
        const char* bytes;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dataURI("image/png", c.bytes), std::string("data:image/png;base64,") + c.encoded)
            << c.bytes;
        EXPECT_EQ(quotedDataURI("image/png", c.bytes),
                  std::string("\"data:image/png;base64,") + c.encoded + "\"")
            << c.bytes;
    }
    // Bytes above 0x7f are not sign-extended.
    EXPECT_EQ(dataURI("x/y", "\xff\xfe"), "data:x/y;base64,//4=");
}

TEST(MarkupText, EscapesWhatMarkupReadsAndWhatXmlRefuses) {
    EXPECT_EQ(escapeMarkup(R"(<a href="x">&</a>)"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
    EXPECT_EQ(escapeMarkup(std::string("a\0b\x1f\tc\nd\r", 9)), "a?b?\tc\nd\r");
    EXPECT_EQ(escapeMarkup("Rang #42 · 屋根"), "Rang #42 · 屋根");
}

}  // namespace
}  // namespace velmoria::app
