// A card with very many secondary items: only a few cells of the strip can be seen, and the cost of
// what cannot be seen is what this measures.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "model/activity_item.hpp"
#include "platform/ui/layout/layout_engine.hpp"
#include "platform/ui/render/paint_tree.hpp"
#include "platform/ui/ui.hpp"
#include "surfaces/activity_card.hpp"

namespace {

using namespace ui;
using velmoria::VelmoriaActivityItem;
using velmoria::VelmoriaActivityKind;

constexpr std::int64_t kNow = 1797500000;

std::vector<VelmoriaActivityItem> others(std::int64_t count) {
    std::vector<VelmoriaActivityItem> items;
    for (std::int64_t i = 0; i < count; ++i) {
        items.push_back(VelmoriaActivityItem{
            i % 2 == 0 ? VelmoriaActivityKind::islandQuest : VelmoriaActivityKind::skiingRace, 100 + i,
            kNow + 4000 + 60 * i, i % 50, 50, std::nullopt, std::nullopt});
    }
    return items;
}

// Lay out the card at the lock screen's width with the given number of others, and draw it at 1x.
void BM_CardWithOthers(benchmark::State& state) {
    const VelmoriaActivityItem race{
        VelmoriaActivityKind::skiingRace, 2, kNow + 3935, 3, 10, std::nullopt, std::nullopt};
    const std::vector<VelmoriaActivityItem> rest = others(state.range(0));
    const EnvironmentValues env =
        EnvironmentValues::device(foundation::Locale::enUS(), foundation::TimeZone::utc(),
                                  foundation::Date::fromSeconds(kNow), nullptr);
    for (auto _ : state) {
        const LayoutResult result =
            layoutView(View(velmoria::ActivityCard{race, rest}).frame({.width = 371, .height = 156}),
                       ProposedSize::exactly({371, 156}), env);
        RenderedImage image = renderPng(result.root, 1);
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CardWithOthers)->Arg(2)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
