// A card with very many secondary items: only a few cells of the strip can be seen, and the cost of
// what cannot be seen is what this measures.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/rendering/batch_runner.hpp"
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

const VelmoriaActivityItem kRace{
    VelmoriaActivityKind::skiingRace, 2, kNow + 3935, 3, 10, std::nullopt, std::nullopt};

EnvironmentValues environment() {
    return EnvironmentValues::device(foundation::Locale::enUS(), foundation::TimeZone::utc(),
                                     foundation::Date::fromSeconds(kNow), nullptr);
}

LayoutResult layOutCard(const std::vector<VelmoriaActivityItem>& rest, const EnvironmentValues& env,
                        const LayoutContext& context = LayoutContext::standard()) {
    return layoutView(View(velmoria::ActivityCard{kRace, rest}).frame({.width = 371, .height = 156}),
                      ProposedSize::exactly({371, 156}), env, context);
}

// What the layout kept until it was done: elements built for good, and stand-ins for list elements.
void countKept(benchmark::State& state) {
    const LayoutKept kept = lastLayoutKeptOnThisThread();
    state.counters["kept_elements"] = static_cast<double>(kept.elements);
    state.counters["stand_ins"] = static_cast<double>(kept.deferred);
    state.counters["stand_in_builds"] = static_cast<double>(kept.deferredBuilds);
}

// Lay out the card at the lock screen's width with the given number of others, and draw it at 1x.
void BM_CardWithOthers(benchmark::State& state) {
    const std::vector<VelmoriaActivityItem> rest = others(state.range(0));
    const EnvironmentValues env = environment();
    for (auto _ : state) {
        const LayoutResult result = layOutCard(rest, env);
        RenderedImage image = renderPng(result.root, 1);
        benchmark::DoNotOptimize(image);
    }
    countKept(state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CardWithOthers)->Arg(2)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The layout alone, up to the 60,000 items a state of the largest allowed size holds.
void BM_CardLayoutWithOthers(benchmark::State& state) {
    const std::vector<VelmoriaActivityItem> rest = others(state.range(0));
    const EnvironmentValues env = environment();
    const std::size_t shapedBefore = TextEngine::shapedBytesOnThisThread();
    for (auto _ : state) {
        LayoutResult result = layOutCard(rest, env);
        benchmark::DoNotOptimize(result);
    }
    countKept(state);
    state.counters["shaped_bytes_per_item"] =
        static_cast<double>(TextEngine::shapedBytesOnThisThread() - shapedBefore) /
        static_cast<double>(state.iterations() * state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CardLayoutWithOthers)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardLayoutWithOthers)->Arg(60000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same layout with the strip measured a part at a time on up to Arg(1) threads, as a one-shot render
// of a long strip lays out its big presentations.
void BM_CardLayoutWithOthersInParts(benchmark::State& state) {
    const std::vector<VelmoriaActivityItem> rest = others(state.range(0));
    const EnvironmentValues env = environment();
    LayoutContext context = LayoutContext::standard();
    const auto threads = static_cast<unsigned>(state.range(1));
    context.runJobs = [threads](std::size_t count, const std::function<void(std::size_t)>& job) {
        velmoria::app::runBatch(count, threads, job, [](std::size_t) {});
        return true;
    };
    for (auto _ : state) {
        LayoutResult result = layOutCard(rest, env, context);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CardLayoutWithOthersInParts)
    ->Args({1000, 1})
    ->Args({1000, 4})
    ->Args({10000, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
