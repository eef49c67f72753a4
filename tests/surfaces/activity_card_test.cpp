#include "surfaces/activity_card.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/items.hpp"
#include "../support/tree.hpp"
#include "pieces/countdown.hpp"
#include "pieces/progress_chips.hpp"
#include "platform/foundation/platform.hpp"
#include "platform/foundation/timer_text.hpp"
#include "secondary/secondary_activity_stack.hpp"
#include "surfaces/countdown_width.hpp"
#include "surfaces/hero.hpp"
#include "surfaces/kind_presentation.hpp"

namespace velmoria {
namespace {

using namespace fixtures;

constexpr std::int64_t kNow = 1797580800;
constexpr std::int64_t kHourAndMore = kNow + 3909;
constexpr std::int64_t kUnderAnHour = kNow + 3599;

// The card reads the clock for the countdown's width.
struct AtNow {
    foundation::Platform platform{.bundle = {},
                                  .appGroups = {},
                                  .clock = foundation::Clock::fixed(foundation::Date::fromSeconds(kNow))};
    foundation::PlatformScope scope{platform};
};

struct CardParts {
    ui::View hero;   // with its frame
    ui::View strip;  // empty without others
};

CardParts parts(const ui::View& card) {
    const ui::PeeledView body = ui::peel(testing::bodyOf(card, "ActivityCard"));
    const auto* stack = body.base.as<ui::StackNode>();
    CardParts out{stack->children.at(0), {}};
    if (stack->children.size() > 1) out.strip = stack->children[1];
    return out;
}

double frameHeight(const ui::View& view) {
    const auto* frame = testing::outermost<ui::FrameModifier>(view);
    return frame && frame->height ? *frame->height : -1;
}

const VelmoriaActivityItem race = item(skiing, 12, kHourAndMore, 3, 10);
const VelmoriaActivityItem quest = item(island, 5, kHourAndMore, 4, 7);
const VelmoriaActivityItem ranking = monthlyItem(202612, kHourAndMore + 900000);

TEST(ActivityCard, TradesHeroHeightForStripHeight) {
    const struct {
        const char* name;
        VelmoriaActivityItem main;
        std::vector<VelmoriaActivityItem> others;
        double strip;
        const char* hero;
        double heroHeight;
    } cases[] = {
        {"alone", race, {}, 0, "Hero", 156},
        {"otherEvent", race, {quest}, 45, "Hero", 111},
        {"monthlyOnly", race, {ranking}, 48, "Hero", 108},
        {"twoMonthly", race, {ranking, ranking}, 48, "Hero", 108},
        {"eventAndMonthly", quest, {race, ranking}, 81, "Hero", 75},
        {"monthlyMain", ranking, {}, 0, "MonthlyRankingHero", 156},
        {"monthlyMainOverAStrip", ranking, {race}, 45, "MonthlyRankingHero", 111},
        {"construction", constructionItem(3, kHourAndMore), {}, 0, "ConstructionHero", 156},
        // The card does not rely on selection keeping a construction hero alone.
        {"constructionOverAStrip",
         constructionItem(3, kHourAndMore),
         {race, ranking},
         81,
         "ConstructionHero",
         156},
        {"constructionWithoutPayload",
         item(VelmoriaActivityKind::earlyConstruction, 3, kHourAndMore),
         {},
         0,
         "Hero",
         156},
        {"monthlyWithoutPayload",
         item(VelmoriaActivityKind::monthlyRanking, 1, kHourAndMore),
         {quest},
         45,
         "Hero",
         111},
    };
    const AtNow now;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ActivityCard card{c.main, c.others};
        EXPECT_EQ(card.secondaryHeight(), c.strip);
        const CardParts p = parts(card);
        EXPECT_EQ(frameHeight(p.hero), c.heroHeight);
        EXPECT_TRUE(ui::findComponent(p.hero, c.hero));
        if (c.others.empty()) {
            EXPECT_TRUE(p.strip.isEmpty());
            continue;
        }
        EXPECT_EQ(frameHeight(p.strip), c.strip);
        const auto stack = ui::findComponent(p.strip, "SecondaryActivityStack");
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->component<SecondaryActivityStack>()->items, c.others);
        EXPECT_FALSE(stack->component<SecondaryActivityStack>()->island);
        // The strip is tinted by the main item's kind, not by what it lists.
        const auto* tint = testing::outermost<ui::ShapeBackgroundModifier>(p.strip);
        ASSERT_NE(tint, nullptr);
        EXPECT_TRUE(tint->fillsBounds);
        EXPECT_EQ(tint->style, ui::ShapeStyle(tintColor(c.main.kind).withOpacity(0.48)));
    }
}

