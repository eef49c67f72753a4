#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/input/push_payload.hpp"
#include "platform/foundation/date.hpp"

namespace velmoria::app {

// How the phone treats the pushes of one Live Activity, in one place. docs/replay.md gives the
// public source of each rule.
namespace push_rules {

// The phone ends a Live Activity on its own this long after it started.
inline constexpr double kLifetimeSeconds = 8 * 3600;
// An ended Live Activity stays on the lock screen at most this long.
inline constexpr double kDismissalWindowSeconds = 4 * 3600;
// The phone refuses a content state whose encoded form is larger than this.
inline constexpr std::size_t kContentStateLimit = 4096;
// APNs refuses a notification payload larger than this.
inline constexpr std::size_t kPayloadLimit = 4096;

// A rule of the phone's or APNs' that a payload breaks whatever the activity is doing, with its source.
struct Refusal {
    std::string kind;    // "missingEvent", "unknownEvent", "missingTimestamp", "startsNothing", ...
    std::string path;    // the member it concerns, "aps.timestamp"; empty for the whole payload
    std::string reason;  // what is wrong, the rule and its source
};

// No event, an event other than start, update and end, or no timestamp.
std::optional<Refusal> envelopeRefusal(const PushPayload& push);
// A start push whose attributes type or attributes start nothing.
std::optional<Refusal> startRefusal(const PushPayload& push);
// A content state of `encodedBytes` as the phone encodes it; `starting`: the state an activity starts with.
std::optional<Refusal> contentStateRefusal(std::size_t encodedBytes, bool starting = false);
// A payload of `bytes` as sent.
std::optional<Refusal> payloadSizeRefusal(std::size_t bytes);
// Every rule above that the push breaks, in the order the phone meets them; `encodedStateBytes`
// is its content state's size as the phone encodes it.
std::vector<Refusal> payloadRefusals(const PushPayload& push, std::size_t encodedStateBytes);

enum class Phase { notStarted, active, ended, dismissed };

// What the phone knows of the activity when a push arrives.
struct ActivityState {
    Phase phase = Phase::notStarted;
    // Started in the app: the time it started, which counts as its first update's timestamp.
    foundation::Date startedAt;
    // The timestamp of the last push applied (a start push included), if any.
    std::optional<std::int64_t> lastPushTimestamp;
};

// Why the phone does not apply `push`, arriving now, to the activity; nothing when it applies.
// `encodedStateBytes` is the size of the push's content state as the phone encodes it.
std::optional<std::string> refusal(const PushPayload& push, const ActivityState& activity,
                                   std::size_t encodedStateBytes);

// When an activity that ended at `endedAt` leaves the lock screen.
foundation::Date dismissalTime(foundation::Date endedAt, std::optional<std::int64_t> dismissalDate);

// When the phone ends an activity started at `startedAt` by itself.
inline foundation::Date lifetimeEnd(foundation::Date startedAt) {
    return foundation::Date{startedAt.secondsSince1970 + kLifetimeSeconds};
}

// Whether the Dynamic Island shows an activity in this phase (the lock screen shows it until dismissed).
inline bool showsInIsland(Phase phase) {
    return phase == Phase::active;
}
inline bool showsOnLockScreen(Phase phase) {
    return phase == Phase::active || phase == Phase::ended;
}

}  // namespace push_rules

}  // namespace velmoria::app
