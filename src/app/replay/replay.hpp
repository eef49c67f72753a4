#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/input/activity_input.hpp"
#include "app/input/push_payload.hpp"
#include "app/input/push_rules.hpp"
#include "app/rendering/selection_summary.hpp"

namespace velmoria::app {

// One push as it reaches the phone.
struct ReplayPush {
    std::string source;  // "pushes/02-update.json" or "pushes.jsonl:3"
    foundation::Date arrives;
    std::optional<PushPayload> payload;
    std::optional<InputError> error;  // why the push cannot be read at all (then no payload)
};

struct ReplayInput {
    // The activity running when the replay starts, from the app; none: it waits for a start push.
    std::optional<VelmoriaActivityAttributes> attributes;
    std::optional<VelmoriaActivitySnapshot> initialState;
    std::string initialSource = "state.json";
    foundation::Date start;
    std::optional<foundation::Date> until;  // none: until the activity is dismissed
    std::vector<ReplayPush> pushes;         // in any order; replayed by arrival, ties in this order
    // The rank-push merge, as the extension resolves a content state; none: the state as it is.
    std::function<VelmoriaActivitySnapshot(const VelmoriaActivitySnapshot&,
                                           const VelmoriaActivityAttributes&)>
        resolve;
};

enum class ReplayEventKind {
    started,
    arrived,
    applied,
    dropped,
    ended,
    lifetimeLimit,
    stale,
    selectionChanged,
    dismissed
};

const char* toString(ReplayEventKind kind);

struct ReplayEvent {
    foundation::Date at;
    ReplayEventKind kind;
    std::string source;  // the push or state file, when the event is one's
    std::string detail;
    std::optional<std::size_t> frame;  // the frame this event opened
};

// What the phone shows from one instant on, until the next frame.
struct ReplayFrame {
    foundation::Date at;
    ReplayEventKind cause;
    std::string label;  // "applied pushes/02.json", "dropped pushes/01.json", "eight-hour limit", ...
    push_rules::Phase phase = push_rules::Phase::active;
    bool stale = false;
    std::size_t content = 0;     // index into ReplayResult::contents
    SelectionSummary selection;  // at `at`; empty once dismissed
    std::vector<std::string> warnings;

    bool showsLockScreen() const { return push_rules::showsOnLockScreen(phase); }
    bool showsIsland() const { return push_rules::showsInIsland(phase); }
};

// A content state the activity showed, with the attributes it was shown with.
struct ReplayContent {
    std::string source;
    VelmoriaActivityAttributes attributes;
    VelmoriaActivitySnapshot state;
};

struct ReplayResult {
    std::vector<ReplayEvent> events;
    std::vector<ReplayFrame> frames;
    std::vector<ReplayContent> contents;
    foundation::Date end;  // the last instant replayed
};

// Applies the pushes as the phone would, instant by instant. Pure: the same input gives the same
// events and frames.
ReplayResult replay(const ReplayInput& input);

}  // namespace velmoria::app
