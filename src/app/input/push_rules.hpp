#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
