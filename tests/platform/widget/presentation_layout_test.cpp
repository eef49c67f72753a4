#include "platform/widget/presentation_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../../support/golden.hpp"
#include "../../support/png_golden.hpp"
#include "platform/ui/layout/layout_dump.hpp"
#include "platform/ui/ui.hpp"

namespace widget {
namespace {

using ui::Color;
using ui::View;

View box(double width, double height, Color color = Color::white) {
    return View(color).frame({.width = width, .height = height});
}

void expectRect(const ui::Rect& actual, ui::Rect expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 0.005);
    EXPECT_NEAR(actual.minY(), expected.minY(), 0.005);
    EXPECT_NEAR(actual.size.width, expected.size.width, 0.005);
    EXPECT_NEAR(actual.size.height, expected.size.height, 0.005);
}

// The first node, depth first, whose frame has that size: the content's own frame inside the chrome.
const ui::LayoutNode* findSized(const ui::LayoutNode& node, ui::Size size) {
    if (std::abs(node.frame.size.width - size.width) < 1e-6 &&
        std::abs(node.frame.size.height - size.height) < 1e-6 && node.kind == ui::LayoutKind::color) {
        return &node;
    }
    for (const ui::LayoutNode& child : node.children) {
        if (const ui::LayoutNode* found = findSized(child, size)) return found;
    }
    return nullptr;
}

// The figures of the guidelines, to their two decimals.
TEST(DeviceProfile, SizesOfTheGuidelines) {
    struct Row {
        const char* name;
        double screenWidth, screenHeight, width, slot, pill;
    };
    for (const Row& row :
         {Row{"iphone-6.1", 393, 852, 371, 52.33, 230}, Row{"iphone-6.7", 430, 932, 408, 62.33, 250}}) {
        const DeviceProfile* p = DeviceProfile::named(row.name);
        ASSERT_NE(p, nullptr) << row.name;
        EXPECT_EQ(p->screen, (ui::Size{row.screenWidth, row.screenHeight}));
        EXPECT_EQ(p->lockScreenWidth, row.width);
        EXPECT_EQ(p->expandedWidth, row.width);
        EXPECT_NEAR(p->compactSlot.width, row.slot, 0.005);
        EXPECT_NEAR(p->compactSlot.height, 36.67, 0.005);
        EXPECT_NEAR(p->minimalMinWidth, 36.67, 0.005);
        EXPECT_EQ(p->minimalMaxWidth, 45);
        EXPECT_EQ(p->minHeight, 84);
        EXPECT_EQ(p->maxHeight, 160);
        EXPECT_EQ(p->compactIslandWidth, row.pill);
        EXPECT_EQ(p->islandCornerRadius, 44);
        // Both pills leave the same camera: 230 - 2 * 52.33 = 250 - 2 * 62.33 = 125.33.
        EXPECT_NEAR(p->cameraGap(), 125.33, 0.005);
    }
    EXPECT_EQ(DeviceProfile::named("ipad"), nullptr);
}

Presentation presentation(View lockScreen, View leading, View trailing, View minimal,
                          std::vector<DynamicIslandExpandedRegion> expanded) {
    Presentation p;
    p.lockScreen = lockScreenPresentation(lockScreen.activityBackgroundTint(Color::rgb255(22, 67, 152))
                                              .widgetURL(foundation::URL::fromString("x://card")));
    p.dynamicIsland =
        DynamicIslandPresentation{std::move(expanded), std::move(leading), std::move(trailing),
                                  std::move(minimal), foundation::URL::fromString("x://island")};
    return p;
}

// Height from the content between 84 and 160, the width the device's.
TEST(PresentationLayout, LockScreenHeightFromTheContent) {
    const DeviceProfile& device = DeviceProfile::iphone61();
    for (auto [content, expected] : {std::pair{20.0, 84.0}, {100.0, 100.0}, {300.0, 160.0}}) {
        const Presentation p = presentation(box(50, content), View(), View(), View(), {});
        const auto layout = layoutPresentation(p, PresentationKind::lockScreen, device, {});
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->size, (ui::Size{371, expected}));
        expectRect(layout->root.frame, {{0, 0}, {371, expected}});
        EXPECT_EQ(layout->backgroundTint, Color::rgb255(22, 67, 152));
        ASSERT_TRUE(layout->url);
        EXPECT_EQ(layout->url->absoluteString(), "x://card");
    }
    Presentation none;
    EXPECT_FALSE(layoutPresentation(none, PresentationKind::lockScreen, device, {}));
}

