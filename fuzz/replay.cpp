// Pushes as JSON lines, each read as the phone reads a push and replayed against a running activity:
// the payload reader, the push rules and the replay's clock on any bytes.
#include "app/replay/replay.hpp"
#include "app/input/push_payload.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmoria;
    const std::string_view text = fuzzing::bytes(data, size);
    app::ReplayInput input;
    input.attributes = VelmoriaActivityAttributes{"velmoria", std::nullopt, std::nullopt};
    input.initialState = VelmoriaActivitySnapshot{};
    input.initialState->items = {VelmoriaActivityItem{VelmoriaActivityKind::skiingRace, 1, 1797588000, 3, 10,
                                                      std::nullopt, std::nullopt}};
    input.start = foundation::Date::fromSeconds(1797584400);
    std::size_t line = 0;
    for (std::size_t begin = 0; begin < text.size() && line < 64; ++line) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        app::ReplayPush push;
        push.source = std::to_string(line);
        auto payload = app::readPushPayload(text.substr(begin, end - begin));
        if (payload.ok()) push.payload = std::move(payload).value();
        // Arrivals spread over the activity's life, in and out of order.
        push.arrives =
            foundation::Date::fromSeconds(1797584400 + static_cast<std::int64_t>((line * 7919) % 50000));
        input.pushes.push_back(std::move(push));
        begin = end + 1;
    }
    auto result = app::replay(input);
    // Every event that opened a frame names one that exists.
    for (const auto& e : result.events) {
        if (e.frame && *e.frame >= result.frames.size()) __builtin_trap();
    }
    return 0;
}
