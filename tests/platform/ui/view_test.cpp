#include "platform/ui/view.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ui/ui.hpp"

namespace ui {
namespace {

struct Chip {
    static constexpr std::string_view name = "Chip";
    std::string label;
    bool dense = false;
    View body() const { return Text::verbatim(label).font(Font::system(dense ? 9 : 11)); }
    void describe(ComponentFields& fields) const { fields.add("dense", dense); }
};

TEST(View, ModifiersWrapInTheOrderWritten) {
    View view = Text::verbatim("a").padding(4).font(Font::headline());
    ASSERT_EQ(view.kind(), ViewKind::modified);
    const auto* outer = view.as<ModifiedNode>();
    ASSERT_NE(outer->modifier.as<FontModifier>(), nullptr);
    const auto* inner = outer->content.as<ModifiedNode>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->modifier.as<PaddingModifier>()->length, 4);
    EXPECT_EQ(inner->content.kind(), ViewKind::text);
}

TEST(View, StacksLeaveOutAbsentAndEmptyContent) {
    std::optional<View> none;
    std::optional<View> some = Text::verbatim("x");
    View stack = HStack({.alignment = VerticalAlignment::firstTextBaseline, .spacing = 4}, none, EmptyView(),
                        some, Circle{}.trim(0, 0.5).stroke(Color::white, {.lineWidth = 2}));
    const auto* node = stack.as<StackNode>();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->axis, StackAxis::horizontal);
    EXPECT_EQ(node->alignment.vertical, VerticalAlignment::firstTextBaseline);
    EXPECT_EQ(node->spacing, 4);
    ASSERT_EQ(node->children.size(), 2u);
    const auto* ring = node->children[1].as<ShapeNode>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->shape.kind, ShapeKind::circle);
    EXPECT_EQ(ring->shape.trimTo, 0.5);
    EXPECT_EQ(ring->strokeStyle.lineWidth, 2);
}

TEST(View, AComponentKeepsItsNameFieldsAndBody) {
    View view = Chip{"Rank", true};
    const auto* node = view.as<ComponentNode>();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, "Chip");
    ASSERT_EQ(node->fields.size(), 1u);
    EXPECT_EQ(node->fields[0], (ComponentField{"dense", true}));
    EXPECT_EQ(node->component<Chip>()->label, "Rank");
    EXPECT_EQ(node->body.kind(), ViewKind::modified);
}

// A ForEach keeps the data and makes an element only when one is asked for, as often as it is asked:
// a list of ten thousand is made of nothing but its data until something looks at it.
TEST(View, ForEachMakesElementsOnlyWhenAskedFor) {
    auto made = std::make_shared<int>(0);
    std::vector<int> numbers(10000);
    for (int i = 0; i < 10000; ++i) numbers[static_cast<std::size_t>(i)] = i;
    const View list = ForEach(
        numbers, [](int n) { return std::to_string(n); },
        [made](int n) {
            ++*made;
            return Text::verbatim("Item " + std::to_string(n));
        });
    numbers.clear();  // the ForEach holds a copy
    const View stack = HStack(list);
    EXPECT_EQ(*made, 0);
    const auto* forEach = list.as<ForEachNode>();
    ASSERT_EQ(forEach->count, 10000u);
    EXPECT_EQ(forEach->id(9999), "9999");
    EXPECT_EQ(*made, 0);
    const View element = forEach->element(42);
    EXPECT_EQ(*made, 1);
    ASSERT_NE(element.as<TextNode>(), nullptr);
    EXPECT_EQ(std::get<VerbatimText>(element.as<TextNode>()->content).string, "Item 42");
    EXPECT_FALSE(forEach->element(42).sameNode(element));  // made anew, not kept
    EXPECT_EQ(*made, 2);
}

TEST(View, ForEachElementsJoinTheStackForLayout) {
    std::vector<std::string> words{"a", "b"};
    View list = ForEach(
        words, [](const std::string& w) { return w; },
        [](const std::string& w) { return Text::verbatim(w); });
    View stack = VStack(Text::verbatim("head"), list);
    EXPECT_EQ(layoutChildren(stack.as<StackNode>()->children).size(), 3u);
    const auto* forEach = list.as<ForEachNode>();
    ASSERT_EQ(forEach->count, 2u);
    EXPECT_EQ(forEach->id(0), "a");
    EXPECT_EQ(forEach->id(1), "b");
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(View, FixedAndFlexibleFramesReadAsWritten) {
    View fixed = View(Color::black).frame({.width = 24, .height = 24});
    View flexible = View(Color::black).frame({.maxWidth = infinity, .alignment = Alignment::leading()});
    View heightOnly = View(Color::black).frame({.height = 156});
    EXPECT_EQ(fixed.as<ModifiedNode>()->modifier.as<FrameModifier>()->height, 24);
    EXPECT_EQ(flexible.as<ModifiedNode>()->modifier.as<FlexibleFrameModifier>()->maxWidth, infinity);
    EXPECT_EQ(heightOnly.as<ModifiedNode>()->modifier.as<FrameModifier>()->width, std::nullopt);
}

TEST(View, ABackgroundTakesAViewOrAStyleInAShape) {
    View chip = Text::verbatim("x").background(Color::black.withOpacity(0.29),
                                               RoundedRectangle{6, CornerStyle::continuous});
    const auto* in = chip.as<ModifiedNode>()->modifier.as<ShapeBackgroundModifier>();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->shape.kind, ShapeKind::roundedRectangle);
    EXPECT_EQ(in->shape.style, CornerStyle::continuous);
    View card = Text::verbatim("x").background(
        LinearGradient({Color::black, Color::white}, UnitPoint::bottomLeading(), UnitPoint::topTrailing()),
        Alignment::center());
    EXPECT_NE(card.as<ModifiedNode>()->modifier.as<BackgroundModifier>(), nullptr);
    View strip = Text::verbatim("x").background(Color::black);
    EXPECT_TRUE(strip.as<ModifiedNode>()->modifier.as<ShapeBackgroundModifier>()->fillsBounds);
}

}  // namespace
}  // namespace ui
