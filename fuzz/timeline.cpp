// One activity through `timeline`: decoding, the rank-push merge with the companion file, and every
// instant of a window at which the selection changes, each checked against selecting afresh at
// that time. Input: see activity_request.hpp; the settings give the window as from= and to=.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "activity_request.hpp"
#include "app/input/activity_input.hpp"
#include "app/timeline/timeline.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace velmoria;

[[noreturn]] void fail(const char* what, double at) {
    std::fprintf(stderr, "fuzz_timeline: %s at %.17g\n", what, at);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::unsetenv("VELMORIA_APP_GROUPS");
    ::unsetenv("VELMORIA_BUNDLE_INFO");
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
    static fuzzing::CompanionContainer container;
    auto parts = fuzzing::readParts(fuzzing::bytes(data, size));
    if (!parts) return 0;

    app::ActivitySource source;
    source.name = "fuzz";
    source.attributesFile = "attributes.json";
    source.stateIsPush = parts->setting("push").has_value();
    source.stateFile = source.stateIsPush ? "push.json" : "state.json";
    source.activityFile = "activity.json";
    source.appGroups = container.hold(parts->companions);
    auto outcome =
        app::decodeActivity(source, app::ActivityTexts{parts->attributes, parts->state, parts->activity});
    if (!outcome.activity) return 0;
    app::LoadedActivity& activity = *outcome.activity;

    // As the command: the window starts at from= (else activity.json's now) and ends at to= (else
    // the last end).
    const foundation::Date start{
        parts->number("from").value_or(activity.now ? activity.now->secondsSince1970 : 1797584400)};
    activity.platform.clock = foundation::Clock::fixed(start);
    const foundation::PlatformScope scope(activity.platform);
    const auto resolved = resolveSnapshot(activity.state, activity.id, activity.attributes);
    const foundation::Date end =
        parts->number("to") ? foundation::Date{*parts->number("to")} : app::lastEnd(resolved, start);
    if (end < start) return 0;

    // In time order, at most one per end; for a short list, exactly the instants found by
    // selecting afresh at the start and at every end (what the command did before it streamed).
    const bool compare = resolved.items.size() <= 64;
    std::vector<app::SelectionSummary> streamed;
    std::size_t count = 0;
    std::optional<foundation::Date> previous;
    app::forEachInstant(resolved, start, end, [&](const app::TimelineInstant& instant) {
        if (++count > 1 + resolved.items.size()) fail("more instants than ends", instant.at.secondsSince1970);
        if (previous && !(instant.at > *previous)) fail("instants out of order", instant.at.secondsSince1970);
        previous = instant.at;
        if (compare) streamed.push_back(app::summarize(instant));
    });
    if (count == 0) fail("no instant at the start", start.secondsSince1970);
    if (!compare) return 0;

    std::vector<app::SelectionSummary> fresh{app::summarize(resolved, start)};
    std::vector<double> ends;
    for (const auto& item : resolved.items) ends.push_back(item.endDate().secondsSince1970);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    for (double e : ends) {
        if (!(e > start.secondsSince1970 && e <= end.secondsSince1970)) continue;
        auto next = app::summarize(resolved, foundation::Date{e});
        if (!next.sameSelection(fresh.back())) fresh.push_back(std::move(next));
    }
    if (fresh.size() != streamed.size()) fail("a different number of instants", start.secondsSince1970);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (!(fresh[i].at == streamed[i].at) || !fresh[i].sameSelection(streamed[i]))
            fail("an instant differs from selecting afresh", fresh[i].at.secondsSince1970);
    }
    return 0;
}
