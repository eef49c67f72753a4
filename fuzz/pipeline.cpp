// One activity through everything `render` does: decoding, the rank-push merge with the companion
// file, selection, every view of both presentations, layout, drawing at scale 1, the PNG files and
// presentations.json. Input: see activity_request.hpp.

#include <cstdlib>

#include "activity_request.hpp"
#include "app/rendering/rendering_service.hpp"
#include "fuzz_support.hpp"
#include "platform/foundation/resource_location.hpp"
#include "platform/json/syntax_checker.hpp"
#include "surfaces/velmoria_activity_widget.hpp"

namespace {

using namespace velmoria;

struct Pipeline {
    widget::WidgetRuntime<VelmoriaActivityAttributes> runtime{VelmoriaActivityWidget{}.body()};
    std::optional<app::RenderingService> service;
    fuzzing::CompanionContainer container;

    Pipeline() {
        // Without its fonts every text would fail to draw: say so once instead.
        if (auto missing = foundation::missingResource()) {
            std::fprintf(stderr, "fuzz_pipeline: %s\n", missing->c_str());
            std::abort();
        }
        std::string error;
        service = app::RenderingService::open(runtime, error);
        if (!service) {
            std::fprintf(stderr, "fuzz_pipeline: %s\n", error.c_str());
            std::abort();
        }
    }
};

Pipeline& pipeline() {
    static Pipeline instance;
    return instance;
}

}  // namespace

// As tests/lsan.supp: fontconfig keeps its caches and the patterns pango hands it until the process
// ends (the same few hundred blocks however many requests are drawn).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Nothing from the environment reaches the request.
    ::unsetenv("VELMORIA_APP_GROUPS");
    ::unsetenv("VELMORIA_BUNDLE_INFO");
    pipeline();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return fuzzing::mutateOnePart(data, size, maxSize, seed);
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2,
                                            size_t size2, uint8_t* out, size_t maxOutSize, unsigned seed) {
    return fuzzing::crossOnePart(data1, size1, data2, size2, out, maxOutSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzzing::readParts(fuzzing::bytes(data, size));
    if (!parts) return 0;
    Pipeline& p = pipeline();

    app::RenderRequest request;
    request.source.name = "fuzz";
    request.source.attributesFile = "attributes.json";
    request.source.stateIsPush = parts->setting("push").has_value();
    request.source.stateFile = request.source.stateIsPush ? "push.json" : "state.json";
    request.source.activityFile = "activity.json";
    request.source.appGroups = p.container.hold(parts->companions);
    request.texts = app::ActivityTexts{parts->attributes, parts->state, parts->activity};
    request.settings.scale = 1;
    // Never the clock: the same input draws the same at any time.
    request.settings.now = foundation::Date{parts->number("now").value_or(1797584400)};
    for (const char* name : {"locale", "timeZone", "layoutDirection", "device"}) {
        // A setting that fails leaves its target half set: keep only those that apply.
        app::RenderSettings trial = request.settings;
        if (auto value = parts->setting(name); value && !app::setRenderSetting(name, *value, trial))
            request.settings = trial;
    }

    app::PresentationSet set = p.service->render(request);
    if (!set.errors.empty()) return 0;
    if (!set.failure.empty()) {
        std::fprintf(stderr, "fuzz_pipeline: drawing failed: %s\n", set.failure.c_str());
        __builtin_trap();
    }
    auto problem = json::findSyntaxProblem(set.presentationsJson, 256);
    if (problem.found) {
        std::fprintf(stderr, "fuzz_pipeline: presentations.json at %zu: %s\n", problem.offset,
                     problem.message.c_str());
        __builtin_trap();
    }
    return 0;
}
