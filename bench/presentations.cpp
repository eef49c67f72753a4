// Warm, in-process rendering of a whole activity (what a server or a batch sees): every presentation of
// the race-and-quest example laid out, drawn and encoded on one thread, after one render has warmed the
// fonts and the asset catalog.
//   cmake --preset release && cmake --build --preset release --target bench_presentations &&
//   build/release/bench/bench_presentations
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "app/rendering/rendering_service.hpp"
#include "surfaces/velmoria_activity_widget.hpp"

namespace {

using namespace velmoria::app;

struct Fixture {
    velmoria::VelmoriaActivityWidget widget{};
    widget::WidgetRuntime<velmoria::VelmoriaActivityAttributes> runtime{widget.body()};
    std::optional<RenderingService> service;
    ActivitySource source;

    Fixture() {
        std::string problem;
        service = RenderingService::open(runtime, problem);
        if (!service) {
            std::cerr << problem << "\n";
            std::exit(1);
        }
        auto found = ActivitySource::fromFolder(VELMORIA_SOURCE_DIR "/examples/race-and-quest", problem);
        if (!found) {
            std::cerr << problem << "\n";
            std::exit(1);
        }
        source = *found;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_RenderActivity(benchmark::State& state) {
    Fixture& f = fixture();
    RenderSettings settings;
    settings.scale = static_cast<int>(state.range(0));
    settings.format = state.range(1) == 0 ? ImageFormat::png : ImageFormat::svg;
    settings.presentationThreads = 1;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const PresentationSet render = f.service->render({f.source, std::nullopt, settings});
        if (!render.ok()) state.SkipWithError("render failed");
        bytes = 0;
        for (const auto& file : render.files) bytes += file.bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(state.range(1) == 0 ? "png" : "svg");
}
BENCHMARK(BM_RenderActivity)->Args({3, 0})->Args({2, 0})->Args({3, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
