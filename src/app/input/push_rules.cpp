#include "app/input/push_rules.hpp"

#include <algorithm>

#include "app/cli/iso_time.hpp"

namespace velmoria::app::push_rules {

namespace {

std::string at(std::int64_t seconds) {
    return formatTime(foundation::Date::fromSeconds(seconds));
}

}  // namespace

namespace {

std::optional<Refusal> eventRefusal(const PushPayload& push) {
    if (!push.eventName)
        return Refusal{"missingEvent", "aps.event",
                       "aps.event is missing; a Live Activity push says start, update or end, and the phone "
                       "drops any other (docs/replay.md rule 10, ActivityKit push notifications)"};
    if (!push.event)
        return Refusal{
            "unknownEvent", "aps.event",
            "aps.event \"" + *push.eventName +
                "\" is none of start, update, end; the phone drops the push (docs/replay.md rule 10, "
                "ActivityKit push notifications)"};
    return std::nullopt;
}

std::optional<Refusal> timestampRefusal(const PushPayload& push) {
    if (push.timestamp) return std::nullopt;
    return Refusal{"missingTimestamp", "aps.timestamp",
                   "aps.timestamp is missing; the phone drops a push without one, as it orders pushes by it "
                   "(docs/replay.md rules 1 and 10, ActivityKit Activity.update)"};
}

}  // namespace

std::optional<Refusal> envelopeRefusal(const PushPayload& push) {
    if (auto event = eventRefusal(push)) return event;
    return timestampRefusal(push);
}

std::optional<Refusal> startRefusal(const PushPayload& push) {
    if (push.event != PushEvent::start) return std::nullopt;
    auto error = push.startError();
    if (!error) return std::nullopt;
    return Refusal{
        "startsNothing", error->path,
        "starts nothing: " + error->describe() + " (docs/replay.md rule 9, ActivityKit push notifications)"};
}

std::optional<Refusal> contentStateRefusal(std::size_t encodedBytes, bool starting) {
    if (encodedBytes <= kContentStateLimit) return std::nullopt;
    return Refusal{"contentStateTooLarge", starting ? "" : "aps.content-state",
                   "the content state is " + std::to_string(encodedBytes) + " bytes encoded; the phone " +
                       (starting ? "starts no activity with" : "refuses") + " more than " +
                       std::to_string(kContentStateLimit) +
                       " (docs/replay.md rule 5, ActivityKit Activity.update and Activity.end)"};
}

std::optional<Refusal> payloadSizeRefusal(std::size_t bytes) {
    if (bytes <= kPayloadLimit) return std::nullopt;
    return Refusal{"payloadTooLarge", "",
                   "the push is " + std::to_string(bytes) +
                       " bytes without white space; APNs refuses a "
                       "payload of more than " +
                       std::to_string(kPayloadLimit) +
                       " with 413 PayloadTooLarge (docs/replay.md rule 12, APNs Generating a remote "
                       "notification)"};
}

std::vector<Refusal> payloadRefusals(const PushPayload& push, std::size_t encodedStateBytes) {
    std::vector<Refusal> out;
    for (auto refusal : {eventRefusal(push), timestampRefusal(push), startRefusal(push),
                         contentStateRefusal(encodedStateBytes), payloadSizeRefusal(push.bytes)}) {
        if (refusal) out.push_back(std::move(*refusal));
    }
    return out;
}

std::optional<std::string> refusal(const PushPayload& push, const ActivityState& activity,
                                   std::size_t encodedStateBytes) {
    if (auto envelope = envelopeRefusal(push)) return envelope->reason;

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
        if (auto start = startRefusal(push)) return start->reason;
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
    if (auto size = contentStateRefusal(encodedStateBytes)) return size->reason;
    if (auto size = payloadSizeRefusal(push.bytes)) return size->reason;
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
