#include "platform/ui/layout/layout_engine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../../support/golden.hpp"
#include "platform/ui/layout/layout_dump.hpp"
#include "platform/ui/ui.hpp"

namespace ui {
namespace {

using velmoria::testing::expectGolden;

LayoutResult lay(const View& view, ProposedSize proposal, const EnvironmentValues& env = {}) {
    return layoutView(view, proposal, env);
}
LayoutResult lay(const View& view, double width, double height, const EnvironmentValues& env = {}) {
    return lay(view, ProposedSize::exactly({width, height}), env);
}

// The node reached by taking the given child indices in turn.
const LayoutNode& at(const LayoutNode& root, std::initializer_list<int> path) {
    const LayoutNode* node = &root;
    for (int i : path) node = &node->children.at(static_cast<std::size_t>(i));
    return *node;
}

View box(double width, double height) {
    return View(Color::black).frame({.width = width, .height = height});
}

EnvironmentValues rightToLeft() {
    EnvironmentValues env;
    env.layoutDirection = LayoutDirection::rightToLeft;
    return env;
}

void expectFrame(const LayoutNode& node, Rect expected) {
    EXPECT_NEAR(node.frame.minX(), expected.minX(), 0.005) << node.name;
    EXPECT_NEAR(node.frame.minY(), expected.minY(), 0.005) << node.name;
    EXPECT_NEAR(node.frame.size.width, expected.size.width, 0.005) << node.name;
    EXPECT_NEAR(node.frame.size.height, expected.size.height, 0.005) << node.name;
}

TEST(ProposedDimension, NamedKinds) {
    EXPECT_TRUE(ProposedDimension::unspecified().isUnspecified());
    EXPECT_EQ(ProposedDimension::zero(), ProposedDimension::length(0));
    EXPECT_EQ(ProposedDimension::length(infinity), ProposedDimension::infinity());
    EXPECT_EQ(ProposedDimension::unspecified().valueOr(10), 10);
    EXPECT_EQ(ProposedDimension::length(4).valueOr(10), 4);
    EXPECT_FALSE(ProposedDimension::unspecified().value().has_value());
}

// HStack(spacing: 10) in 300 x 40 of: a 50-wide frame, a colour, Spacer(minLength: 20), a colour
// framed to maxWidth 30. The spacer ranks below everything (docs/layout.md), so the other three share
// 300 - 3 * 10 - 20 = 250, least flexible first (flexibility 0, 30, inf):
//   frame: 250 / 3 -> takes 50, 200 left; maxWidth frame: 200 / 2 -> takes 30, 170 left; colour: 170.
// The spacer gets what is left: its 20. x: 0, 60, 60 + 170 + 10 = 240, 240 + 20 + 10 = 270.
TEST(LayoutGolden, StackDistribution) {
    const View view = HStack({.spacing = 10}, View(Rectangle()).frame({.width = 50}), Color::white,
                             Spacer(20.0), View(Color::black).frame(FlexibleFrameModifier{.maxWidth = 30}));
    const LayoutResult r = lay(view, 300, 40);
    expectFrame(r.root, {{0, 0}, {300, 40}});
    expectFrame(at(r.root, {0}), {{0, 0}, {50, 40}});
    expectFrame(at(r.root, {1}), {{60, 0}, {170, 40}});
    expectFrame(at(r.root, {2}), {{240, 20}, {20, 0}});
    expectFrame(at(r.root, {3}), {{270, 0}, {30, 40}});
    expectGolden("layout/stack_distribution.txt", dumpLayout(r.root));
}

// The cases below follow the published descriptions of SwiftUI's stacks cited in docs/layout.md; the
// text widths come from the text engine alone, the sharing from those sources.
double textWidth(const std::string& text, std::optional<double> maxWidth = std::nullopt,
                 std::optional<int> lineLimit = std::nullopt, double minimumScaleFactor = 1) {
    TextStyle style;
    style.maxWidth = maxWidth;
    style.lineLimit = lineLimit;
    style.minimumScaleFactor = minimumScaleFactor;
    return LayoutContext::standard().textEngine->measure(text, style).size.width;
}

// SwiftUI Field Guide, HStack: HStack { Color; Text("Hello, world"); Color } gives the least flexible
// text a third of the width (here (240 - 2 * 8) / 3), so it wraps; the colours share the rest.
TEST(LayoutGolden, TextBetweenTwoColoursGetsAThird) {
    const std::string hello = "Hello, world";
    const double third = (240 - 16) / 3.0;
    const double t = textWidth(hello, third);
    ASSERT_LT(third, textWidth(hello));  // so it must wrap
    const LayoutResult r = lay(HStack(Color::black, Text::verbatim(hello), Color::white), 240, 100);
    const double colour = (240 - 16 - t) / 2;
    EXPECT_NEAR(at(r.root, {1}).frame.size.width, t, 0.005);
    EXPECT_GT(at(r.root, {1}).text->layout.lines.size(), 1u);
    expectFrame(at(r.root, {0}), {{0, 0}, {colour, 100}});
    EXPECT_NEAR(at(r.root, {1}).frame.minX(), colour + 8, 0.005);
    expectFrame(at(r.root, {2}), {{colour + 8 + t + 8, 0}, {colour, 100}});
    expectGolden("layout/text_between_colours.txt", dumpLayout(r.root));
}

// The same with .layoutPriority(1) on the text: it is offered everything but the colours' least
// widths (0), so it keeps its one line; the colours split what remains.
TEST(Layout, LayoutPriorityGoesFirst) {
    const std::string hello = "Hello, world";
    const double t = textWidth(hello);
    const LayoutResult r =
        lay(HStack(Color::black, Text::verbatim(hello).layoutPriority(1), Color::white), 240, 100);
    const double colour = (240 - 16 - t) / 2;
    EXPECT_EQ(at(r.root, {1}).text->layout.lines.size(), 1u);
    expectFrame(at(r.root, {0}), {{0, 0}, {colour, 100}});
    EXPECT_NEAR(at(r.root, {1}).frame.minX(), colour + 8, 0.005);
    EXPECT_NEAR(at(r.root, {1}).frame.size.width, t, 0.005);

    // Apple's layoutPriority example: Text, Spacer(), Text.layoutPriority(1) in 300. The second text is
    // offered all but the least widths of the lower ones (the first text's at a zero offer, the spacer's
    // 8); the first text gets what it leaves minus the spacer's 8; no spacing beside a spacer.
    const std::string low = "This is a moderately long string.";
    const std::string high = "This is a higher priority string.";
    const LayoutResult d =
        lay(HStack(Text::verbatim(low), Spacer(), Text::verbatim(high).layoutPriority(1)), 300, 200);
    const double h = textWidth(high, 300 - textWidth(low, 0.0) - 8);
    const double l = textWidth(low, 300 - h - 8);
    EXPECT_NEAR(at(d.root, {2}).frame.size.width, h, 0.005);
    EXPECT_NEAR(at(d.root, {0}).frame.size.width, l, 0.005);
    EXPECT_LT(l, h);  // the low-priority text shrinks dramatically
    expectFrame(at(d.root, {1}), {{l, at(d.root, {1}).frame.minY()}, {300 - l - h, 0}});
    EXPECT_NEAR(at(d.root, {2}).frame.minX(), 300 - h, 0.005);
}

// A label, Spacer(minLength: 1) and a value in HStack(spacing: 4), as a neighbour row is built. When
// both fit, both are whole and the spacer takes the rest; with default spacing nothing sits beside the
// spacer, so the value ends flush with the row either way.
TEST(LayoutGolden, LabelSpacerValueThatFits) {
    const std::string label = "Above #6";
    const std::string value = "1,236,400";
    const double l = textWidth(label);
    const double v = textWidth(value);
    const double width = l + v + 9 + 30;
    const View row = HStack({.spacing = 4}, Text::verbatim(label), Spacer(1.0), Text::verbatim(value))
                         .lineLimit(1)
                         .minimumScaleFactor(0.65);
    const LayoutResult r = lay(row, width, 40);
    EXPECT_TRUE(r.records.shrinks.empty());
    EXPECT_TRUE(r.records.cuts.empty());
    EXPECT_NEAR(at(r.root, {0}).frame.size.width, l, 0.005);
    expectFrame(at(r.root, {1}), {{l + 4, at(r.root, {1}).frame.minY()}, {width - l - v - 8, 0}});
    EXPECT_NEAR(at(r.root, {2}).frame.minX(), width - v, 0.005);
    EXPECT_NEAR(at(r.root, {2}).frame.size.width, v, 0.005);

    const LayoutResult plain = lay(HStack(Text::verbatim(label), Spacer(), Text::verbatim(value)), 200, 40);
    expectFrame(at(plain.root, {1}), {{l, at(plain.root, {1}).frame.minY()}, {200 - l - v, 0}});
    EXPECT_NEAR(at(plain.root, {2}).frame.minX(), 200 - v, 0.005);
    expectGolden("layout/label_spacer_value.txt", dumpLayout(r.root) + dumpLayout(plain.root));
}

// The same row in less than the texts need: the spacer keeps only its 1, and the texts share the
// rest, the less flexible (shorter) one offered half, the other what it leaves; both shrink.
TEST(Layout, LabelSpacerValueThatDoesNotFit) {
    const std::string label = "Above #6";
    const std::string value = "1,236,400";
    const double width = 0.7 * (textWidth(label) + textWidth(value)) + 9;
    const View row = HStack({.spacing = 4}, Text::verbatim(label), Spacer(1.0), Text::verbatim(value))
                         .lineLimit(1)
                         .minimumScaleFactor(0.65);
    const LayoutResult r = lay(row, width, 40);
    const double shared = width - 9;
    const bool labelFirst = textWidth(label) <= textWidth(value);
    const std::string& first = labelFirst ? label : value;
    const std::string& second = labelFirst ? value : label;
    const double a = textWidth(first, shared / 2, 1, 0.65);
    const double b = textWidth(second, shared - a, 1, 0.65);
    const double l = labelFirst ? a : b;
    const double v = labelFirst ? b : a;
    EXPECT_NEAR(at(r.root, {0}).frame.size.width, l, 0.005);
    // The spacer: its 1, and the crumbs each shrunk text leaves below what it was offered: up to a step
    // of the scale, 1/1024 of its width (tracking that changes with the size keeps the steps uneven).
    const double spacer = width - l - v - 8;
    EXPECT_NEAR(spacer, 1, 0.1);
    EXPECT_NEAR(at(r.root, {1}).frame.size.width, spacer, 0.005);
    EXPECT_NEAR(at(r.root, {1}).frame.minX(), l + 4, 0.005);
    EXPECT_NEAR(at(r.root, {2}).frame.minX(), l + 4 + spacer + 4, 0.005);
    EXPECT_NEAR(at(r.root, {2}).frame.size.width, v, 0.005);
    EXPECT_EQ(r.records.shrinks.size(), 2u);
}

// Apple's Spacer example: HStack { Spacer(); Text("Megan"); Spacer() } centres the text, the two
// spacers splitting what it leaves. A VStack given no spacing puts none beside a spacer either.
TEST(LayoutGolden, TwoSpacers) {
    const double t = textWidth("Megan");
    const LayoutResult r = lay(HStack(Spacer(), Text::verbatim("Megan"), Spacer()), 200, 40);
    const double side = (200 - t) / 2;
    EXPECT_NEAR(at(r.root, {0}).frame.size.width, side, 0.005);
    EXPECT_NEAR(at(r.root, {1}).frame.minX(), side, 0.005);
    EXPECT_NEAR(at(r.root, {1}).frame.size.width, t, 0.005);
    expectFrame(at(r.root, {2}), {{side + t, at(r.root, {2}).frame.minY()}, {side, 0}});

    const LayoutResult v = lay(VStack(box(10, 10), Spacer(), box(10, 10)), 100, 100);
    expectFrame(at(v.root, {1}), {{5, 10}, {0, 80}});
    expectFrame(at(v.root, {2}), {{0, 90}, {10, 10}});
    expectGolden("layout/two_spacers.txt", dumpLayout(r.root) + dumpLayout(v.root));
}

// Offered nothing along the axis, a stack adds ideal sizes: 10 + 8 (default spacing) + 20 = 38 high;
// a Spacer's default least length is 8, so 10 + 0 + 8 + 0 + 10 = 28 wide with spacing 0.
TEST(Layout, IdealSizesAndDefaults) {
    const LayoutResult v = lay(VStack(box(50, 10), box(50, 20)),
                               ProposedSize{ProposedDimension::length(50), ProposedDimension::unspecified()});
    expectFrame(v.root, {{0, 0}, {50, 38}});
    expectFrame(at(v.root, {1}), {{0, 18}, {50, 20}});
    const LayoutResult h =
        lay(HStack({.spacing = 0}, box(10, 10), Spacer(), box(10, 10)), ProposedSize::unspecified());
    expectFrame(h.root, {{0, 0}, {28, 10}});
    expectFrame(at(h.root, {2}), {{18, 0}, {10, 10}});
    // In a VStack a spacer grows in height only; it is centred in the 10-wide column.
    const LayoutResult s = lay(VStack({.spacing = 0}, box(10, 10), Spacer(), box(10, 10)), 100, 100);
    expectFrame(at(s.root, {1}), {{5, 10}, {0, 80}});
}

struct Nothing {
    static constexpr std::string_view name = "Nothing";
    View body() const { return EmptyView(); }
};

// Empty views take neither room nor spacing: 10 + 5 + 10, whether empty directly or through a component.
TEST(Layout, EmptyViewsTakeNoSpacing) {
    const LayoutResult r = lay(HStack({.spacing = 5}, box(10, 10), EmptyView(), View(Nothing{}), box(10, 10)),
                               ProposedSize::unspecified());
    expectFrame(r.root, {{0, 0}, {25, 10}});
    ASSERT_EQ(r.root.children.size(), 2u);
    expectFrame(at(r.root, {1}), {{15, 0}, {10, 10}});
}

// A 20 x 10 box in frame(maxWidth: infinity, alignment: trailing) offered 100 x 50: the frame takes the
// whole width (min(inf, max(20, 100)) = 100) and the child's height (no height bounds), the box sits at
// x = 100 - 20 = 80. With both axes unbounded and bottomTrailing: 100 x 60, the box at (90, 50).
TEST(LayoutGolden, FlexibleFrames) {
    const View trailing =
        box(20, 10).frame(FlexibleFrameModifier{.maxWidth = infinity, .alignment = Alignment::trailing()});
    const LayoutResult a = lay(trailing, 100, 50);
    expectFrame(a.root, {{0, 0}, {100, 10}});
    expectFrame(at(a.root, {0}), {{80, 0}, {20, 10}});

    const View corner = box(10, 10).frame(FlexibleFrameModifier{
        .maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::bottomTrailing()});
    const LayoutResult b = lay(corner, 100, 60);
    expectFrame(b.root, {{0, 0}, {100, 60}});
    expectFrame(at(b.root, {0}), {{90, 50}, {10, 10}});

    // Both bounds: the offer clamped into [30, 60], whatever the child does.
    const View bounded = View(Color::black).frame(FlexibleFrameModifier{.minWidth = 30, .maxWidth = 60});
    expectFrame(lay(bounded, 100, 10).root, {{0, 0}, {60, 10}});
    expectFrame(lay(bounded, 10, 10).root, {{0, 0}, {30, 10}});

    // Only a minimum: max(100, min(50, 300)) = 100; the 50-wide child centred at 25.
    const LayoutResult d = lay(box(50, 10).frame(FlexibleFrameModifier{.minWidth = 100}), 300, 10);
    expectFrame(d.root, {{0, 0}, {100, 10}});
    expectFrame(at(d.root, {0}), {{25, 0}, {50, 10}});

    // Offered nothing, maxWidth infinity keeps the child's ideal width: a shape's 10.
    const LayoutResult e = lay(View(Rectangle()).frame(FlexibleFrameModifier{.maxWidth = infinity}),
                               ProposedSize::unspecified());
    expectFrame(e.root, {{0, 0}, {10, 10}});

    expectGolden("layout/flexible_frames.txt", dumpLayout(a.root) + dumpLayout(b.root) + dumpLayout(d.root));
}

// A stack ranks its children by what each can grow by, from its length offered nothing to its length
// offered infinity; a frame that fixes or bounds that length answers it without its content being
// measured. Frames worked out by hand for HStack(spacing: 0) { a, b } offered the width, 10 high.
TEST(Layout, ChildrenAreRankedByWhatTheirFramesAllow) {
    struct Row {
        const char* name;
        View a;
        View b;
        double width;
        double ax, aw, bx, bw;
    };
    const View color = View(Color::black);
    const Row rows[] = {
        // a: 20 to 20 + 20 (flexibility 20), b: 0 to 10 (10): b first takes 10 of its half, a the 30 left.
        {"padding around a bound",
         color.frame(FlexibleFrameModifier{.maxWidth = 20}).padding(Edges::horizontal, 10),
         color.frame(FlexibleFrameModifier{.maxWidth = 10}), 40, 0, 30, 30, 10},
        // a: 10 to 35 (25), b: 0 to 30 (30): a first takes its half, 32; b 30 of the 32 left.
        {"a stack whose children are all bounded",
         HStack({.spacing = 0}, box(10, 10), color.frame(FlexibleFrameModifier{.maxWidth = 25})),
         color.frame(FlexibleFrameModifier{.maxWidth = 30}), 64, 0, 32, 32, 30},
        // a: 10 to infinity, b: 0 to 50: b first takes its half, a the rest.
        {"a stack with an unbounded child",
         HStack({.spacing = 0}, box(10, 10), color.frame(FlexibleFrameModifier{.maxWidth = infinity})),
         color.frame(FlexibleFrameModifier{.maxWidth = 50}), 100, 0, 50, 50, 50},
        // a: 12 whatever it holds (0), b: 0 to 30: a first takes 12, b 28 of the 28 left.
        {"a fixed frame around an unbounded one",
         color.frame(FlexibleFrameModifier{.maxWidth = infinity}).frame({.width = 12}),
         color.frame(FlexibleFrameModifier{.maxWidth = 30}), 40, 0, 12, 12, 28},
        // a: 15 to 25 (10), b: 0 to 18 (18): a first takes 25 of its 25, b 18.
        {"a least and a most", color.frame(FlexibleFrameModifier{.minWidth = 15, .maxWidth = 25}),
         color.frame(FlexibleFrameModifier{.maxWidth = 18}), 50, 0, 25, 25, 18},
        // a: 5 + 5 around 0 to infinity, b: 0 to 40: b first takes 40 of its 45, a the 50 left.
        {"padding around an unbounded frame in a background",
         color.frame(FlexibleFrameModifier{.maxWidth = infinity})
             .padding(Edges::horizontal, 5)
             .background(Color::white),
         color.frame(FlexibleFrameModifier{.maxWidth = 40}), 90, 0, 50, 50, 40},
    };
    for (const Row& r : rows) {
        const LayoutResult result =
            lay(HStack({.spacing = 0}, r.a.frame({.height = 10}), r.b.frame({.height = 10})), r.width, 10);
        SCOPED_TRACE(r.name);
        expectFrame(at(result.root, {0}), {{r.ax, 0}, {r.aw, 10}});
        expectFrame(at(result.root, {1}), {{r.bx, 0}, {r.bw, 10}});
    }
}

// Padding insets the offer, background and overlay take the size of what they decorate:
// 40 x 20 padded by 5 is 50 x 30; the overlay of 10 x 10 aligned topTrailing sits at (40, 0).
TEST(LayoutGolden, PaddingBackgroundOverlay) {
    const View view =
        box(40, 20)
            .padding(5)
            .background(Color::white)
            .overlay(box(10, 10), Alignment::topTrailing())
            .background(Color::black.withOpacity(0.29), RoundedRectangle{6, CornerStyle::continuous});
    const LayoutResult r = lay(view, 200, 200);
    expectFrame(r.root, {{0, 0}, {50, 30}});
    // Outermost: the shape background first in drawing order, then the overlay node.
    const LayoutNode& shape = at(r.root, {0});
    EXPECT_EQ(shape.role, ChildRole::background);
    expectFrame(shape, {{0, 0}, {50, 30}});
    const LayoutNode& overlay = at(r.root, {1});
    expectFrame(at(overlay, {1}), {{40, 0}, {10, 10}});
    EXPECT_EQ(at(overlay, {1}).role, ChildRole::overlay);
    const LayoutNode& padded = at(overlay, {0, 1});
    expectFrame(padded, {{0, 0}, {50, 30}});
    expectFrame(at(padded, {0}), {{5, 5}, {40, 20}});

    // A flexible child inside padding gets the offer minus the insets: 200 - 2 * 12 = 176.
    const LayoutResult p = lay(View(Color::black).padding(Edges::horizontal, 12), 200, 20);
    expectFrame(at(p.root, {0}), {{12, 0}, {176, 20}});
    expectGolden("layout/padding_background_overlay.txt", dumpLayout(r.root));
}

// The reader takes the whole offer (10 x 10 when offered nothing) and builds its content for that size,
// placed top leading: half its width, a quarter of its height.
TEST(LayoutGolden, GeometryReader) {
    const View view = GeometryReader(
        [](const GeometryProxy& proxy) { return box(proxy.size.width / 2, proxy.size.height / 4); });
    const LayoutResult r = lay(view, 200, 100);
    expectFrame(r.root, {{0, 0}, {200, 100}});
    expectFrame(at(r.root, {0}), {{0, 0}, {100, 25}});
    const LayoutResult ideal = lay(view, ProposedSize::unspecified());
    expectFrame(ideal.root, {{0, 0}, {10, 10}});
    expectFrame(at(ideal.root, {0}), {{0, 0}, {5, 2.5}});
    // Right to left, top leading is the top right corner.
    const LayoutResult mirrored = lay(view, 200, 100, rightToLeft());
    expectFrame(at(mirrored.root, {0}), {{100, 0}, {100, 25}});
    expectGolden("layout/geometry_reader.txt", dumpLayout(r.root) + dumpLayout(mirrored.root));
}

// Right to left an HStack runs from the right: [20][10][30] in 60 puts the first child at 60 - 20 = 40.
// A leading VStack aligns to the right edge, leading padding goes on the right. A subtree set left to
// right keeps its own order and alignment even inside.
TEST(LayoutGolden, RightToLeftMirrorsUnlessASubtreeIsLeftToRight) {
    const View row = HStack({.spacing = 10}, box(20, 10), box(30, 10));
    const View view = VStack({.alignment = HorizontalAlignment::leading, .spacing = 0}, row,
                             row.environment(LayoutDirection::leftToRight),
                             box(10, 10).padding(Edges::leading, 5), box(100, 10));
    const LayoutResult r = lay(view, 200, 200, rightToLeft());
    expectFrame(r.root, {{0, 0}, {100, 40}});
    // Mirrored row: 60 wide, pushed to the right edge of the 100-wide column (x = 40).
    expectFrame(at(r.root, {0}), {{40, 0}, {60, 10}});
    expectFrame(at(r.root, {0, 0}), {{80, 0}, {20, 10}});
    expectFrame(at(r.root, {0, 1}), {{40, 0}, {30, 10}});
    // Left-to-right row: still placed by the column (right edge), but its own order is unchanged.
    expectFrame(at(r.root, {1}), {{40, 10}, {60, 10}});
    expectFrame(at(r.root, {1, 0}), {{40, 10}, {20, 10}});
    expectFrame(at(r.root, {1, 1}), {{70, 10}, {30, 10}});
    // Leading padding of 5 right to left: 15 wide at x = 85, the box at 85 + 0.
    expectFrame(at(r.root, {2}), {{85, 20}, {15, 10}});
    expectFrame(at(r.root, {2, 0}), {{85, 20}, {10, 10}});
    expectGolden("layout/right_to_left.txt", dumpLayout(r.root));
}

// ZStack: as big as its largest children; bottomTrailing puts 30 x 10 at (0, 10) and 10 x 20 at (20, 0).
TEST(Layout, ZStackUnionAndAlignment) {
    const LayoutResult r =
        lay(ZStack({.alignment = Alignment::bottomTrailing()}, box(30, 10), box(10, 20)), 100, 100);
    expectFrame(r.root, {{0, 0}, {30, 20}});
    expectFrame(at(r.root, {0}), {{0, 10}, {30, 10}});
    expectFrame(at(r.root, {1}), {{20, 0}, {10, 20}});
}

// The 256-pixel app icon is a 3x asset: 85.33 points. Not resizable, it keeps that size in a 10 x 10
// frame, centred: (10 - 85.33) / 2 = -37.67. Resizable and fitted to 100 x 50 it is 50 x 50 at x 25;
// filled, 100 x 100 at y -25. The 1200 x 600 skiing artwork fitted to 100 x 100: 100 x 50 at y 25.
TEST(LayoutGolden, Images) {
    const double icon = 256.0 / 3;
    const LayoutResult fixed =
        lay(Image::asset("VelmoriaAppIcon").frame({.width = 10, .height = 10}), 300, 300);
    expectFrame(at(fixed.root, {0}), {{(10 - icon) / 2, (10 - icon) / 2}, {icon, icon}});
    const View fit = Image::asset("VelmoriaAppIcon").resizable().aspectRatio(ContentMode::fit);
    const LayoutResult a = lay(fit.frame({.width = 100, .height = 50}), 300, 300);
    expectFrame(at(a.root, {0}), {{25, 0}, {50, 50}});
    const View fill = Image::asset("VelmoriaAppIcon").resizable().aspectRatio(ContentMode::fill);
    const LayoutResult b = lay(fill.frame({.width = 100, .height = 50}).clipped(), 300, 300);
    expectFrame(at(b.root, {0, 0}), {{0, -25}, {100, 100}});
    const View wide = Image::asset("SkiingRaceArt").resizable().aspectRatio(ContentMode::fit);
    const LayoutResult c = lay(wide.frame({.width = 100, .height = 100}), 300, 300);
    expectFrame(at(c.root, {0}), {{0, 25}, {100, 50}});
    expectGolden("layout/images.txt", dumpLayout(a.root) + dumpLayout(b.root) + dumpLayout(c.root));
}

struct Badge {
    static constexpr std::string_view name = "Badge";
    View body() const {
        return HStack(Image::asset("NoSuchArt").resizable().frame({.width = 12, .height = 12}),
                      Image::systemName("no.such.symbol"), Image::systemName("star.fill"));
    }
};

// Unknown images and symbols draw nothing and are recorded with the components around them.
TEST(Layout, RecordsMissingImagesAndUnknownSymbols) {
    const LayoutResult r = lay(View(Badge{}), 200, 50);
    ASSERT_EQ(r.records.missingImages.size(), 1u);
    EXPECT_EQ(r.records.missingImages[0].name, "NoSuchArt");
    EXPECT_EQ(r.records.missingImages[0].path, "Badge");
    ASSERT_EQ(r.records.unknownSymbols.size(), 1u);
    EXPECT_EQ(r.records.unknownSymbols[0].name, "no.such.symbol");
    // The missing resizable image still fills its frame, centred in the 17-high row of the 17-point
    // star; the unknown symbol takes no room.
    expectFrame(at(r.root, {0, 0, 0}), {{0, 2.5}, {12, 12}});
    EXPECT_EQ(at(r.root, {0, 1}).frame.size, (Size{0, 0}));
}

// The least flexible child is offered first: a one-line text takes its natural width t, the colour the
// rest, 100 - 8 - t.
TEST(Layout, TextGoesBeforeAColour) {
    const TextEngine& engine = *LayoutContext::standard().textEngine;
    TextStyle style;
    const double t = engine.measure("Hello", style).size.width;
    const LayoutResult r = lay(HStack(Text::verbatim("Hello").lineLimit(1), Color::black), 100, 30);
    expectFrame(at(r.root, {0}),
                {{0, r.root.children[0].frame.minY()}, {t, r.root.children[0].frame.size.height}});
    expectFrame(at(r.root, {1}), {{t + 8, 0}, {100 - 8 - t, 30}});
}

// First baselines meet: with baselines b (big), s (small) and a 6-high box aligned by its bottom,
// the line sits at B = max(b, s, 6) and each child at y = B - its baseline.
TEST(LayoutGolden, FirstTextBaseline) {
    const TextEngine& engine = *LayoutContext::standard().textEngine;
    TextStyle big;
    big.font = Font::system(33, Font::Weight::bold, Font::Design::rounded).monospacedDigit();
    TextStyle small;
    small.font = Font::system(11, Font::Weight::semibold);
    const TextLayout bigText = engine.measure("1:23:45", big);
    const TextLayout smallText = engine.measure("Time remaining", small);
    const double b = bigText.firstBaseline;
    const double s = smallText.firstBaseline;
    const double line = std::max({b, s, 6.0});

    const View view = HStack({.alignment = VerticalAlignment::firstTextBaseline, .spacing = 6},
                             Text::verbatim("1:23:45").font(big.font),
                             Text::verbatim("Time remaining").font(small.font), box(4, 6));
    const LayoutResult r = lay(view, 300, 100);
    EXPECT_NEAR(at(r.root, {0}).frame.minY(), line - b, 0.005);
    EXPECT_NEAR(at(r.root, {1}).frame.minY(), line - s, 0.005);
    EXPECT_NEAR(at(r.root, {2}).frame.minY(), line - 6, 0.005);
    EXPECT_NEAR(at(r.root, {1}).frame.minX(), bigText.size.width + 6, 0.005);
    // Height: the most above the line plus the most below it.
    const double below = std::max({bigText.size.height - b, smallText.size.height - s, 0.0});
    EXPECT_NEAR(r.root.frame.size.height, line + below, 0.005);
    expectGolden("layout/first_text_baseline.txt", dumpLayout(r.root));
}

// One-line texts shrink first, to at most the minimum scale factor, and only then are cut.
TEST(LayoutGolden, ShrinkThenTruncate) {
    const TextEngine& engine = *LayoutContext::standard().textEngine;
    const std::string text = "Levels cleared this week";
    TextStyle style;
    const double natural = engine.measure(text, style).size.width;

    auto titled = [&](double width) {
        return View(Text::verbatim(text).lineLimit(1).minimumScaleFactor(0.5).frame({.width = width}));
    };
    // 80 % of the natural width: shrinks, no cut, to the largest scale at which it fits (below 0.8: the
    // tracking of smaller sizes spaces letters wider).
    const LayoutResult shrunk = lay(titled(natural * 0.8), 400, 100);
    ASSERT_EQ(shrunk.records.shrinks.size(), 1u);
    EXPECT_TRUE(shrunk.records.cuts.empty());
    const double scale = shrunk.records.shrinks[0].scale;
    EXPECT_GT(scale, 0.7);
    EXPECT_LE(scale, 0.8);
    TextStyle larger;
    larger.font = Font::system(style.font.size * (scale + 2.0 / 1024));
    EXPECT_GT(engine.measure(text, larger).size.width, natural * 0.8);
    EXPECT_EQ(shrunk.records.shrinks[0].shown, text);
    EXPECT_LE(at(shrunk.root, {0}).frame.size.width, natural * 0.8);

    // 30 %: even half size does not fit, so it stays at 0.5 and is cut with an ellipsis.
    const LayoutResult cut = lay(titled(natural * 0.3), 400, 100);
    ASSERT_EQ(cut.records.cuts.size(), 1u);
    const TextRecord& record = cut.records.cuts[0];
    EXPECT_EQ(record.scale, 0.5);
    EXPECT_TRUE(record.truncated);
    EXPECT_NE(record.shown, text);
    EXPECT_EQ(record.shown.substr(record.shown.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(text.rfind(record.shown.substr(0, record.shown.size() - 3), 0), 0u);
    EXPECT_LE(at(cut.root, {0}).frame.size.width, natural * 0.3);

    // Without a scale factor it is cut straight away at full size.
    const LayoutResult plain =
        lay(Text::verbatim(text).lineLimit(1).frame({.width = natural * 0.5}), 400, 100);
    ASSERT_EQ(plain.records.cuts.size(), 1u);
    EXPECT_EQ(plain.records.cuts[0].scale, 1);
    EXPECT_TRUE(plain.records.shrinks.empty());

    // Multiline texts wrap instead: more than one line, no record.
    const LayoutResult wrapped = lay(Text::verbatim(text).frame({.width = natural * 0.6}), 400, 100);
    EXPECT_GT(at(wrapped.root, {0}).text->layout.lines.size(), 1u);
    EXPECT_TRUE(wrapped.records.cuts.empty());
    expectGolden("layout/shrink_then_truncate.txt", dumpLayout(shrunk.root) + dumpLayout(cut.root));
}

struct Caption {
    static constexpr std::string_view name = "Caption";
    View body() const {
        return Text::localized("Updated %lld", {std::int64_t{3}}).foregroundStyle(Color::white);
    }
};

// Every text is reported with the components around it, what it says, what was shown and its frame.
TEST(Layout, RecordsEveryText) {
    const LayoutResult r = lay(VStack(View(Caption{}), Text::verbatim("plain")), 200, 100);
    ASSERT_EQ(r.records.texts.size(), 2u);
    EXPECT_EQ(r.records.texts[0].path, "Caption");
    EXPECT_EQ(r.records.texts[0].text, "Updated 3");
    EXPECT_EQ(r.records.texts[0].shown, "Updated 3");
    EXPECT_EQ(r.records.texts[0].style, ShapeStyle(Color::white));
    EXPECT_EQ(r.records.texts[0].frame, at(r.root, {0, 0}).frame);
    EXPECT_EQ(r.records.texts[1].path, "");
    EXPECT_EQ(r.records.texts[1].font, Font::system(17));
}

// multilineTextAlignment places each line inside the widest: centred, (widest - line) / 2; right to
// left, leading lines end at the right edge.
TEST(Layout, MultilineAlignmentPlacesLines) {
    const View text = Text::verbatim("Ends\nin a while");
    const LayoutResult centred = lay(text.multilineTextAlignment(TextAlignment::center), 300, 100);
    const TextLayout& c = centred.root.text->layout;
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_NEAR(c.lines[0].x, (c.size.width - c.lines[0].width) / 2, 1e-9);
    EXPECT_NEAR(c.lines[1].x, 0, 1e-9);
    const LayoutResult mirrored = lay(text, 300, 100, rightToLeft());
    const TextLayout& m = mirrored.root.text->layout;
    EXPECT_NEAR(m.lines[0].x, m.size.width - m.lines[0].width, 1e-9);
}

// A negative frame length counts as zero.
// A thousand 20-point rows centred in a 100-point frame: the rows from -9950 to 10050 that lie wholly
// outside the frame, by more than the 64-point margin ink may reach, are neither laid out nor listed as
// drawn; what they hold is counted instead, so every row is either placed or skipped, once, in order.
// Rows 490 to 509 span [-150, 250]; the visible area is [-64, 164], so rows 494 to 505 are placed.
TEST(Layout, StackChildrenOutOfSightAreSkippedAndCounted) {
    std::vector<int> rows(1000);
    for (int i = 0; i < 1000; ++i) rows[static_cast<std::size_t>(i)] = i;
    const View column =
        VStack({.spacing = 0},
               ForEach(
                   rows, [](int i) { return std::to_string(i); },
                   [](int i) {
                       return Text::verbatim("Row " + std::to_string(i)).frame({.width = 200, .height = 20});
                   }))
            .frame({.width = 200, .height = 100});
    const LayoutResult r = lay(column, 200, 100);
    std::vector<std::string> placed;
    for (const TextRecord& t : r.records.texts) placed.push_back(t.text);
    std::vector<std::string> expected;
    for (int i = 494; i <= 505; ++i) expected.push_back("Row " + std::to_string(i));
    EXPECT_EQ(placed, expected);
    std::size_t skipped = 0;
    std::vector<std::string> skippedTexts;
    for (const SkippedContent& k : r.records.skipped) {
        skipped += k.elements;
        skippedTexts.insert(skippedTexts.end(), k.texts.begin(), k.texts.end());
        EXPECT_TRUE(k.frame.maxY() < -64 || k.frame.minY() > 164) << k.frame.minY();
    }
    EXPECT_EQ(skipped, 1000u - expected.size());
    ASSERT_EQ(skippedTexts.size(), 1000u - expected.size());
    EXPECT_EQ(skippedTexts.front(), "Row 0");
    EXPECT_EQ(skippedTexts[493], "Row 493");
    EXPECT_EQ(skippedTexts[494], "Row 506");
    EXPECT_EQ(skippedTexts.back(), "Row 999");
}

// Texts out of sight are only measured: the glyph runs kept do not grow with the rows that are not
// drawn (rows 494 to 505 of 1000, rows 994 to 1005 of 2000, as above), and a text drawn many times
// in one style is shaped with glyphs once.
TEST(Layout, GlyphsKeptDoNotGrowWithTextsOutOfSight) {
    auto glyphLayouts = [](int count, bool sameText) {
        std::vector<int> rows(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) rows[static_cast<std::size_t>(i)] = i;
        const View column =
            VStack({.spacing = 0}, ForEach(
                                       rows, [](int i) { return std::to_string(i); },
                                       [&](int i) {
                                           const std::string text =
                                               sameText ? "Row" : "Row " + std::to_string(i);
                                           return Text::verbatim(text).frame({.width = 200, .height = 20});
                                       }))
                .frame({.width = 200, .height = 100});
        const std::size_t before = TextEngine::glyphLayoutsOnThisThread();
        const LayoutResult r = lay(column, 200, 100);
        EXPECT_EQ(r.records.texts.size(), 12u) << count;
        return TextEngine::glyphLayoutsOnThisThread() - before;
    };
    const std::size_t thousand = glyphLayouts(1000, false);
    EXPECT_LT(thousand, 1000u);
    EXPECT_EQ(glyphLayouts(2000, false), thousand);
    EXPECT_EQ(glyphLayouts(1000, true), 1u);
}

// A ForEach of more than a few elements builds each only while it is measured or counted, and for good
// only when drawn: with twice the rows out of sight a layout keeps no more elements, only one stand-in
// per row.
TEST(Layout, RowsOutOfSightAreKeptOnlyAsStandIns) {
    auto kept = [](int count) {
        std::vector<int> rows(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) rows[static_cast<std::size_t>(i)] = i;
        const View column =
            VStack({.spacing = 0}, ForEach(
                                       rows, [](int i) { return std::to_string(i); },
                                       [](int i) {
                                           return HStack(Text::verbatim("Row " + std::to_string(i)), Spacer(),
                                                         box(20, 10))
                                               .frame({.width = 200, .height = 20});
                                       }))
                .frame({.width = 200, .height = 100});
        const LayoutResult r = lay(column, 200, 100);
        EXPECT_EQ(r.records.texts.size(), 12u) << count;
        return lastLayoutKeptOnThisThread();
    };
    const LayoutKept thousand = kept(1000);
    const LayoutKept twoThousand = kept(2000);
    EXPECT_EQ(thousand.deferred, 1000u);
    EXPECT_EQ(twoThousand.deferred, 2000u);
    EXPECT_EQ(twoThousand.elements, thousand.elements);
    EXPECT_LT(thousand.elements, 200u);
}

// The same tree, the same texts as drawn and the same content skipped, in the same order.
void expectSameLayout(const LayoutResult& a, const LayoutResult& b, const std::string& name) {
    EXPECT_EQ(dumpLayout(a.root), dumpLayout(b.root)) << name;
    ASSERT_EQ(a.records.texts.size(), b.records.texts.size()) << name;
    for (std::size_t i = 0; i < a.records.texts.size(); ++i) {
        EXPECT_EQ(a.records.texts[i].shown, b.records.texts[i].shown) << name;
        EXPECT_EQ(a.records.texts[i].frame, b.records.texts[i].frame) << name;
    }
    ASSERT_EQ(a.records.skipped.size(), b.records.skipped.size()) << name;
    for (std::size_t i = 0; i < a.records.skipped.size(); ++i) {
        EXPECT_EQ(a.records.skipped[i].frame, b.records.skipped[i].frame) << name;
        EXPECT_EQ(a.records.skipped[i].elements, b.records.skipped[i].elements) << name;
        EXPECT_EQ(a.records.skipped[i].texts, b.records.skipped[i].texts) << name;
    }
}

// A long ForEach lays out exactly as its elements written out one by one in the stack, which takes
// the ordinary path: the same dump, the same texts, the same skipped content.
TEST(Layout, ALongForEachLaysOutAsItsElementsWrittenOut) {
    struct Case {
        const char* name;
        StackAxis axis;
        Alignment alignment;
        std::optional<double> spacing;
        int count;
        std::function<View(int)> element;
        Size size;
    };
    const auto cell = [](int i) {
        std::vector<View> parts;
        if (i % 3 != 0) parts.push_back(View(Rectangle()).frame({.width = 1}));
        parts.push_back(
            HStack({.spacing = 4}, box(19, 19),
                   VStack({.alignment = HorizontalAlignment::leading, .spacing = 1},
                          Text::verbatim(i % 2 ? "Island Quest" : "Skiing Race").font(Font::system(11)),
                          Text::verbatim(std::to_string(i) + "/40 wins").font(Font::system(10)))
                       .lineLimit(1)
                       .minimumScaleFactor(0.74)
                       .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                   Text::verbatim("0:" + std::to_string(10 + i)).frame({.width = 46}))
                .padding(Edges::horizontal, 5));
        return ForEach(
            parts, [](const View&) { return std::string("part"); }, [](const View& v) { return v; });
    };
    const Case cases[] = {
        {"centred strip wider than its frame",
         StackAxis::horizontal,
         Alignment::center(),
         0,
         40,
         cell,
         {355, 45}},
        {"spacers and priorities",
         StackAxis::vertical,
         Alignment::center(),
         std::nullopt,
         30,
         [](int i) {
             if (i % 3 == 0) return View(Spacer(2.0));
             if (i % 3 == 1) return View(Text::verbatim("Line " + std::to_string(i)));
             return View(Color::black).frame(FlexibleFrameModifier{.maxHeight = 9}).layoutPriority(1);
         },
         {200, 300}},
        {"first text baselines",
         StackAxis::horizontal,
         Alignment{HorizontalAlignment::center, VerticalAlignment::firstTextBaseline},
         std::nullopt,
         20,
         [](int i) {
             return View(Text::verbatim(std::to_string(i)).font(Font::system(8 + i, Font::Weight::bold)));
         },
         {600, 50}},
        {"boxes of many widths",
         StackAxis::horizontal,
         Alignment::center(),
         2,
         25,
         [](int i) { return box(3 + i % 7, 10 + i % 5); },
         {120, 40}},
        {"views that build nothing among others",
         StackAxis::vertical,
         Alignment::center(),
         std::nullopt,
         30,
         [](int i) {
             if (i % 4 == 0) return View();
             if (i % 4 == 1) return EmptyView().foregroundStyle(Color::white).layoutPriority(2);
             if (i % 4 == 2) return EmptyView().frame({.width = 10, .height = 10});
             return View(Text::verbatim("Row " + std::to_string(i)));
         },
         {200, 100}},
        {"lengths fixed along the stack or only across it",
         StackAxis::horizontal,
         Alignment::center(),
         1,
         30,
         [](int i) {
             if (i % 3 == 0) return View(Color::black).frame({.height = 8.0 + i % 4}).padding(1);
             if (i % 3 == 1) {
                 return View(Text::verbatim("Levels cleared " + std::to_string(i)))
                     .frame({.width = 30})
                     .background(Color::white)
                     .padding(Edges::horizontal, 2);
             }
             return box(6, 10).frame(FlexibleFrameModifier{.maxWidth = 12}).clipped();
         },
         {1200, 80}},
        {"lengths fixed down the stack or only across it",
         StackAxis::vertical,
         Alignment::center(),
         std::nullopt,
         30,
         [](int i) {
             if (i % 3 == 0) return View(Color::black).frame({.width = 20.0 + i % 4});
             if (i % 3 == 1) return View(Text::verbatim("Row " + std::to_string(i))).frame({.height = 9});
             return View(Text::verbatim("Wide row " + std::to_string(i))).padding(2).overlay(Color::white);
         },
         {120, 600}},
        {"rows that are long lists themselves",
         StackAxis::vertical,
         Alignment::center(),
         0,
         30,
         [](int i) {
             std::vector<int> cells(20);
             for (int j = 0; j < 20; ++j) cells[static_cast<std::size_t>(j)] = 20 * i + j;
             return HStack(ForEach(
                               cells, [](int j) { return std::to_string(j); },
                               [](int j) { return Text::verbatim(std::to_string(j)); }))
                 .frame({.height = 20});
         },
         {200, 100}},
    };
    for (const Case& c : cases) {
        std::size_t skipped = 0;
        std::vector<int> indices(static_cast<std::size_t>(c.count));
        for (int i = 0; i < c.count; ++i) indices[static_cast<std::size_t>(i)] = i;
        std::vector<View> written;
        for (int i : indices) written.push_back(c.element(i));
        // Framed, so that what lies outside the frame is skipped.
        const FrameModifier frame{.width = c.size.width, .height = c.size.height};
        const View long_ =
            detail::makeStack(c.axis, c.alignment, c.spacing,
                              {ForEach(
                                  indices, [](int i) { return std::to_string(i); }, c.element)})
                .frame(frame);
        const View plain = detail::makeStack(c.axis, c.alignment, c.spacing, written).frame(frame);
        for (const EnvironmentValues& env : {EnvironmentValues{}, rightToLeft()}) {
            const LayoutResult a = lay(long_, c.size.width, c.size.height, env);
            EXPECT_GT(lastLayoutKeptOnThisThread().deferred, 0u) << c.name;
            const LayoutResult b = lay(plain, c.size.width, c.size.height, env);
            expectSameLayout(a, b, c.name);
            skipped += a.records.skipped.size();
        }
        // The strip and the rows of lists reach far outside their frames.
        const std::string name = c.name;
        if (name == "centred strip wider than its frame" || name == "rows that are long lists themselves") {
            EXPECT_GT(skipped, 0u) << c.name;
        }
    }
}

// A list long enough to be measured a part at a time lays out the same whether the parts are measured
// in turn, last first, side by side on threads, or in turn again when the runner declines: the same dump,
// texts, skipped content and stand-ins.
TEST(Layout, AListMeasuredInPartsLaysOutAsInTurn) {
    using Jobs = std::function<bool(std::size_t, const std::function<void(std::size_t)>&)>;
    std::atomic<int> batches{0};
    const Jobs lastFirst = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
        ++batches;
        for (std::size_t i = count; i-- > 0;) job(i);
        return true;
    };
    // No thread free to help: nothing is run, and the list is measured in turn.
    const Jobs declined = [&](std::size_t, const std::function<void(std::size_t)>&) {
        ++batches;
        return false;
    };
    const Jobs onThreads = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
        ++batches;
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < 3; ++t) {
            workers.emplace_back([&] {
                for (std::size_t i = next++; i < count; i = next++) job(i);
            });
        }
        for (std::thread& w : workers) w.join();
        return true;
    };
    const auto cell = [](int i) {
        std::vector<View> parts;
        if (i % 3 != 0) parts.push_back(View(Rectangle()).frame({.width = 1}));
        parts.push_back(HStack({.spacing = 4}, box(19, 19),
                               VStack({.alignment = HorizontalAlignment::leading, .spacing = 1},
                                      Text::verbatim(i % 2 ? "Island Quest" : "Skiing Race"),
                                      Text::verbatim(std::to_string(i) + "/40 wins").font(Font::system(10)))
                                   .lineLimit(1)
                                   .minimumScaleFactor(0.74)
                                   .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                               Text::verbatim("0:" + std::to_string(10 + i)).frame({.width = 46})));
        return ForEach(
            parts, [](const View&) { return std::string("part"); }, [](const View& v) { return v; });
    };
    const auto listOfLists = [](int i) {
        std::vector<int> cells(20);
        for (int j = 0; j < 20; ++j) cells[static_cast<std::size_t>(j)] = 20 * i + j;
        return View(HStack(ForEach(
                               cells, [](int j) { return std::to_string(j); },
                               [](int j) { return Text::verbatim(std::to_string(j % 10)); }))
                        .frame({.height = 20}));
    };
    struct Case {
        const char* name;
        StackAxis axis;
        int count;
        std::function<View(int)> element;
        Size size;
    };
    const Case cases[] = {
        {"centred strip of cells", StackAxis::horizontal, 300, cell, {355, 45}},
        {"rows that are long lists themselves", StackAxis::vertical, 260, listOfLists, {200, 100}},
    };
    for (const Case& c : cases) {
        std::vector<int> indices(static_cast<std::size_t>(c.count));
        for (int i = 0; i < c.count; ++i) indices[static_cast<std::size_t>(i)] = i;
        const View list = detail::makeStack(c.axis, Alignment::center(), 0,
                                            {ForEach(
                                                indices, [](int i) { return std::to_string(i); }, c.element)})
                              .frame({.width = c.size.width, .height = c.size.height});
        const ProposedSize offer = ProposedSize::exactly(c.size);
        for (const EnvironmentValues& env : {EnvironmentValues{}, rightToLeft()}) {
            const LayoutResult inTurn = layoutView(list, offer, env);
            const LayoutKept keptInTurn = lastLayoutKeptOnThisThread();
            for (const Jobs& jobs : {lastFirst, declined, onThreads}) {
                LayoutContext context = LayoutContext::standard();
                context.runJobs = jobs;
                const int before = batches;
                const LayoutResult parts = layoutView(list, offer, env, context);
                EXPECT_GT(batches, before) << c.name;
                EXPECT_EQ(lastLayoutKeptOnThisThread().deferred, keptInTurn.deferred) << c.name;
                expectSameLayout(parts, inTurn, c.name);
            }
        }
    }
}

// A rotation may turn anything into view, so nothing under one is skipped.
TEST(Layout, NothingUnderARotationIsSkipped) {
    std::vector<int> rows(40);
    for (int i = 0; i < 40; ++i) rows[static_cast<std::size_t>(i)] = i;
    const View column = VStack({.spacing = 0}, ForEach(
                                                   rows, [](int i) { return std::to_string(i); },
                                                   [](int) { return box(200, 20); }))
                            .rotationEffect(0.5)
                            .frame({.width = 200, .height = 100});
    const LayoutResult r = lay(column, 200, 100);
    EXPECT_TRUE(r.records.skipped.empty());
}

TEST(Layout, NegativeFrameIsEmpty) {
    expectFrame(lay(View(Color::black).frame({.width = -5, .height = 10}), 100, 100).root, {{0, 0}, {0, 10}});
}

TEST(Layout, SameTreeSameDump) {
    const View view = HStack({.alignment = VerticalAlignment::firstTextBaseline},
                             Text::verbatim("12:34").font(Font::system(20, Font::Weight::bold)), Spacer(),
                             Image::systemName("star.fill"));
    EXPECT_EQ(dumpLayout(lay(view, 200, 50).root), dumpLayout(lay(view, 200, 50).root));
}

}  // namespace
}  // namespace ui
