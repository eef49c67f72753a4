#include "app/serve/page_memories.hpp"

#include <gtest/gtest.h>

namespace velmoria::app {
namespace {

TEST(PageMemories, TheLeastRecentlyAskedPageIsForgottenFirst) {
    PageMemories pages(2, 1000);
    const auto a = pages.of("a");
    const auto b = pages.of("b");
    EXPECT_EQ(pages.of("a"), a);
    pages.of("c");  // past two: b, asked least recently, goes
    EXPECT_EQ(pages.of("a"), a);
    EXPECT_NE(pages.of("b"), b);

    // Past the bytes, the others go, not the one asking: a holds 1,200 bytes and more of 1,000.
    const auto b2 = pages.of("b");
    a->keep(
        widget::PresentationKind::minimal,
        std::make_shared<const PresentationMemory::Image>(PresentationMemory::Image{
            ui::DrawingKey({}, {}, {}, ""), std::string(600, 'x'), std::string(600, 'y'), nullptr, nullptr}));
    EXPECT_EQ(pages.of("a"), a);
    EXPECT_NE(pages.of("b"), b2);
    EXPECT_NE(pages.of("a"), a);
}

}  // namespace
}  // namespace velmoria::app
