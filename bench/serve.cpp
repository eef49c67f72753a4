// The preview server's work: a warm render of every presentation through the rendering service,
// and the whole POST /api/render round trip on loopback.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/serve/preview_server.hpp"
#include "surfaces/velmoria_activity_widget.hpp"

namespace {

using namespace velmoria;

const std::string kFolder = VELMORIA_SOURCE_DIR "/examples/race-quest-monthly";

std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const app::RenderingService& service() {
    static const widget::WidgetRuntime host(VelmoriaActivityWidget{}.body());
    static const app::RenderingService service = [] {
        std::string error;
        auto opened = app::RenderingService::open(host, error);
        if (!opened) std::abort();
        return std::move(*opened);
    }();
    return service;
}

// The request the page sends: the folder's texts, as edited.
app::RenderRequest pageRequest(int scale) {
    std::string problem;
    auto source = app::ActivitySource::fromFolder(kFolder, problem);
    if (!source) std::abort();
    app::RenderRequest request{
        *source,
        app::ActivityTexts{slurp(kFolder + "/attributes.json"), slurp(kFolder + "/state.json"),
                           slurp(kFolder + "/activity.json")},
        {}};
    request.settings.scale = scale;
    request.settings.presentationThreads = app::kPresentationThreadsPerRequest;
    return request;
}

void BM_WarmFullSet(benchmark::State& state) {
    app::RenderRequest request = pageRequest(static_cast<int>(state.range(0)));
    if (state.range(1) > 0) request.settings.presentationThreads = static_cast<unsigned>(state.range(1));
    auto warm = service().render(request);  // fonts and assets load once per process
    if (!warm.ok()) state.SkipWithError("the example does not render");
    for (auto _ : state) benchmark::DoNotOptimize(service().render(request));
    state.SetLabel("scale " + std::to_string(state.range(0)) + ", " +
                   std::to_string(request.settings.presentationThreads) + " threads");
}
// The second argument: threads for one request's presentations (the server's, then six).
BENCHMARK(BM_WarmFullSet)
    ->Args({2, app::kPresentationThreadsPerRequest})
    ->Args({3, app::kPresentationThreadsPerRequest})
    ->Args({2, 6})
    ->Args({3, 6})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RenderRoundTrip(benchmark::State& state) {
    std::string problem;
    auto folders = app::servedFolders({kFolder}, problem);
    app::PreviewServer server(service(), std::move(*folders));
    if (auto error = server.bind("127.0.0.1", 0)) {
        state.SkipWithError(error->c_str());
        return;
    }
    std::thread running([&] { server.run(); });
    const app::RenderRequest request = pageRequest(static_cast<int>(state.range(0)));
    json::Writer w;
    w.beginObject()
        .member("activity", std::string("race-quest-monthly"))
        .member("attributes", request.texts->attributes)
        .member("state", request.texts->state)
        .member("activityFile", *request.texts->activity)
        .member("scale", std::to_string(state.range(0)));
    w.endObject();
    const std::string body = w.take();
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    auto warm = client.Post("/api/render", body, "application/json");
    if (!warm || warm->status != 200) state.SkipWithError("the render request failed");
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto res = client.Post("/api/render", body, "application/json");
        bytes = res ? res->body.size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel("scale " + std::to_string(state.range(0)) + ", answer " + std::to_string(bytes / 1024) +
                   " KiB");
    client.stop();
    server.stop();
    running.join();
}
BENCHMARK(BM_RenderRoundTrip)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
