// Texts without break points, as long as a payload may make them: fitting, shrinking and cutting
// must cost what is drawn, not what is given.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/layout/layout_engine.hpp"
#include "platform/ui/text/text_engine.hpp"
#include "platform/ui/ui.hpp"

namespace {

using namespace ui;

// The next step of a construction: one line in 11 pt bold that may shrink to 0.65, then is cut.
TextStyle nextStepStyle(std::optional<double> width) {
    TextStyle style;
    style.font = Font::system(11, Font::Weight::bold);
    style.maxWidth = width;
    style.lineLimit = 1;
    style.minimumScaleFactor = 0.65;
    return style;
}

// Cut to a cell's width: shrink as far as allowed, then the longest head that fits with "…".
void BM_CutLongText(benchmark::State& state) {
    const TextEngine& engine = *LayoutContext::standard().textEngine;
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    const TextStyle style = nextStepStyle(220);
    for (auto _ : state) {
        TextLayout layout = engine.layout(text, style);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_CutLongText)->Arg(20)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Offered no width, the whole text is one line: the size every stack asks for first.
void BM_NaturalLongText(benchmark::State& state) {
    const TextEngine& engine = *LayoutContext::standard().textEngine;
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    const TextStyle style = nextStepStyle(std::nullopt);
    for (auto _ : state) {
        TextLayout layout = engine.layout(text, style);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_NaturalLongText)->Arg(20)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// No line limit, offered a width: a word with no break points wraps character by character, and a
// text offered no height takes as many lines as it needs.
void BM_WrapLongText(benchmark::State& state) {
    const TextEngine& engine = *LayoutContext::standard().textEngine;
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    TextStyle style;
    style.font = Font::system(11, Font::Weight::semibold);
    style.maxWidth = 343;
    for (auto _ : state) {
        TextLayout layout = engine.layout(text, style);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_WrapLongText)->Arg(20)->Arg(64)->Arg(256)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The text as a view in a stack beside a fixed number, as the next step sits in its row.
void BM_LayoutRowWithLongText(benchmark::State& state) {
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    const View row = HStack({.alignment = VerticalAlignment::center, .spacing = 3},
                            Text::verbatim("Next: " + text)
                                .font(Font::system(11, Font::Weight::bold))
                                .lineLimit(1)
                                .minimumScaleFactor(0.65)
                                .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                            Text::verbatim("10").font(Font::system(12, Font::Weight::bold)));
    for (auto _ : state) {
        LayoutResult result = layoutView(row, ProposedSize::exactly({343, 20}), EnvironmentValues{});
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_LayoutRowWithLongText)
    ->Arg(20)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
