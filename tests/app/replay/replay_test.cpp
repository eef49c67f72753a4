#include "app/replay/replay.hpp"

#include <gtest/gtest.h>

#include "app/input/push_payload.hpp"
#include "support/items.hpp"

namespace velmoria::app {
namespace {

using namespace velmoria::fixtures;

// The race (2:1) ends at 5000 and the quest (3:2) at 3000; the quest, ending sooner, is the main item.
constexpr const char* kItems = R"([{"kind":2,"roundId":1,"endsAt":5000,"value":3,"target":10},)"
                               R"({"kind":3,"roundId":2,"endsAt":3000,"value":1,"target":5}])";

std::string payload(const std::string& aps) {
    return R"({"aps":{)" + aps + "}}";
}
std::string update(std::int64_t timestamp, const std::string& extra = "") {
    return payload(R"("event":"update","timestamp":)" + std::to_string(timestamp) +
                   R"(,"content-state":{"items":)" + kItems + "}" + extra);
}
std::string finish(std::int64_t timestamp, const std::string& extra = "") {
    return payload(R"("event":"end","timestamp":)" + std::to_string(timestamp) +
                   R"(,"content-state":{"items":)" + kItems + "}" + extra);
}
std::string start(std::int64_t timestamp, const std::string& type = "VelmoriaActivityAttributes") {
    return payload(R"("event":"start","timestamp":)" + std::to_string(timestamp) + R"(,"attributes-type":")" +
                   type + R"(","attributes":{"game":"velmoria"},"content-state":{"items":)" + kItems +
                   R"(},"alert":{"title":"Race","body":"It started"})");
}

ReplayPush push(const std::string& source, std::int64_t arrives, const std::string& text) {
    ReplayPush out;
    out.source = source;
    out.arrives = foundation::Date::fromSeconds(arrives);
    auto read = readPushPayload(text);
    if (read.ok())
        out.payload = std::move(read).value();
    else
        out.error = decodingError(source, read.error());
    return out;
}

ReplayInput runningFrom(std::int64_t at, std::vector<ReplayPush> pushes, std::optional<std::int64_t> until) {
    ReplayInput in;
    in.attributes = VelmoriaActivityAttributes{"velmoria", std::nullopt, std::nullopt};
    in.initialState = VelmoriaActivitySnapshot{};
    in.initialState->items = {item(skiing, 1, 5000), item(island, 2, 3000)};
    in.start = foundation::Date::fromSeconds(at);
    if (until) in.until = foundation::Date::fromSeconds(*until);
    in.pushes = std::move(pushes);
    return in;
}

// "1200 applied a" per event, and for a drop the start of its reason after " / ".
std::vector<std::string> lines(const ReplayResult& result) {
    std::vector<std::string> out;
    for (const auto& e : result.events) {
        std::string line =
            std::to_string(static_cast<long long>(e.at.secondsSince1970)) + " " + toString(e.kind);
        if (!e.source.empty()) line += " " + e.source;
        // The reason up to where its details begin.
        if (e.kind == ReplayEventKind::dropped)
            line += " / " + e.detail.substr(0, e.detail.find_first_of(":;"));
        out.push_back(line);
    }
    return out;
}

TEST(Replay, PushSequences) {
    const std::string big =
        R"(,"content-state":{"items":[],"monthlyScope":")" + std::string(4100, 'x') + "\"}";
    struct Case {
        const char* name;
        ReplayInput input;
        std::vector<std::string> expected;
    } cases[] = {
        {"an older update arriving later is dropped",
         runningFrom(1000, {push("a", 1200, update(1100)), push("b", 1300, update(1050))}, 1400),
         {"1000 started state.json", "1200 arrived a", "1200 applied a", "1300 arrived b",
          "1300 dropped b / timestamp 1970-01-01T00"}},
        {"an equal timestamp is dropped",
         runningFrom(1000, {push("a", 1200, update(1100)), push("b", 1300, update(1100))}, 1400),
         {"1000 started state.json", "1200 arrived a", "1200 applied a", "1300 arrived b",
          "1300 dropped b / timestamp 1970-01-01T00"}},
        {"an update older than the start is dropped",
         runningFrom(1000, {push("a", 1200, update(900))}, 1400),
         {"1000 started state.json", "1200 arrived a", "1200 dropped a / timestamp 1970-01-01T00"}},
        {"an end older than the last update is dropped",
         runningFrom(1000, {push("a", 1200, update(1100)), push("e", 1300, finish(1050))}, 1400),
         {"1000 started state.json", "1200 arrived a", "1200 applied a", "1300 arrived e",
          "1300 dropped e / timestamp 1970-01-01T00"}},
        {"an end older than the start still ends it",
         runningFrom(1000, {push("e", 1200, finish(900))}, 1400),
         {"1000 started state.json", "1200 arrived e", "1200 applied e", "1200 ended e"}},
        {"nothing applies after the end; the dismissal date removes it",
         runningFrom(
             1000,
             {push("e", 1200, finish(1100, R"(,"dismissal-date":1250)")), push("u", 1230, update(1200))},
             std::nullopt),
         {"1000 started state.json", "1200 arrived e", "1200 applied e", "1200 ended e", "1230 arrived u",
          "1230 dropped u / the activity has ended", "1250 dismissed"}},
        {"without a dismissal date the ended activity stays four hours; items still end",
         runningFrom(1000, {push("e", 1200, finish(1100))}, std::nullopt),
         {"1000 started state.json", "1200 arrived e", "1200 applied e", "1200 ended e",
          "3000 selectionChanged", "5000 selectionChanged", "15600 dismissed"}},
        {"a dismissal date past four hours is cut to four hours",
         runningFrom(1000, {push("e", 1200, finish(1100, R"(,"dismissal-date":99999)"))}, std::nullopt),
         {"1000 started state.json", "1200 arrived e", "1200 applied e", "1200 ended e",
          "3000 selectionChanged", "5000 selectionChanged", "15600 dismissed"}},
        {"a dismissal date already passed removes it at once",
         runningFrom(1000, {push("e", 1200, finish(1100, R"(,"dismissal-date":10)"))}, std::nullopt),
         {"1000 started state.json", "1200 arrived e", "1200 applied e", "1200 ended e", "1200 dismissed"}},
        {"a content state that does not decode keeps the last good one",
         runningFrom(
             1000,
             {push("bad", 1200,
                   payload(R"("event":"update","timestamp":1100,"content-state":{"items":[{"kind":2}]})")),
              push("good", 1300, update(1150))},
             1400),
         {"1000 started state.json", "1200 arrived bad",
          "1200 dropped bad / the content state does not decode", "1300 arrived good", "1300 applied good"}},
        {"a content state over 4096 bytes is refused",
         runningFrom(1000, {push("big", 1200, payload(R"("event":"update","timestamp":1100)" + big))}, 1400),
         {"1000 started state.json", "1200 arrived big",
          "1200 dropped big / the content state is 4130 bytes encoded"}},
        {"an initial state over 4096 bytes starts nothing",
         [] {
             auto in = runningFrom(1000, {push("a", 1200, update(1100))}, 1400);
             in.initialState->monthlyScope = std::string(4100, 'x');
             return in;
         }(),
         {"1000 dropped state.json / the content state is 4247 bytes encoded", "1200 arrived a",
          "1200 dropped a / no activity is running yet"}},
        {"the stale date marks a frame; the next update without one is fresh",
         runningFrom(1000,
                     {push("a", 1200, update(1100, R"(,"stale-date":1500)")), push("b", 1600, update(1550))},
                     1700),
         {"1000 started state.json", "1200 arrived a", "1200 applied a", "1500 stale a", "1600 arrived b",
          "1600 applied b"}},
        {"the eight-hour limit ends it; four hours later it is gone",
         [] {
             auto in = runningFrom(1000, {push("late", 29800, update(29000))}, std::nullopt);
             in.initialState->items = {item(skiing, 1, 100000)};
             return in;
         }(),
         {"1000 started state.json", "29800 eightHourLimit", "29800 ended", "29800 arrived late",
          "29800 dropped late / the activity has ended", "44200 dismissed"}},
        {"pushes that do not read, or lack an event or a timestamp, are dropped and the replay goes on",
         runningFrom(1000,
                     {push("notjson", 1100, "{\"aps\": "), push("noaps", 1110, R"({"apns":{}})"),
                      push("noevent", 1120, payload(R"("timestamp":1100,"content-state":{"items":[]})")),
                      push("refresh", 1130,
                           payload(R"("event":"refresh","timestamp":1100,"content-state":{"items":[]})")),
                      push("notime", 1140, payload(R"("event":"update","content-state":{"items":[]})")),
                      push("good", 1150, update(1100))},
                     1200),
         {"1000 started state.json", "1100 arrived notjson", "1100 dropped notjson / cannot be read",
          "1110 arrived noaps", "1110 dropped noaps / cannot be read", "1120 arrived noevent",
          "1120 dropped noevent / aps.event is missing", "1130 arrived refresh",
          "1130 dropped refresh / aps.event \"refresh\" is none of start, update, end", "1140 arrived notime",
          "1140 dropped notime / aps.timestamp is missing", "1150 arrived good", "1150 applied good"}},
        {"a start push starts the activity; updates before it and a second start are dropped",
         [] {
             ReplayInput in;
             in.start = foundation::Date::fromSeconds(1000);
             in.until = foundation::Date::fromSeconds(1400);
             in.pushes = {push("u", 1100, update(1050)), push("s", 1200, start(1150)),
                          push("s2", 1300, start(1250)), push("wrong", 1050, start(1000, "OtherAttributes"))};
             return in;
         }(),
         {"1050 arrived wrong", "1050 dropped wrong / starts nothing", "1100 arrived u",
          "1100 dropped u / no activity is running yet", "1200 arrived s", "1200 applied s", "1200 started s",
          "1300 arrived s2", "1300 dropped s2 / the activity is running"}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(lines(replay(c.input)), c.expected) << c.name;
    }
}

TEST(Replay, FramesShowWhatThePhoneShows) {
    auto result = replay(runningFrom(1000,
                                     {push("a", 1200, update(1100)), push("b", 1300, update(1050)),
                                      push("e", 4000, finish(3900, R"(,"dismissal-date":6000)"))},
                                     std::nullopt));
    struct Row {
        long long at;
        const char* label;
        const char* main;
        bool island;
        bool lockScreen;
    };
    // The quest ends at 3000, the race at 5000; the end at 4000 takes the island away.
    const Row expected[] = {
        {1000, "started", "3:2", true, true},      {1200, "applied a", "3:2", true, true},
        {1300, "dropped b", "3:2", true, true},    {3000, "selection", "2:1", true, true},
        {4000, "applied e", "2:1", false, true},   {5000, "selection", "none", false, true},
        {6000, "dismissed", "none", false, false},
    };
    ASSERT_EQ(result.frames.size(), std::size(expected));
    for (std::size_t i = 0; i < result.frames.size(); ++i) {
        const auto& f = result.frames[i];
        EXPECT_EQ(static_cast<long long>(f.at.secondsSince1970), expected[i].at) << i;
        EXPECT_EQ(f.label, expected[i].label) << i;
        EXPECT_EQ(f.selection.mainKey.value_or("none"), expected[i].main) << i;
        EXPECT_EQ(f.showsIsland(), expected[i].island) << i;
        EXPECT_EQ(f.showsLockScreen(), expected[i].lockScreen) << i;
    }
    // The dropped push left the content of the one before it.
    EXPECT_EQ(result.frames[2].content, result.frames[1].content);
    EXPECT_EQ(result.contents[result.frames[1].content].source, "a");
}

TEST(Replay, StalePushAppliedAfterItsStaleDateIsStaleAtOnce) {
    auto result = replay(runningFrom(1000, {push("a", 1200, update(1100, R"(,"stale-date":1150)"))}, 1300));
    ASSERT_EQ(result.frames.size(), 2u);
    EXPECT_FALSE(result.frames[0].stale);
    EXPECT_TRUE(result.frames[1].stale);
    EXPECT_EQ(lines(result).back(), "1200 stale a");
}

}  // namespace
}  // namespace velmoria::app