// A 21-point square centred in the 52.33 x 36.67 leading slot: ((52.33 - 21) / 2, (36.67 - 21) / 2);
// the trailing slot starts after the leading one and the camera: 230 - 52.33 = 177.67.
TEST(PresentationLayoutGolden, CompactPill) {
    const DeviceProfile& device = DeviceProfile::iphone61();
    const double slot = 157.0 / 3;
    const double height = 110.0 / 3;
    const Presentation p =
        presentation(View(), box(21, 21, Color::rgb255(255, 229, 160)), box(45, 14), View(), {});
    const PresentationLayout layout = layoutIsland(p.dynamicIsland, PresentationKind::compact, device, {});
    EXPECT_EQ(layout.size, (ui::Size{230, height}));
    const ui::LayoutNode* leading = findSized(layout.root, {21, 21});
    ASSERT_NE(leading, nullptr);
    expectRect(leading->frame, {{(slot - 21) / 2, (height - 21) / 2}, {21, 21}});
    const ui::LayoutNode* trailing = findSized(layout.root, {45, 14});
    ASSERT_NE(trailing, nullptr);
    expectRect(trailing->frame, {{230 - slot + (slot - 45) / 2, (height - 14) / 2}, {45, 14}});
    EXPECT_EQ(layout.url->absoluteString(), "x://island");

    const ui::RenderedImage image = renderPng(layout, 2);
    ASSERT_EQ(image.error, "");
    EXPECT_EQ(image.raster.width, 460);
    // The pill is black between the slots, where the camera is, and clear beyond its round ends.
    EXPECT_EQ(image.raster.rgba(230, 36), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(image.raster.rgba(0, 0)[3], 0);
    velmoria::testing::expectPngGolden("layout/compact_pill@2x.png", image.png, image.raster);
    velmoria::testing::expectGolden("layout/compact_pill.txt", ui::dumpLayout(layout.root));
}

// The minimal presentation is as wide as its content, between 36.67 and 45.
TEST(PresentationLayout, MinimalWidthBetweenBounds) {
    const DeviceProfile& device = DeviceProfile::iphone67();
    for (auto [content, expected] : {std::pair{28.0, 110.0 / 3}, {40.0, 40.0}, {60.0, 45.0}}) {
        const Presentation p = presentation(View(), View(), View(), box(content, 20), {});
        const PresentationLayout layout =
            layoutIsland(p.dynamicIsland, PresentationKind::minimal, device, {});
        EXPECT_NEAR(layout.size.width, expected, 1e-9) << content;
        EXPECT_NEAR(layout.size.height, 110.0 / 3, 1e-9);
    }
}

// Expanded, 371 wide: 14 of margin; leading at the top left, trailing at the top right beside the camera,
// the bottom region a row below (14 + 30 + 6 = 50), the island 14 + 30 + 6 + 40 + 14 = 104 high.
TEST(PresentationLayoutGolden, ExpandedRegions) {
    const DeviceProfile& device = DeviceProfile::iphone61();
    using Position = DynamicIslandExpandedRegionPosition;
    const Presentation p = presentation(View(), View(), View(), View(),
                                        {{Position::leading, box(24, 24, Color::rgb255(255, 0, 0))},
                                         {Position::trailing, box(80, 30, Color::rgb255(0, 255, 0))},
                                         {Position::bottom, box(200, 40, Color::rgb255(0, 0, 255))}});
    const PresentationLayout layout = layoutIsland(p.dynamicIsland, PresentationKind::expanded, device, {});
    EXPECT_EQ(layout.size, (ui::Size{371, 104}));
    expectRect(findSized(layout.root, {24, 24})->frame, {{14, 14}, {24, 24}});
    expectRect(findSized(layout.root, {80, 30})->frame, {{371 - 14 - 80, 14}, {80, 30}});
    expectRect(findSized(layout.root, {200, 40})->frame, {{(371 - 200) / 2.0, 50}, {200, 40}});
    velmoria::testing::expectGolden("layout/expanded_regions.txt", ui::dumpLayout(layout.root));

    // Nothing in the regions: the least height.
    const Presentation empty = presentation(View(), View(), View(), View(), {});
    EXPECT_EQ(layoutIsland(empty.dynamicIsland, PresentationKind::expanded, device, {}).size,
              (ui::Size{371, 84}));
}

// The island is always dark: its texts start white unless they set a colour; the lock screen keeps
// the device's default.
TEST(PresentationLayout, IslandTextsStartWhite) {
    const Presentation p =
        presentation(ui::Text::verbatim("card"), ui::Text::verbatim("12/40"), View(), View(), {});
    const PresentationLayout island =
        layoutIsland(p.dynamicIsland, PresentationKind::compactLeading, DeviceProfile::iphone61(), {});
    ASSERT_EQ(island.records.texts.size(), 1u);
    EXPECT_EQ(island.records.texts[0].style, ui::ShapeStyle(Color::white));
    const auto lock = layoutPresentation(p, PresentationKind::lockScreen, DeviceProfile::iphone61(), {});
    ASSERT_EQ(lock->records.texts.size(), 1u);
    EXPECT_EQ(lock->records.texts[0].style, ui::ShapeStyle(Color::black));
}

TEST(PresentationLayout, RendersInOneCall) {
    const Presentation p = presentation(box(200, 120), box(21, 21), box(45, 14), box(30, 30), {});
    const auto png = renderPresentation(p, PresentationKind::lockScreen, DeviceProfile::iphone61(), {}, 2);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->error, "");
    EXPECT_EQ(png->image.substr(0, 4), "\x89PNG");
    EXPECT_EQ(png->layout.size, (ui::Size{371, 120}));
    const auto svg =
        renderPresentation(p, PresentationKind::minimal, DeviceProfile::iphone61(), {}, 1, ImageFormat::svg);
    ASSERT_TRUE(svg);
    EXPECT_NE(svg->image.find("<svg"), std::string::npos);
    EXPECT_FALSE(
        renderPresentation(Presentation{}, PresentationKind::lockScreen, DeviceProfile::iphone61(), {}, 1));
}

