#include <gtest/gtest.h>

#include <string>

#include "platform/json/syntax_checker.hpp"
#include "platform/json/writer.hpp"

namespace {

TEST(Writer, StringsAreAlwaysUtf8) {
    // Well-formed characters pass unchanged; each byte that is no part of one (RFC 3629) becomes
    // U+FFFD, so the document stays readable.
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"the last character", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"a lone byte of Latin-1", "ja_JP\xE5", "ja_JP" + r},
        {"a continuation byte alone",
         "a\x80"
         "b",
         "a" + r + "b"},
        {"cut off at the end", "x\xE2\x82", "x" + r + r},
        {"an overlong slash", "\xC0\xAF", r + r},
        {"an overlong three-byte form", "\xE0\x80\xAF", r + r + r},
        {"a surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"bytes never used", "\xFE\xFF", r + r},
    };
    for (const auto& c : cases) {
        std::string encoded = json::encode(c.in);
        EXPECT_EQ(encoded, "\"" + c.out + "\"") << c.name;
        EXPECT_FALSE(json::findSyntaxProblem(encoded, 8).found) << c.name;
    }
}

// For a script, what could end the script or open a comment in it is escaped, and the text still reads back
// the same (the escapes are JSON's own, RFC 8259 section 7).
TEST(Writer, ForAScriptNothingClosesTheScript) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"</script><!--<script>", R"("\u003c\/script\u003e\u003c!--\u003cscript\u003e")"},
        {"a & b > c", R"("a \u0026 b \u003e c")"},
        {"line\xE2\x80\xA8para\xE2\x80\xA9"
         "end",
         R"("line\u2028para\u2029end")"},
        {"\xE2\x82\xAC stays", "\"\xE2\x82\xAC stays\""},
    };
    for (const auto& c : cases) {
        json::Writer w(json::forScript);
        w.string(c.in);
        EXPECT_EQ(w.str(), c.out) << c.in;
        EXPECT_FALSE(json::findSyntaxProblem(w.str(), 8).found) << c.in;
    }
    // The phone's byte counts are untouched: only "/" is escaped for them.
    EXPECT_EQ(json::encode(std::string("</a>&"), true), R"("<\/a>&")");
}

}  // namespace
