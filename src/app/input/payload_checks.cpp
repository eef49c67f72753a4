#include "app/input/payload_checks.hpp"

#include "app/cli/iso_time.hpp"
#include "platform/json/writer.hpp"

namespace velmoria::app {

PayloadReport checkPayload(const LoadedActivity& activity, foundation::Date now) {
    PayloadReport report;
    // Measured as the phone's encoder writes it, slashes escaped.
    report.contentStateBytes = json::encode(activity.state, true).size();
    if (report.contentStateBytes > kContentStateLimit) {
        report.warnings.push_back({"contentStateTooLarge", "the encoded content state is " +
                                                               std::to_string(report.contentStateBytes) +
                                                               " bytes; the phone refuses more than " +
                                                               std::to_string(kContentStateLimit)});
    }
    if (!activity.push) return report;
    const PushEnvelope& push = *activity.push;
    if (!push.event) {
        report.warnings.push_back(
            {"missingEvent", "aps.event is missing; a Live Activity push needs \"update\" or \"end\""});
    } else if (*push.event != "update" && *push.event != "end" && *push.event != "start") {
        report.warnings.push_back(
            {"unknownEvent", "aps.event \"" + *push.event + "\" is none of start, update, end"});
    }
    if (!push.timestamp) {
        report.warnings.push_back(
            {"missingTimestamp", "aps.timestamp is missing; the phone drops pushes without one"});
    }
    auto passed = [&](const char* name, const std::optional<std::int64_t>& at, const char* kind) {
        if (at && foundation::Date::fromSeconds(*at) <= now) {
            report.warnings.push_back({kind, std::string("aps.") + name + " " +
                                                 formatTime(foundation::Date::fromSeconds(*at)) +
                                                 " has passed at " + formatTime(now)});
        }
    };
    for (const auto& warning : push.shapeWarnings) report.warnings.push_back({warning.kind, warning.detail});
    passed("stale-date", push.staleDate, "staleDatePassed");
    passed("dismissal-date", push.dismissalDate, "dismissalDatePassed");
    return report;
}

}  // namespace velmoria::app
