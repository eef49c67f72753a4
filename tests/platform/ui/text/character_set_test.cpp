#include "platform/ui/text/character_set.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ui {
namespace {

using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

CharacterSet fromRanges(const Ranges& ranges) {
    CharacterSet set;
    for (const auto& [first, last] : ranges) set.add(first, last);
    return set;
}

TEST(CharacterSet, CodePointsBecomeRanges) {
    struct Case {
        std::string name;
        std::vector<std::uint32_t> points;
        Ranges ranges;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"unordered with repeats", {0x42, 0x41, 0x43, 0x41, 0x45}, {{0x41, 0x43}, {0x45, 0x45}}},
        {"zero and the last code point", {0x10FFFF, 0, 1}, {{0, 1}, {0x10FFFF, 0x10FFFF}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterSet::of(c.points).ranges(), c.ranges) << c.name;
    }
}

TEST(CharacterSet, HasIsTrueInsideRangesOnly) {
    const CharacterSet set = fromRanges({{0x20, 0x7E}, {0xA0, 0xA0}, {0x2010, 0x2027}});
    struct Case {
        std::uint32_t c;
        bool has;
    };
    for (const Case& c : std::vector<Case>{{0x1F, false},
                                           {0x20, true},
                                           {0x7E, true},
                                           {0x7F, false},
                                           {0x9F, false},
                                           {0xA0, true},
                                           {0xA1, false},
                                           {0x2010, true},
                                           {0x2027, true},
                                           {0x2028, false},
                                           {0x10FFFF, false}}) {
        EXPECT_EQ(set.has(c.c), c.has) << std::hex << c.c;
    }
    EXPECT_FALSE(CharacterSet{}.has(0));
}

TEST(CharacterSet, MergeJoinsOverlappingAndAdjacentRanges) {
    struct Case {
        std::string name;
        Ranges a, b, merged;
    };
    const std::vector<Case> cases = {
        {"disjoint", {{1, 3}}, {{10, 12}}, {{1, 3}, {10, 12}}},
        {"adjacent", {{1, 3}}, {{4, 6}}, {{1, 6}}},
        {"overlapping", {{1, 5}, {20, 30}}, {{4, 21}}, {{1, 30}}},
        {"inside", {{1, 100}}, {{5, 6}, {50, 60}}, {{1, 100}}},
        {"into empty", {}, {{7, 7}}, {{7, 7}}},
        {"up to the last code point",
         {{0x10FFFE, 0x10FFFF}},
         {{0, 0}, {0x10FFFD, 0x10FFFD}},
         {{0, 0}, {0x10FFFD, 0x10FFFF}}},
    };
    for (const Case& c : cases) {
        CharacterSet set = fromRanges(c.a);
        set.merge(fromRanges(c.b));
        EXPECT_EQ(set.ranges(), c.merged) << c.name;
    }
}

TEST(CharacterSet, IntersectionKeepsWhatBothHold) {
    struct Case {
        std::string name;
        Ranges a, b, common;
    };
    const std::vector<Case> cases = {
        {"disjoint", {{1, 3}}, {{4, 6}}, {}},
        {"overlap", {{1, 10}}, {{5, 20}}, {{5, 10}}},
        {"one range over several", {{0, 100}}, {{2, 3}, {7, 7}, {99, 200}}, {{2, 3}, {7, 7}, {99, 100}}},
        {"several over several", {{1, 4}, {8, 12}}, {{3, 9}, {11, 11}}, {{3, 4}, {8, 9}, {11, 11}}},
        {"with empty", {{1, 4}}, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromRanges(c.a).intersection(fromRanges(c.b)).ranges(), c.common) << c.name;
        EXPECT_EQ(fromRanges(c.b).intersection(fromRanges(c.a)).ranges(), c.common) << c.name << " (swapped)";
    }
}

}  // namespace
}  // namespace ui
