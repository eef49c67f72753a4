#include "platform/json/decoder.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "platform/json/integer_literal.hpp"
#include "platform/json/writer.hpp"

namespace {

using json::DecodingErrorKind;

TEST(IntegerLiteral, ExactIntegralValuesInRange) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct {
        const char* literal;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"0", 0},
        {"-0", 0},
        {"-0.0", 0},
        {"4", 4},
        {"4.0", 4},
        {"4.50e1", 45},
        {"1e2", 100},
        {"1E+2", 100},
        {"12500e-2", 125},
        {"0e400", 0},
        {"9223372036854775807", max},
        {"-9223372036854775808", min},
        {"9.223372036854775807e18", max},
        {"4.5", std::nullopt},
        {"1e-1", std::nullopt},
        {"1e400", std::nullopt},
        {"1e-400", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"1e19", std::nullopt},
        {"100000000000000000000e-2", 1000000000000000000},
    };
    for (const auto& c : cases) EXPECT_EQ(json::exactInt64(c.literal), c.expected) << c.literal;
}

struct Pair {
    std::int64_t a = 0;
    std::optional<std::string> b;
    static bool decode(json::Input& input, Pair& out) {
        json::ObjectReader object(input);
        object.required("a", out.a);
        object.optional("b", out.b);
        return object.read();
    }
    void encode(json::Writer& w) const { w.beginObject().member("a", a).member("b", b).endObject(); }
};

struct Holder {
    std::vector<Pair> pairs;
    static bool decode(json::Input& input, Holder& out) {
        json::ObjectReader object(input);
        object.required("pairs", out.pairs);
        return object.read();
    }
};

TEST(Decoder, ErrorsNameKindAndPath) {
    struct {
        const char* text;
        DecodingErrorKind kind;
        const char* path;
    } cases[] = {
        {R"({"pairs": [{"a": 1}, {"b": "x"}]})", DecodingErrorKind::keyNotFound, "pairs[1].a"},
        {R"({"pairs": [{"a": "1"}]})", DecodingErrorKind::typeMismatch, "pairs[0].a"},
        {R"({"pairs": [{"a": null}]})", DecodingErrorKind::valueNotFound, "pairs[0].a"},
        {R"({"pairs": [{"a": 4.5}]})", DecodingErrorKind::dataCorrupted, "pairs[0].a"},
        {R"({"pairs": [{"a": 1, "b": 2}]})", DecodingErrorKind::typeMismatch, "pairs[0].b"},
        {R"({"pairs": null})", DecodingErrorKind::valueNotFound, "pairs"},
        {R"({"pairs": {}})", DecodingErrorKind::typeMismatch, "pairs"},
        {R"([])", DecodingErrorKind::typeMismatch, ""},
        {R"({"pairs": [)", DecodingErrorKind::syntaxError, ""},
        // The first failure in declaration order wins, whatever the document order.
        {R"({"pairs": [{"b": 1, "a": true}]})", DecodingErrorKind::typeMismatch, "pairs[0].a"},
    };
    for (const auto& c : cases) {
        auto result = json::decode<Holder>(c.text);
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.error().kind, c.kind) << c.text;
        EXPECT_EQ(result.error().path, c.path) << c.text;
    }
}

TEST(Decoder, OptionalNullIsAbsentAndHugeIgnoredNumbersPass) {
    auto result = json::decode<Holder>(
        R"({"pairs": [{"a": 2, "b": null, "x": 1e99999}], "y": 123456789012345678901234})");
    ASSERT_TRUE(result.ok()) << result.error().describe();
    ASSERT_EQ(result.value().pairs.size(), 1u);
    EXPECT_EQ(result.value().pairs[0].a, 2);
    EXPECT_FALSE(result.value().pairs[0].b.has_value());
}

TEST(Decoder, SyntaxErrorsAnywhereComeBeforeDecodingErrors) {
    // A string followed by ':' where ',' belongs, and one '}' too many after it: stepping over the
    // string unread would take it for a member name and find the text well formed. In a decoded
    // member, an ignored one, a repeated one, an ignored array, after a member that failed.
    const char* texts[] = {
        R"({"pairs": [{"a": 1, "b": "x": 2}}], "y": true})",
        R"({"pairs": [{"a": 1, "z": "x": 2}}], "y": true})",
        R"({"pairs": [{"a": 1, "a": "x": 2}}], "y": true})",
        R"({"pairs": [], "z": [{"x": "y": 2}}], "w": true})",
        R"({"pairs": [{"a": "1", "z": "x": 2}}], "y": true})",
        R"({"pairs": [{"b": 1}, {"z": "x": 2}}], "y": true})",
    };
    for (const char* text : texts) {
        auto result = json::decode<Holder>(text);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_EQ(result.error().kind, DecodingErrorKind::syntaxError) << text;
    }
}