TEST(ActivityCard, IsWhiteLeftToRightOnTheKindsGradient) {
    const AtNow now;
    const ui::View card = ActivityCard{quest, {race}};
    const ui::View body = testing::bodyOf(card, "ActivityCard");
    const ui::PeeledView peeled = ui::peel(body);
    ASSERT_EQ(peeled.modifiers.size(), 4u);
    EXPECT_EQ(*peeled.modifiers[0]->as<ui::FlexibleFrameModifier>(),
              (ui::FlexibleFrameModifier{.maxWidth = ui::infinity, .alignment = ui::Alignment::center()}));
    EXPECT_EQ(peeled.modifiers[1]->as<ui::ForegroundStyleModifier>()->style,
              ui::ShapeStyle(ui::Color::white));
    EXPECT_EQ(peeled.modifiers[2]->as<ui::LayoutDirectionModifier>()->layoutDirection,
              ui::LayoutDirection::leftToRight);
    const auto* background = peeled.modifiers[3]->as<ui::BackgroundModifier>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->content.as<ui::LinearGradientNode>()->gradient,
              ui::LinearGradient({ui::Color::rgb255(12, 76, 84), ui::Color::rgb255(19, 155, 140)},
                                 ui::UnitPoint::bottomLeading(), ui::UnitPoint::topTrailing()));
}

TEST(CountdownWidth, OneHourIsTheThreshold) {
    const struct {
        bool combined;
        bool dense;
        double hour;
        double less;
    } cases[] = {
        {false, true, 112, 85}, {true, true, 112, 85}, {true, false, 135, 103}, {false, false, 165, 130}};
    for (const auto& c : cases) {
        EXPECT_EQ(countdownWidth(c.combined, c.dense, 3600), c.hour);
        EXPECT_EQ(countdownWidth(c.combined, c.dense, 86400), c.hour);
        EXPECT_EQ(countdownWidth(c.combined, c.dense, 3599), c.less);
        // The timer rounds up: 3599 and a fraction already reads 1:00:00.
        EXPECT_EQ(countdownWidth(c.combined, c.dense, 3599.001), c.hour);
        EXPECT_EQ(countdownWidth(c.combined, c.dense, 3599.999), c.hour);
        EXPECT_EQ(countdownWidth(c.combined, c.dense, -5), c.less);
    }
}

// The width follows what the timer shows: the wide width exactly when the countdown reads hours.
TEST(CountdownWidth, FollowsWhatTheTimerShows) {
    const foundation::Date end{1'000'000};
    for (double left :
         {3598.0, 3598.5, 3599.0, 3599.0001, 3599.5, 3599.9999, 3600.0, 3600.5, 7199.5, 0.5, 59.5}) {
        const std::string shown = foundation::timerText(
            foundation::Date{0}, end, foundation::Date{end.secondsSince1970 - left}, true, true);
        const bool hours = std::count(shown.begin(), shown.end(), ':') == 2;
        EXPECT_EQ(countdownWidth(false, false, left), hours ? 165 : 130) << left << " shows " << shown;
        EXPECT_EQ(countdownWidth(true, true, left), hours ? 112 : 85) << left << " shows " << shown;
    }
}

TEST(Hero, TightensWithTheStrip) {
    const struct {
        const char* name;
        std::vector<VelmoriaActivityItem> others;
        bool combined;
        bool dense;
        double title;
        double icon;
        double spacing;
        double top;
        double countdown;
        double wide;
        double narrow;
    } cases[] = {
        {"alone", {}, false, false, 17, 30, 8, 12, 40, 165, 130},
        {"otherEvent", {quest}, true, false, 15, 25, 6, 9, 33, 135, 103},
        {"monthlyOnly", {ranking}, true, false, 15, 25, 6, 9, 33, 135, 103},
        {"eventAndMonthly", {quest, ranking}, true, true, 13, 19, 2, 5, 24, 112, 85},
    };
    const AtNow now;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::int64_t end : {kHourAndMore, kUnderAnHour}) {
            VelmoriaActivityItem main = race;
            main.endsAt = end;
            const ui::View card = ActivityCard{main, c.others};
            const auto hero = ui::findComponent(card, "Hero");
            ASSERT_TRUE(hero);
            EXPECT_EQ(hero->component<Hero>()->combined, c.combined);
            EXPECT_EQ(hero->component<Hero>()->dense, c.dense);
            const auto title = ui::findText(hero->view, "Skiing Race");
            ASSERT_TRUE(title);
            EXPECT_EQ(title->font, ui::Font::system(c.title, ui::Font::Weight::bold));
            EXPECT_EQ(title->lineLimit, 1);
            const auto frames = testing::modifiersIn<ui::FrameModifier>(hero->node->body);
            EXPECT_EQ(frames.at(0), (ui::FrameModifier{.width = c.icon, .height = c.icon}));
            const auto paddings = testing::modifiersIn<ui::PaddingModifier>(hero->node->body);
            EXPECT_EQ(paddings.at(0).edges, ui::Edges::top);
            EXPECT_EQ(paddings.at(0).length, c.top);
            EXPECT_EQ(paddings.at(1).edges, ui::Edges::leading);
            EXPECT_EQ(paddings.at(1).length, 14);
            const Countdown* countdown = ui::findComponent(card, "Countdown")->component<Countdown>();
            EXPECT_EQ(countdown->size, c.countdown);
            EXPECT_EQ(countdown->width, end == kHourAndMore ? c.wide : c.narrow);
            EXPECT_EQ(countdown->alignment, ui::Alignment::leading());
            EXPECT_EQ(ui::findComponent(card, "ProgressChips")->component<ProgressChips>()->dense, c.dense);
        }
    }
}

