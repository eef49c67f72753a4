// Drawing and encoding a card-sized display list at 3x.
//   cmake --preset release && cmake --build --preset release --target bench_paint &&
//   build/release/bench/bench_paint
#include <benchmark/benchmark.h>

#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/paint/painter.hpp"
#include "platform/ui/paint/symbols.hpp"
#include "platform/ui/text/text_engine.hpp"

namespace {

using namespace ui;

constexpr Size kCard{371, 156};

const TextEngine& engine() {
    static const TextEngine e(FontLibrary::shared().library);
    return e;
}

// A card's worth of drawing: gradient background, rounded rects, ~30 text runs, symbols and a ring.
DisplayList card() {
    DisplayList l;
    const Rect bounds{{0, 0}, kCard};
    l.fill(Path::roundedRectangle(bounds, 24),
           GradientPaint::even({Color::rgb255(40, 90, 200), Color::rgb255(120, 40, 160)},
                               UnitPoint::topLeading(), UnitPoint::bottomTrailing(), bounds));
    for (int i = 0; i < 4; ++i) {
        l.fill(Path::roundedRectangle({{12.0 + i * 90, 96}, {80, 48}}, 12), Color::black.withOpacity(0.29));
    }
    const char* words[] = {"Skiing Race", "Island Quest", "#7", "1,234,567 pts", "Chapter 3", "12:34"};
    for (int i = 0; i < 30; ++i) {
        TextStyle s;
        s.font = Font::system(9 + (i % 5) * 2, i % 2 ? Font::Weight::semibold : Font::Weight::bold,
                              i % 3 ? Font::Design::standard : Font::Design::rounded);
        if (i % 4 == 0) s.font = s.font.monospacedDigit();
        s.maxWidth = 80;
        s.lineLimit = 1;
        s.minimumScaleFactor = 0.7;
        l.drawText(engine().layout(words[i % 6], s), {14.0 + (i % 4) * 90, 8.0 + (i / 4) * 18}, Color::white);
    }
    drawSymbol(l, "trophy.fill", {{330, 12}, {22, 22}}, Color::white);
    drawSymbol(l, "star.fill", {{300, 12}, {22, 21}}, Color::white);
    const Path ring = Path::circle({{300, 40}, {50, 50}});
    l.stroke(ring, Color::white.withOpacity(0.25), StrokeStyle{6});
    l.pushTransform(Transform::rotation(-std::numbers::pi / 2, {325, 65}));
    l.stroke(ring.trimmed(0, 0.7), Color::white, StrokeStyle{6, LineCap::round});
    l.popTransform();
    return l;
}

void BM_LayoutCardTexts(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(card());
}
BENCHMARK(BM_LayoutCardTexts)->Unit(benchmark::kMillisecond);

void BM_DrawCard3x(benchmark::State& state) {
    const DisplayList l = card();
    for (auto _ : state) benchmark::DoNotOptimize(renderRaster(l, kCard, {3, Color::clear}));
}
BENCHMARK(BM_DrawCard3x)->Unit(benchmark::kMillisecond);

// Only the texts of the card, drawn by several threads at once: what a batch's workers do side by side.
// items_per_second is the cards drawn per second by all threads together. Threads that share a font face
// share its cairo scaled fonts and their locks, and every thread takes cairo's process-wide glyph cache lock
// while it composites a run; both keep the rate from growing with the threads as far as the cores allow.
//   taskset -c 0-7 build/release/bench/bench_paint --benchmark_filter=DrawTextsOnThreads
void BM_DrawTextsOnThreads3x(benchmark::State& state) {
    static const DisplayList texts = [] {
        DisplayList l;
        for (int i = 0; i < 30; ++i) {
            TextStyle s;
            s.font = Font::system(9 + (i % 5) * 2, i % 2 ? Font::Weight::semibold : Font::Weight::bold,
                                  i % 3 ? Font::Design::standard : Font::Design::rounded);
            l.drawText(engine().layout("Skiing Race 1,234,567 pts", s), {4.0, 4.0 + i * 5}, Color::white);
        }
        return l;
    }();
    std::vector<std::uint8_t> storage;
    for (auto _ : state) {
        RasterResult r = renderRaster(texts, kCard, {3, Color::clear}, std::move(storage));
        storage = std::move(r.image.data);
        benchmark::DoNotOptimize(storage.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawTextsOnThreads3x)->Unit(benchmark::kMillisecond)->UseRealTime()->ThreadRange(1, 16);

void BM_DrawGradientOnly3x(benchmark::State& state) {
    DisplayList l;
    const Rect bounds{{0, 0}, kCard};
    l.fill(Path::rectangle(bounds), GradientPaint::even({Color::black, Color::white}, UnitPoint::topLeading(),
                                                        UnitPoint::bottomTrailing(), bounds));
    for (auto _ : state) benchmark::DoNotOptimize(renderRaster(l, kCard, {3, Color::clear}));
}
BENCHMARK(BM_DrawGradientOnly3x)->Unit(benchmark::kMillisecond);

// The floor: one solid fill of the whole card, with the surface set-up and copy-out around it.
void BM_DrawSolidOnly3x(benchmark::State& state) {
    DisplayList l;
    l.fill(Path::rectangle({{0, 0}, kCard}), Color::black);
    for (auto _ : state) benchmark::DoNotOptimize(renderRaster(l, kCard, {3, Color::clear}));
}
BENCHMARK(BM_DrawSolidOnly3x)->Unit(benchmark::kMillisecond);

void BM_EmptySurface3x(benchmark::State& state) {
    DisplayList l;
    for (auto _ : state) benchmark::DoNotOptimize(renderRaster(l, kCard, {3, Color::clear}));
}
BENCHMARK(BM_EmptySurface3x)->Unit(benchmark::kMillisecond);

const RasterImage& cardImage() {
    static const RasterImage image = renderRaster(card(), kCard, {3, Color::clear}).image;
    return image;
}

// Arguments: zlib level, spng filter choice bits (8 none, 16 sub, 32 up, 64 average, 128 paeth); unfiltered
// is zlib in strips, the rest spng.
void BM_EncodeSpng(benchmark::State& state) {
    PngOptions options;
    options.encoder = state.range(1) == 8 ? PngOptions::Encoder::zlibStrips : PngOptions::Encoder::spng;
    options.compressionLevel = static_cast<int>(state.range(0));
    options.filters = static_cast<int>(state.range(1));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = encodePng(cardImage(), options).bytes.size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeSpng)
    ->Args({1, 8})
    ->Args({2, 8})
    ->Args({3, 8})
    ->Args({1, 16})
    ->Args({1, 32})
    ->Args({1, 16 | 32})
    ->Args({1, 248})
    ->Args({2, 16 | 32})
    ->Args({3, 16 | 32})
    ->Args({6, 248})
    ->Unit(benchmark::kMillisecond);

void BM_EncodeDefault(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) bytes = encodePng(cardImage()).bytes.size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeDefault)->Unit(benchmark::kMillisecond);

void BM_EncodeCairo(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) bytes = encodePngWithCairo(cardImage()).bytes.size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeCairo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
