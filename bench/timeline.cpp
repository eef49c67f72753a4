// The timeline of an activity with n races ending one after another: n + 1 instants. Streaming finds
// every instant as a few indices; selecting afresh at every end, as the command did before, costs
// a whole selection per instant.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/timeline/timeline.hpp"
#include "resolution/item_selection.hpp"

namespace {

using namespace velmoria;

VelmoriaActivitySnapshot races(int n) {
    VelmoriaActivitySnapshot s;
    for (int i = 0; i < n; ++i) {
        s.items.push_back(VelmoriaActivityItem{
            i % 2 ? VelmoriaActivityKind::skiingRace : VelmoriaActivityKind::islandQuest, i,
            1000 + 7 * static_cast<std::int64_t>(i), 1, 10, std::nullopt, std::nullopt});
    }
    return s;
}

// Visits every instant and reads its main item and the number of others, as a caller that prints
// only what changes would.
void BM_TimelineStreamed(benchmark::State& state) {
    const auto resolved = races(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t shown = 0;
        app::forEachInstant(resolved, foundation::Date{0}, foundation::Date{1e12},
                            [&](const app::TimelineInstant& instant) {
                                shown += instant.size();
                                benchmark::DoNotOptimize(instant.main());
                            });
        benchmark::DoNotOptimize(shown);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TimelineStreamed)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oNLogN);

// The same instants, each selected afresh and kept with its whole selection: the command's
// former way.
void BM_TimelineSelectedAtEachEnd(benchmark::State& state) {
    const auto resolved = races(static_cast<int>(state.range(0)));
    const auto primary = primaryKey(resolved);
    for (auto _ : state) {
        std::vector<VelmoriaActivitySnapshot> instants;
        instants.push_back(selectVisible(foundation::Date{0}, primary, resolved));
        std::vector<double> ends;
        for (const auto& item : resolved.items) ends.push_back(item.endDate().secondsSince1970);
        std::sort(ends.begin(), ends.end());
        for (double end : ends) {
            auto next = selectVisible(foundation::Date{end}, primary, resolved);
            if (next.items != instants.back().items) instants.push_back(std::move(next));
        }
        benchmark::DoNotOptimize(instants.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TimelineSelectedAtEachEnd)
    ->RangeMultiplier(10)
    ->Range(100, 3000)
    ->Complexity(benchmark::oNSquared);

}  // namespace

BENCHMARK_MAIN();