TEST(Hero, LabelAboveTheCountdownAloneBesideItWithAStrip) {
    const AtNow now;
    const auto order = [](const ui::View& card) {
        std::vector<std::string> out;
        for (const auto& text : ui::findTexts(card, {})) {
            if (text.string == "Time remaining") {
                out.push_back("label");
                EXPECT_EQ(text.font, ui::Font::system(11, ui::Font::Weight::semibold));
                EXPECT_EQ(text.foregroundStyle, ui::ShapeStyle(ui::Color::white.withOpacity(0.88)));
            } else if (std::get_if<ui::TimerText>(&text.node->content) && out.size() < 2) {
                out.push_back("timer");
            }
        }
        return out;
    };
    EXPECT_EQ(order(ActivityCard{race, {}}), (std::vector<std::string>{"label", "timer"}));
    EXPECT_EQ(order(ActivityCard{race, {quest}}), (std::vector<std::string>{"timer", "label"}));
}

TEST(HeroArtwork, TheIslandFitsWholeTheOthersFillAndFadeIn) {
    const AtNow now;
    const ui::InspectOptions size{.geometrySize = ui::Size{371, 111}};
    const ui::View questCard = ActivityCard{quest, {race}};
    const auto questArt = ui::findComponent(questCard, "HeroArtwork", {}, size);
    ASSERT_TRUE(questArt);
    const auto questImages = testing::imagesIn(questArt->view);
    EXPECT_EQ(questImages.at(0).image.name, "IslandQuestArt");
    EXPECT_EQ(testing::modifiersIn<ui::AspectRatioModifier>(questArt->node->body).at(0).contentMode,
              ui::ContentMode::fit);
    EXPECT_EQ(testing::modifiersIn<ui::FrameModifier>(questArt->node->body).at(0),
              (ui::FrameModifier{
                  .width = 371 * 0.55, .height = 111, .alignment = ui::Alignment::bottomTrailing()}));
    EXPECT_TRUE(testing::modifiersIn<ui::MaskModifier>(questArt->node->body).empty());

    const ui::View raceCard = ActivityCard{race, {}};
    const auto raceArt = ui::findComponent(raceCard, "HeroArtwork", {}, size);
    ASSERT_TRUE(raceArt);
    EXPECT_EQ(testing::imagesIn(raceArt->view).at(0).image.name, "SkiingRaceArt");
    EXPECT_EQ(testing::modifiersIn<ui::AspectRatioModifier>(raceArt->node->body).at(0).contentMode,
              ui::ContentMode::fill);
    EXPECT_EQ(testing::modifiersIn<ui::FrameModifier>(raceArt->node->body).at(0),
              (ui::FrameModifier{.width = 371 * 0.6, .height = 111}));
    const auto masks = testing::modifiersIn<ui::MaskModifier>(raceArt->node->body);
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0].mask.as<ui::LinearGradientNode>()->gradient,
              ui::LinearGradient({{ui::Color::clear, 0}, {ui::Color::black, 0.47}}, ui::UnitPoint::leading(),
                                 ui::UnitPoint::trailing()));
    // The artwork is decoration: only the title, chip and countdown are read.
    EXPECT_EQ(testing::imagesIn(raceCard, {}, size).size(), 2u);
    EXPECT_EQ(testing::labels(raceCard, {}, size).at(0), "Skiing Race");
}

}  // namespace
}  // namespace velmoria