TEST(PresentationLayout, EveryKindRendersTheSameBytesTwice) {
    const Presentation p =
        presentation(box(200, 120, Color::rgb255(40, 124, 212)), box(21, 21), box(45, 14), box(30, 30),
                     {{DynamicIslandExpandedRegionPosition::bottom, box(100, 30)}});
    for (PresentationKind kind : allPresentationKinds()) {
        EXPECT_EQ(presentationKind(toString(kind)), kind);
        const auto a = layoutPresentation(p, kind, DeviceProfile::iphone67(), {});
        const auto b = layoutPresentation(p, kind, DeviceProfile::iphone67(), {});
        ASSERT_TRUE(a && b) << toString(kind);
        const ui::RenderedImage first = renderPng(*a, 3);
        ASSERT_EQ(first.error, "") << toString(kind);
        EXPECT_EQ(first.raster.width, static_cast<int>(std::ceil(a->size.width * 3 - 1e-9)))
            << toString(kind);
        EXPECT_EQ(first.png, renderPng(*b, 3).png) << toString(kind);
    }
}

// The minimal presentation is a circle of radius 36.67 / 2. A 30-point square centred in it reaches
// 15 * sqrt(2) = 21.21 from the centre at its corners: 2.88 past the curve. A 20-point square (corners
// at 14.14) and a 30-point circle stay inside; a colour filling the slot runs into every corner and
// takes the island's shape.
TEST(CutOffContent, RoundedClipCutsCornersUnlessTheElementFillsThem) {
    const DeviceProfile& device = DeviceProfile::iphone61();
    const double radius = 55.0 / 3;
    struct Case {
        const char* name;
        View view;
        double points;  // 0: not cut
    };
    const Case cases[] = {
        {"square 30", box(30, 30), 15 * std::sqrt(2.0) - radius},
        {"square 20", box(20, 20), 0},
        {"circle 30", View(ui::Circle()).frame({.width = 30, .height = 30}), 0},
        {"fills the slot", View(Color::white), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Presentation p = presentation(View(), View(), View(), c.view, {});
        const PresentationLayout layout =
            layoutIsland(p.dynamicIsland, PresentationKind::minimal, device, {});
        if (c.points == 0) {
            EXPECT_TRUE(layout.cutOff.empty());
            continue;
        }
        ASSERT_EQ(layout.cutOff.size(), 1u);
        EXPECT_EQ(layout.cutOff[0].edge, "top-left corner");
        EXPECT_EQ(layout.cutOff[0].elements, 1u);
        EXPECT_EQ(layout.cutOff[0].whollyOutside, 0u);
        EXPECT_NEAR(layout.cutOff[0].points, c.points, 0.05);
        // The one element's own frame, centred in the 2 * radius slot.
        const double inset = radius - 15;
        expectRect(layout.cutOff[0].bounds, {{inset, inset}, {30, 30}});
    }
}

struct Column {
    static constexpr std::string_view name = "Column";
    View body() const {
        std::vector<View> rows{ui::Text::verbatim("Top").frame({.width = 300, .height = 20})};
        for (int i = 0; i < 8; ++i) rows.push_back(box(300, 20));
        rows.push_back(ui::Text::verbatim("Bottom").frame({.width = 300, .height = 20}));
        return ui::VStack({.spacing = 0}, ui::ForEach(
                                              rows, [](const View&) { return std::string(); },
                                              [](const View& v) { return v; }));
    }
};

// Ten 20-point rows (200) in a lock screen of at most 160, centred: the first row lies in [-20, 0] and
// the last in [160, 180], each wholly outside; the texts in them, h high and centred in their rows, are
// 10 + h / 2 past the edges. Neither is listed among the drawn texts.
TEST(CutOffContent, RowsOutsideTheHeightLimit) {
    const Presentation p = presentation(View(Column{}), View(), View(), View(), {});
    const auto layout = layoutPresentation(p, PresentationKind::lockScreen, DeviceProfile::iphone61(), {});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->size.height, 160);
    ui::TextStyle style;
    const double h = ui::LayoutContext::standard().textEngine->measure("Top", style).size.height;
    ASSERT_EQ(layout->cutOff.size(), 2u);
    const struct {
        const char* edge;
        const char* text;
    } expected[] = {{"top", "Top"}, {"bottom", "Bottom"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const CutOffContent& c = layout->cutOff[i];
        EXPECT_EQ(c.path, "Column");
        EXPECT_EQ(c.edge, expected[i].edge);
        EXPECT_EQ(c.texts, std::vector<std::string>{expected[i].text});
        EXPECT_EQ(c.elements, 1u);
        EXPECT_EQ(c.whollyOutside, 1u);
        EXPECT_NEAR(c.points, 10 + h / 2, 0.01);
    }
    EXPECT_TRUE(layout->records.texts.empty());
}

struct LongList {
    static constexpr std::string_view name = "LongList";
    View body() const {
        std::vector<int> items(900);
        for (int i = 0; i < 900; ++i) items[static_cast<std::size_t>(i)] = i;
        return ui::VStack({.spacing = 0},
                          ui::ForEach(
                              items, [](int i) { return std::to_string(i); },
                              [](int i) { return View(ui::Text::verbatim("Item " + std::to_string(i))); }));
    }
};

// 900 rows in the expanded island's bottom region: the few that fit are drawn, the rest make one entry
// with their count; the ones wholly outside are not among the drawn texts.
TEST(CutOffContent, ManyCutOffTogetherMakeOneEntry) {
    using Position = DynamicIslandExpandedRegionPosition;
    const Presentation p =
        presentation(View(), View(), View(), View(), {{Position::bottom, View(LongList{})}});
    const PresentationLayout layout =
        layoutIsland(p.dynamicIsland, PresentationKind::expanded, DeviceProfile::iphone61(), {});
    EXPECT_EQ(layout.size.height, 160);
    ASSERT_EQ(layout.cutOff.size(), 1u);
    const CutOffContent& c = layout.cutOff[0];
    EXPECT_EQ(c.path, "LongList");
    EXPECT_EQ(c.edge, "bottom");
    const std::size_t drawn = layout.records.texts.size();
    ASSERT_GT(drawn, 2u);
    ASSERT_LT(drawn, 10u);
    EXPECT_EQ(c.whollyOutside, 900 - drawn);
    EXPECT_GE(c.elements, c.whollyOutside);
    EXPECT_LE(c.elements, c.whollyOutside + 1);
    EXPECT_EQ(c.texts.size(), c.elements);
    EXPECT_EQ(c.texts.back(), "Item 899");
    for (const auto& t : layout.records.texts) EXPECT_LT(t.frame.minY(), 160);
}
}  // namespace
}  // namespace widget
