#include "app/input/push_rules.hpp"

#include <algorithm>

#include "app/cli/iso_time.hpp"

namespace velmoria::app::push_rules {

namespace {

std::string at(std::int64_t seconds) {
    return formatTime(foundation::Date::fromSeconds(seconds));
}

}  // namespace

std::optional<std::string> refusal(const PushPayload& push, const ActivityState& activity,
                                   std::size_t encodedStateBytes) {
    if (!push.eventName) return "aps.event is missing: a Live Activity push says start, update or end";
    if (!push.event) return "aps.event \"" + *push.eventName + "\" is none of start, update, end";
    if (!push.timestamp) return "aps.timestamp is missing: the phone drops a push without one";

    const PushEvent event = *push.event;
    switch (activity.phase) {
        case Phase::notStarted:
            if (event != PushEvent::start) return "no activity is running yet: only a start push starts one";
            break;
        case Phase::active:
            // A start push for a running activity starts a second one, which this replay does not follow.
            if (event == PushEvent::start)
                return "the activity is running: a start push would start another one";
            break;
        case Phase::ended:
            return "the activity has ended: the phone ignores every push after the end";
        case Phase::dismissed:
            return "the activity has been dismissed";
    }

    if (event == PushEvent::start) {
        if (auto error = push.startError()) return "starts nothing: " + error->describe();
    } else if (activity.lastPushTimestamp && *push.timestamp <= *activity.lastPushTimestamp) {
        return "timestamp " + at(*push.timestamp) + " is not newer than the last applied push's " +
               at(*activity.lastPushTimestamp);
    } else if (!activity.lastPushTimestamp && event == PushEvent::update &&
               static_cast<double>(*push.timestamp) <= activity.startedAt.secondsSince1970) {
        // An update is ordered against the start as well; an end only against earlier pushes.
        return "timestamp " + at(*push.timestamp) + " is not newer than the activity's start " +
               formatTime(activity.startedAt);
    }

    if (push.stateError) return "the content state does not decode: " + push.stateError->describe();
    if (encodedStateBytes > kContentStateLimit) {
        return "the content state is " + std::to_string(encodedStateBytes) +
               " bytes encoded; the phone refuses more than " + std::to_string(kContentStateLimit);
    }
    return std::nullopt;
}

foundation::Date dismissalTime(foundation::Date endedAt, std::optional<std::int64_t> dismissalDate) {
    double latest = endedAt.secondsSince1970 + kDismissalWindowSeconds;
    if (!dismissalDate) return foundation::Date{latest};
    // A date already passed removes it at once; none lingers past the window.
    double asked = static_cast<double>(*dismissalDate);
    return foundation::Date{std::clamp(asked, endedAt.secondsSince1970, latest)};
}

}  // namespace velmoria::app::push_rules
