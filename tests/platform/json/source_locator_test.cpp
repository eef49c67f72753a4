#include "platform/json/source_locator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A state with many items over several lines, names in several scripts, so that paths land past
// the locator's marks, in the middle of lines and after multi-byte characters.
std::string manyItems() {
    std::string text = "{\n  \"note\": \"\xC3\xA9t\xC3\xA9 \\\"x\\\"\",\n  \"items\": [";
    for (int i = 0; i < 300; ++i) {
        if (i > 0) text += i % 7 == 0 ? ",\n    " : ", ";
        text += "{\"kind\": " + std::to_string(2 + i % 4) + ", \"name\": \"\xE5\x90\x8D" + std::to_string(i) +
                "\", \"monthly\": {\"rank\": " + std::to_string(i) + ", \"tags\": [1, [2, 3], {\"a\": 4}]}}";
    }
    text += "],\n  \"items\": [], \"tail\": {\"a\": 1, \"a\": 2, \"b\\nc\": 3}\n}\n";
    return text;
}

struct LocatorCase {
    const char* name;
    std::string text;
    std::vector<std::string> paths;
};

class SourceLocatorCases : public testing::TestWithParam<LocatorCase> {};

void expectSame(const json::SourceLocation& cached, const json::SourceLocation& walked,
                const std::string& path) {
    EXPECT_EQ(cached.line, walked.line) << path;
    EXPECT_EQ(cached.column, walked.column) << path;
    EXPECT_EQ(cached.exact, walked.exact) << path;
    EXPECT_EQ(cached.valueBegin, walked.valueBegin) << path;
    EXPECT_EQ(cached.valueEnd, walked.valueEnd) << path;
    EXPECT_EQ(cached.siblings, walked.siblings) << path;
}

// One locator answers every path of its text, in either order, as a fresh walk of the text does.
TEST_P(SourceLocatorCases, FindsWhatAWalkOfTheTextFinds) {
    const auto& c = GetParam();
    json::SourceLocator forward(c.text);
    for (const auto& path : c.paths) expectSame(forward.locate(path), json::locate(c.text, path), path);
    json::SourceLocator backward(c.text);
    for (auto it = c.paths.rbegin(); it != c.paths.rend(); ++it)
        expectSame(backward.locate(*it), json::locate(c.text, *it), *it);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceLocatorCases,
    testing::Values(
        LocatorCase{
            "manyItems",
            manyItems(),
            {"items[0]", "items[299].kind", "items[150].monthly.rank", "items[150].monthly.tags[1][1]",
             "items[150].monthly.tags[2].a", "items[151].monthly.tags[2].b", "items[300]", "items[298].nokey",
             "items[12].name", "note", "tail.a", "tail.b\nc", "tail.c", "nothing", "items", "items[7]",
             "items[149].kind.deeper", "note[0]", "tail[1]"}},
        LocatorCase{"pushEnvelope",
                    "  {\"aps\": {\"event\": \"update\", \"content-state\": {\"items\": [{\"kind\": 9}, "
                    "{\"kind\": 2, \"endsAt\": 1}]}, \"timestamp\": 1}}",
                    {"aps.content-state.items[1].endsAt", "aps.content-state.items[0].kind",
                     "aps.content-state.items[2]", "aps.timestamp", "aps.stale-date", "aps.content-state",
                     "aps.event.x"}},
        LocatorCase{
            "emptyContainers", "[[], {}, [{}]]", {"[0]", "[0][0]", "[1].a", "[2][0]", "[2][0].a", "[3]"}},
        LocatorCase{"scalarRoot", "\n\n  42", {"a", "[0]"}}),
    [](const testing::TestParamInfo<LocatorCase>& info) { return std::string(info.param.name); });

// A hand-counted place: "a" of the second element is the 14th character of the third line, where
// the two-byte "é" before it counts once.
TEST(SourceLocator, CountsColumnsInCharacters) {
    const std::string text = "{\"x\": 1,\n\"b\": [\n  {\"\xC3\xA9\": 1}, {\"a\": 2}]}";
    json::SourceLocator locator(text);
    auto at = locator.locate("b[1].a");
    EXPECT_TRUE(at.exact);
    EXPECT_EQ(at.line, 3u);
    EXPECT_EQ(at.column, 14u);
}

}  // namespace