TEST(Decoder, FirstOfRepeatedMembersWinsWhateverTheReadingOrder) {
    // "a" is read first, so a lookup that resumed after it would meet the second "b" first.
    auto small = json::decode<Pair>(R"({"b": "first", "a": 1, "b": "second"})");
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(small.value().b, std::string("first"));

    std::string large = R"({"b": "first", "a": 1)";
    for (int i = 0; i < 20; ++i) large += ", \"x" + std::to_string(i) + "\": " + std::to_string(i);
    large += R"(, "b": "second", "a": 2})";
    auto big = json::decode<Pair>(large);
    ASSERT_TRUE(big.ok());
    EXPECT_EQ(big.value().a, 1);
    EXPECT_EQ(big.value().b, std::string("first"));
}

// Names around the lengths where the raw name is compared as words (8 and 16 bytes).
struct LongNames {
    std::int64_t n7 = 0, n8 = 0, n15 = 0, n16 = 0;
    static bool decode(json::Input& input, LongNames& out) {
        json::ObjectReader object(input);
        object.required("abcdefg", out.n7);
        object.required("abcdefgh", out.n8);
        object.required("abcdefghijklmno", out.n15);
        object.required("abcdefghijklmnop", out.n16);
        return object.read();
    }
};

TEST(Decoder, NamesMatchWholeAndOnlyWhole) {
    struct {
        const char* names[4];
        const char* missing;  // nullptr: decodes as 1, 2, 3, 4
    } cases[] = {
        {{"abcdefg", "abcdefgh", "abcdefghijklmno", "abcdefghijklmnop"}, nullptr},
        {{"abcdefg", "abcdefgh", R"(abcdefghijklmno)", "abcdefghijklmnop"}, nullptr},
        {{"abcdefgz", "abcdefgh", "abcdefghijklmno", "abcdefghijklmnop"}, "abcdefg"},
        {{"abcdef", "abcdefgh", "abcdefghijklmno", "abcdefghijklmnop"}, "abcdefg"},
        {{"abcdefg", "abcdefgX", "abcdefghijklmno", "abcdefghijklmnop"}, "abcdefgh"},
        {{"abcdefg", "abcdefgh", "abcdefghijklmn", "abcdefghijklmnop"}, "abcdefghijklmno"},
        {{"abcdefg", "abcdefgh", "abcdefghiXklmno", "abcdefghijklmnop"}, "abcdefghijklmno"},
        {{"abcdefg", "abcdefgh", "abcdefghijklmno", "abcdefghijklmnoq"}, "abcdefghijklmnop"},
    };
    for (const auto& c : cases) {
        std::string text = "{";
        for (int i = 0; i < 4; ++i)
            text += std::string(i ? ", \"" : "\"") + c.names[i] + "\": " + std::to_string(i + 1);
        text += "}";
        auto result = json::decode<LongNames>(text);
        if (c.missing == nullptr) {
            ASSERT_TRUE(result.ok()) << text << ": " << result.error().describe();
            EXPECT_EQ(result.value().n7, 1) << text;
            EXPECT_EQ(result.value().n8, 2) << text;
            EXPECT_EQ(result.value().n15, 3) << text;
            EXPECT_EQ(result.value().n16, 4) << text;
        } else {
            ASSERT_FALSE(result.ok()) << text;
            EXPECT_EQ(result.error().kind, DecodingErrorKind::keyNotFound) << text;
            EXPECT_EQ(result.error().path, c.missing) << text;
        }
    }
}

TEST(Writer, DeclarationOrderAbsentOptionalsLeftOutAndEscaping) {
    EXPECT_EQ(json::encode(Pair{-3, std::nullopt}), R"({"a":-3})");
    EXPECT_EQ(json::encode(Pair{1, std::string("q\"/\\\n\x01")}), R"({"a":1,"b":"q\"/\\\n\u0001"})");
    EXPECT_EQ(json::encode(Pair{1, std::string("a/b")}, true), R"({"a":1,"b":"a\/b"})");
    auto round = json::decode<Pair>(json::encode(Pair{5, std::string("é/x")}));
    ASSERT_TRUE(round.ok());
    EXPECT_EQ(round.value().b, std::string("é/x"));
}

}  // namespace
