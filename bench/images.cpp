// Asset decoding and PNG encoding, the image work of a render.
#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/paint/bitmap.hpp"
#include "platform/ui/paint/painter.hpp"

namespace {

using namespace ui;

std::string asset(const char* name) {
    std::ifstream in(std::string(VELMORIA_SOURCE_DIR "/src/resources/assets/") + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The originals, and the copy the lock screen draws at 3x on the smaller phone.
const char* const kAssets[] = {"SkiingRaceArt.png", "IslandQuestArt.png", "SkiingRaceIcon.png",
                               "SkiingRaceArt@668x334.png"};

void BM_DecodeAsset(benchmark::State& state) {
    const std::string bytes = asset(kAssets[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(decodePng(bytes));
    state.SetLabel(kAssets[state.range(0)]);
}
BENCHMARK(BM_DecodeAsset)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// spng alone to straight RGBA, which decodePng used before its own unfiltering.
void BM_DecodeAssetSpng(benchmark::State& state) {
    const std::string bytes = asset(kAssets[state.range(0)]);
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, bytes.data(), bytes.size());
        std::size_t size = 0;
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
        std::vector<unsigned char> rgba(size);
        spng_decode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetLabel(kAssets[state.range(0)]);
}
BENCHMARK(BM_DecodeAssetSpng)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A lock-screen-sized image (1113x468 at 3x) of the art, encoded with 1 to 4 strip workers.
const RasterImage& lockScreenSized() {
    static const RasterImage image = [] {
        const auto bitmap = decodePng(asset("SkiingRaceArt.png")).bitmap;
        RasterImage out;
        out.width = 1113;
        out.height = 468;
        out.stride = out.width * 4;
        out.data.resize(static_cast<std::size_t>(out.stride) * out.height);
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                const std::uint32_t p = bitmap->pixels[static_cast<std::size_t>(y) * bitmap->width + x];
                std::memcpy(&out.data[static_cast<std::size_t>(y) * out.stride + x * 4], &p, 4);
            }
        }
        return out;
    }();
    return image;
}

void BM_EncodeStrips(benchmark::State& state) {
    PngOptions options;
    options.encoder = PngOptions::Encoder::zlibStrips;
    options.filters = 8;
    options.threads = static_cast<unsigned>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = encodePng(lockScreenSized(), options).bytes.size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeStrips)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same image as one libdeflate stream on one thread. Arguments: level, filter bits (8 none, 32 up).
void BM_EncodeLibdeflate(benchmark::State& state) {
    PngOptions options;
    options.encoder = PngOptions::Encoder::libdeflate;
    options.compressionLevel = static_cast<int>(state.range(0));
    options.filters = static_cast<int>(state.range(1));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = encodePng(lockScreenSized(), options).bytes.size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeLibdeflate)
    ->Args({1, 8})
    ->Args({1, 32})
    ->Args({2, 32})
    ->Args({3, 32})
    ->Args({6, 32})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The lock screen's image encoded as a render does it, the rows filtered inside the image's own buffer
// (a copy of the image per run stands in for the freshly drawn one), against the copying encoder given the
// same copy. Both write the same bytes.
void BM_EncodeInPlace(benchmark::State& state) {
    const bool inPlace = state.range(0) != 0;
    RasterImage image;
    std::size_t bytes = 0;
    for (auto _ : state) {
        image.width = lockScreenSized().width;
        image.height = lockScreenSized().height;
        image.stride = lockScreenSized().stride;
        image.data.reserve(lockScreenSized().data.size() + static_cast<std::size_t>(image.height));
        image.data.assign(lockScreenSized().data.begin(), lockScreenSized().data.end());
        bytes = (inPlace ? encodePngInPlace(image) : encodePng(image)).bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(inPlace ? "in place" : "into a copy");
}
BENCHMARK(BM_EncodeInPlace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Drawn presentations (the race-and-quest example's lock screen and expanded island from the render goldens,
// 2x) and the art above, encoded by each encoder in place as a render does. Arguments: encoder (0 fast, 1
// libdeflate level 1), image (0 lock screen, 1 expanded island, 2 art).
void BM_EncodePresentation(benchmark::State& state) {
    static const std::vector<RasterImage> images = [] {
        std::vector<RasterImage> out;
        for (const char* name : {"lock-screen.png", "island-expanded.png"}) {
            std::ifstream in(std::string(VELMORIA_SOURCE_DIR "/tests/golden/render/race-and-quest/") + name,
                             std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto bitmap = decodePng(bytes).bitmap;
            if (!bitmap) return out;
            RasterImage image;
            image.width = bitmap->width;
            image.height = bitmap->height;
            image.stride = image.width * 4;
            image.data.resize(bitmap->pixels.size() * 4);
            std::memcpy(image.data.data(), bitmap->pixels.data(), image.data.size());
            out.push_back(std::move(image));
        }
        out.push_back(lockScreenSized());
        return out;
    }();
    const std::size_t which = static_cast<std::size_t>(state.range(1));
    if (which >= images.size()) {
        state.SkipWithError("no golden image");
        return;
    }
    const RasterImage& source = images[which];
    PngOptions options;
    options.encoder = state.range(0) == 0 ? PngOptions::Encoder::fast : PngOptions::Encoder::libdeflate;
    RasterImage image;
    std::size_t bytes = 0;
    for (auto _ : state) {
        image.width = source.width;
        image.height = source.height;
        image.stride = source.stride;
        image.data.reserve(source.data.size() + static_cast<std::size_t>(image.height));
        image.data.assign(source.data.begin(), source.data.end());
        bytes = encodePngInPlace(image, options).bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    const char* names[] = {"lock screen", "expanded island", "art"};
    state.SetLabel(std::string(state.range(0) == 0 ? "fast, " : "libdeflate 1, ") + names[which]);
}
BENCHMARK(BM_EncodePresentation)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Six images the sizes of one activity's presentations at 3x (the lock screen, the expanded island, the
// compact pill, its two slots and the minimal), encoded one after another on one thread, or side by side
// on one thread each: what a render pays for PNG when it draws presentations in parallel.
void BM_EncodePresentations(benchmark::State& state) {
    static const std::vector<RasterImage> images = [] {
        const int sizes[][2] = {{1113, 468}, {1113, 455}, {690, 110}, {157, 110}, {157, 110}, {110, 110}};
        std::vector<RasterImage> out;
        for (const auto& size : sizes) {
            RasterImage image;
            image.width = size[0];
            image.height = size[1];
            image.stride = image.width * 4;
            image.data.resize(static_cast<std::size_t>(image.stride) * image.height);
            const RasterImage& source = lockScreenSized();
            for (int y = 0; y < image.height; ++y)
                std::memcpy(&image.data[static_cast<std::size_t>(y) * image.stride],
                            &source.data[static_cast<std::size_t>(y) * source.stride],
                            static_cast<std::size_t>(image.stride));
            out.push_back(std::move(image));
        }
        return out;
    }();
    const bool parallel = state.range(0) != 0;
    for (auto _ : state) {
        if (!parallel) {
            for (const RasterImage& image : images) benchmark::DoNotOptimize(encodePng(image));
            continue;
        }
        std::vector<std::thread> threads;
        for (const RasterImage& image : images)
            threads.emplace_back([&image] { benchmark::DoNotOptimize(encodePng(image)); });
        for (std::thread& t : threads) t.join();
    }
    state.SetLabel(parallel ? "side by side" : "one after another");
}
BENCHMARK(BM_EncodePresentations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
